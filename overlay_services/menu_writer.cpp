// SaveMenuFile: writes the menu in memory in the form the menu-file reader reads back.
#include "overlay_services/services.h"

#include "dialogs/dialogs.h"
#include "menu/pages.h"
#include "menu/settings.h"
#include "platform/dos/dos.h"
#include "screen/paths.h"

#include <string>

namespace ovl {
namespace {

// A line end, a Ctrl+Z or the title/password separator inside a text would change how the file
// is read back (a new line, the end of the file, a password); such characters are written as
// blanks so that every other item of the menu is read back as it was.
std::string LineText(std::string_view text, bool titleLine = false) {
    std::string out(text);
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u == '\r' || u == '\n' || u == 0x1A || (titleLine && u == 0xFF)) c = ' ';
    }
    return out;
}

void AppendLine(std::string& out, std::string_view line) {
    out.append(line);
    out.append("\r\n");
}

}  // namespace

std::string MenuFileText() {
    std::string out;
    AppendLine(out, "Iconara");
    AppendLine(out, LineText(MenuPassword.View()));
    AppendLine(out, std::to_string(ProtectQuit) + " " + std::to_string(ProtectDos) + " " +
                        std::to_string(ProtectModify) + " " + std::to_string(ProtectTimeLog) + " " +
                        std::to_string(ProtectFileManager));
    AppendLine(out, std::to_string(PageCount));
    for (int page = 1; page <= PageCount; ++page) {
        std::string line = LineText(PageTitles[page].View(), true);
        if (!PagePasswords[page].empty()) {
            line += '\xFF';
            line += LineText(PagePasswords[page].View(), true);
        }
        AppendLine(out, line);
    }
    for (int page = 1; page <= PageCount; ++page) {
        for (const MenuItem* item = PageItems[page]; item; item = item->Next) {
            AppendLine(out, std::to_string(page) + " " + std::to_string(item->Kind) + " " +
                                std::to_string(static_cast<unsigned char>(item->SpeedKey)) + " " +
                                std::to_string(item->IconNumber) + " " + std::to_string(item->X) + " " +
                                std::to_string(item->Y) + " " + std::to_string(item->Width) + " " +
                                std::to_string(item->Height) + " " + std::to_string(item->Option) + " " +
                                std::to_string(item->PasswordOnRun) + " " + std::to_string(item->EditProtected));
            AppendLine(out, LineText(item->Title.View()));
            AppendLine(out, LineText(item->Target.View()));
            AppendLine(out, LineText(item->Command.View()));
            AppendLine(out, LineText(item->Password.View()));
        }
    }
    return out;
}

int WriteMenuFile(std::string_view dosPath) {
    // The previous file stays beside the new one as the .BAK copy. When the menu was started empty
    // because its file could not be read, that unreadable original becomes the .BAK, and later
    // saves of this run leave it there, so that none of them destroys it.
    static bool bakHoldsDamagedOriginal = false;
    PathString bak = ForceExtension(dosPath, ".BAK");
    bool keepOld = MenuFileDamaged || !bakHoldsDamagedOriginal;
    std::string old;
    bool present = DosFileExists(dosPath);
    int rc = present ? DosReadWholeFile(dosPath, old) : DosOk;
    if (rc != DosOk && keepOld) return rc;
    // Another program (another menu) saved the file since this run read it: its work would be
    // lost without a word.
    if (MenuFileChangedOnDisk(dosPath, present && rc == DosOk, old)) {
        bool replace = AskYesNo(-1, "The menu file has changed on disk. Save over it?");
        EndDialog();
        if (!replace) return 255;
    }
    if (keepOld && present) {
        rc = DosReplaceFile(bak.View(), old.data(), old.size());
        if (rc != DosOk) return rc;
        if (MenuFileDamaged) bakHoldsDamagedOriginal = true;
    }
    MenuFileDamaged = 0;
    std::string text = MenuFileText();
    rc = DosReplaceFile(dosPath, text.data(), text.size());
    if (rc == DosOk) NoteMenuFileOnDisk(dosPath, true, text);
    return rc;
}

}  // namespace ovl
