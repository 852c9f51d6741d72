// The entry points of the overlay, exported under the names the resident program looks up.
// Each has the type of its number in menu/overlay_entries.h, as has the service it calls.
#include "overlay_services/services.h"

#include "menu/overlay_entries.h"

#define ZK_ENTRY extern "C" __attribute__((visibility("default")))

ZK_ENTRY char ZkOverlayEntry1(int page) { return ovl::FreeSpeedKey(page); }
ZK_ENTRY void ZkOverlayEntry2() { ovl::InfoCommand(); }
ZK_ENTRY bool ZkOverlayEntry3(MenuItem*& item, std::string_view prompt, std::string_view hint) {
    return ovl::ChooseItem(item, prompt, hint);
}
ZK_ENTRY int ZkOverlayEntry4(int requested, int reference) { return ovl::ResolvePage(requested, reference); }
ZK_ENTRY void ZkOverlayEntry5() { ovl::ProtectCommand(); }
ZK_ENTRY void ZkOverlayEntry6() { ovl::TitleCommand(); }
ZK_ENTRY void ZkOverlayEntry7() { ovl::SaveMenuFile(); }
ZK_ENTRY void ZkOverlayEntry8() { ovl::DefaultSettings(); }
ZK_ENTRY int ZkOverlayEntry9(int& error) { return ovl::ImportMenuFile(error); }
ZK_ENTRY void ZkOverlayEntry10() { ovl::EmptyMenuStart(); }
ZK_ENTRY void ZkOverlayEntry11(int result) { ovl::ReportOverlayLoad(result); }
ZK_ENTRY void ZkOverlayEntry12() { ovl::SetupDisplay(); }
ZK_ENTRY void ZkOverlayEntry13() { ovl::SetupDateTime(); }
ZK_ENTRY void ZkOverlayEntry14() { ovl::SetupMouse(); }
ZK_ENTRY void ZkOverlayEntry15() { ovl::SetupPassword(); }
ZK_ENTRY void ZkOverlayEntry16() { ovl::SetupTimeLog(); }
ZK_ENTRY void ZkOverlayEntry17() { ovl::SetupDialer(); }
ZK_ENTRY void ZkOverlayEntry18(int kind, std::string_view text) { ovl::LogEvent(kind, text); }
ZK_ENTRY void ZkOverlayEntry19() { ovl::ShowTimeLog(); }
ZK_ENTRY bool ZkOverlayEntry20(std::string_view message, std::uint8_t isProtected, const PString<12>& password,
                               std::uint8_t flagA, std::uint8_t flagB) {
    return ovl::CheckAccess(message, isProtected, password, flagA, flagB);
}
ZK_ENTRY void ZkOverlayEntry21() { ovl::PageCommand(); }
ZK_ENTRY bool ZkOverlayEntry22(MenuItem*& item, std::uint8_t isNew) { return ovl::EditDialerItem(item, isNew); }
ZK_ENTRY bool ZkOverlayEntry23(MenuItem*& item, std::uint8_t isNew) { return ovl::EditSoftwareItem(item, isNew); }
ZK_ENTRY bool ZkOverlayEntry24(MenuItem*& item, std::uint8_t isNew) { return ovl::EditMacroItem(item, isNew); }
ZK_ENTRY bool ZkOverlayEntry25(MenuItem*& item, std::uint8_t isNew) { return ovl::EditPageItem(item, isNew); }
ZK_ENTRY void ZkOverlayEntry26() { ovl::MenuStart(); }
ZK_ENTRY void ZkOverlayEntry28(std::string_view title, std::string_view text) { ovl::DialItem(title, text); }
ZK_ENTRY void ZkOverlayEntry29() { ovl::F3Command(); }
ZK_ENTRY void ZkOverlayEntry30(std::string_view title, std::string_view command) { ovl::RunDirect(title, command); }
ZK_ENTRY bool ZkOverlayEntry31(std::string_view prompt, std::string_view label, std::uint8_t hotKey, PathString& text) {
    return ovl::AcceptFileVariable(prompt, label, hotKey, text);
}
ZK_ENTRY void ZkOverlayEntry32() { ovl::FileManager(); }

#define ZK_CHECK(n, service) \
    static_assert(IsOverlayEntry<n, decltype(ZkOverlayEntry##n)> && IsOverlayEntry<n, decltype(ovl::service)>)
ZK_CHECK(1, FreeSpeedKey);
ZK_CHECK(2, InfoCommand);
ZK_CHECK(3, ChooseItem);
ZK_CHECK(4, ResolvePage);
ZK_CHECK(5, ProtectCommand);
ZK_CHECK(6, TitleCommand);
ZK_CHECK(7, SaveMenuFile);
ZK_CHECK(8, DefaultSettings);
ZK_CHECK(9, ImportMenuFile);
ZK_CHECK(10, EmptyMenuStart);
ZK_CHECK(11, ReportOverlayLoad);
ZK_CHECK(12, SetupDisplay);
ZK_CHECK(13, SetupDateTime);
ZK_CHECK(14, SetupMouse);
ZK_CHECK(15, SetupPassword);
ZK_CHECK(16, SetupTimeLog);
ZK_CHECK(17, SetupDialer);
ZK_CHECK(18, LogEvent);
ZK_CHECK(19, ShowTimeLog);
ZK_CHECK(20, CheckAccess);
ZK_CHECK(21, PageCommand);
ZK_CHECK(22, EditDialerItem);
ZK_CHECK(23, EditSoftwareItem);
ZK_CHECK(24, EditMacroItem);
ZK_CHECK(25, EditPageItem);
ZK_CHECK(26, MenuStart);
ZK_CHECK(28, DialItem);
ZK_CHECK(29, F3Command);
ZK_CHECK(30, RunDirect);
ZK_CHECK(31, AcceptFileVariable);
ZK_CHECK(32, FileManager);
#undef ZK_CHECK
