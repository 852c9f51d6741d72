// The list fields of dialogs open their list boxes through the engine: the kind follows the
// field's style and text, the colours are the list box colours of the scheme.
#include "tests/support/list_fixture.h"

#include "dialogs/dialogs.h"
#include "menu/pages.h"

#include <string>

// Checks that drawing a dialog with a list field opens the matching list box, and that a choice
// made there ends the dialog. The fixture stages a small file tree; Field() then builds and draws
// a dialog with one control, and keeps in slot_ the list box slot that drawing stored in the
// control. The tests read that slot directly or queue keys and let RunDialog consume them. Close()
// relies on slot_, so it has to name the open list box by then.
class ListFieldTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        ResetPages();
        File("UTIL/RUN.EXE");
        File("UTIL/NOTE.TXT");
        File("UTIL/SUB/DEEP.TXT");
        File("README.TXT", "line one\r\nline two\r\n");
    }
    void TearDown() override {
        // A test that ends before Close() leaves its dialog up, so it is ended here while the base
        // fixture is still in place.
        if (DialogShown) EndDialog();
        ResetPages();
        ListTest::TearDown();
    }
    // A dialog with one list field, drawn: the slot its list box got.
    const ListBox& Field(std::uint8_t kind, std::int16_t style, std::int16_t data, std::string_view text) {
        BeginDialog(0, 40, 24);
        const std::uint8_t i = AddControl({.Kind = kind,
                                           .Data = data,
                                           .Style = style,
                                           .Col = 2,
                                           .Row = 2,
                                           .Cols = 30,
                                           .Rows = 20,
                                           .Text = text,
                                           .State = 1});
        DrawDialog("", true);
        slot_ = Controls[i].Option;
        EXPECT_TRUE(ListBoxOpen(slot_));
        // ListFieldWithNew and ListFieldMulti must also read as ListField once drawn; what set
        // them apart is found in the list box's withNewEntry and multiSelect.
        EXPECT_EQ(Controls[i].Kind, ListField);
        EXPECT_TRUE(DialogHasList);
        // The reference points into the slot itself, so read it before Close().
        return ListBoxes[slot_];
    }
    void Close() {
        CloseListBox(slot_);
        EndDialog();
    }
    int slot_ = 0;
};

TEST_F(ListFieldTest, TheKindFollowsStyleDataAndText) {
    struct Case {
        std::uint8_t kind;
        std::int16_t style, data;
        const char* text;
        std::uint8_t listKind;
        const char* path;
        const char* mask;
        bool withNew, multi;
    };
    // With style 0 the text decides: "C:\UTIL\*.TXT" splits into path and mask for a file list,
    // while "C:\UTIL" without a mask gives a program list. Data 1 turns the masked form into a
    // search.
    const Case cases[] = {
        {ListField, 0, 0, "C:\\UTIL\\*.TXT", FileList, "C:\\UTIL", "*.TXT", false, false},
        {ListFieldWithNew, 0, 0, "C:\\UTIL\\*.TXT", FileList, "C:\\UTIL", "*.TXT", true, false},
        {ListFieldMulti, 0, 0, "C:\\UTIL\\*.*", FileList, "C:\\UTIL", "*.*", false, true},
        {ListField, 0, 0, "C:\\UTIL", ProgramList, "C:\\UTIL", "", false, false},
        {ListField, 0, 1, "C:\\*.TXT", SearchList, "C:\\", "*.TXT", false, false},
        {ListField, 0, 0, "", ProgramList, "C:\\", "", false, false},
        {ListField, 1, 7, "", PlainList, "", "", false, false},
        {ListField, 2, 0, "C:\\README.TXT", TextViewer, "C:\\README.TXT", "", false, false},
        {ListField, 3, 0, "C:\\UTIL", DirectoryList, "C:\\UTIL", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The case with style 0 and empty text expects the current directory as its path, so each
        // round starts from the root.
        DosChDir("C:\\");
        const ListBox& b = Field(c.kind, c.style, c.data, c.text);
        EXPECT_EQ(b.kind, c.listKind);
        EXPECT_EQ(b.path, c.path);
        EXPECT_EQ(b.mask, c.mask);
        EXPECT_EQ(b.withNewEntry, c.withNew);
        EXPECT_EQ(b.multiSelect, c.multi);
        EXPECT_EQ(b.interiorColour, SchemeColor(ClrListBoxInterior));
        EXPECT_EQ(b.titleBarColour, SchemeColor(ClrListBoxTitleBar));
        // A plain list takes its row count from the field's Data, 7 here.
        if (c.listKind == PlainList) { EXPECT_EQ(b.count, 7); }
        if (c.listKind == TextViewer) { EXPECT_EQ(b.count, 2); }
        // The search descends into subdirectories and lists paths relative to its start, C:\.
        if (c.listKind == SearchList) { EXPECT_EQ(Rows(slot_).back(), "UTIL\\SUB\\DEEP.TXT"); }
        Close();
    }
}

TEST_F(ListFieldTest, ChoosingEndsTheDialogExceptInAViewer) {
    // A file chosen in a file list ends the dialog with the list field.
    Field(ListField, 0, 0, "C:\\UTIL\\*.TXT");
    screen_test::Extended(79);  // End: the last entry, NOTE.TXT
    screen_test::Key(KeyEnter);
    // RunDialog returns the number of the control that ended it; the list field was added first,
    // so 1.
    EXPECT_EQ(RunDialog("", false), 1);
    PathString path, item;
    bool isNew = false;
    GetListSelection(slot_, path, item, isNew);
    EXPECT_EQ(item, "NOTE.TXT");
    Close();

    // In a text viewer Enter chooses nothing: it reaches the dialog's own ENTER button.
    BeginDialog(0, 40, 24);
    const std::uint8_t list = AddControl({.Kind = ListField,
                                          .Style = 2,
                                          .Col = 2,
                                          .Row = 2,
                                          .Cols = 30,
                                          .Rows = 20,
                                          .Text = "C:\\README.TXT",
                                          .State = 1});
    const std::uint8_t ok = AddControl(
        {.Kind = PushButton, .Data = 15, .Col = 33, .Row = 20, .Cols = 6, .Rows = 2, .Text = "OK", .HotKey = KeyEnter});
    DrawDialog("", true);
    // This dialog bypasses Field(), so slot_ is set by hand for Close().
    slot_ = Controls[list].Option;
    screen_test::Extended(81);  // PgDn in the viewer
    screen_test::Key(KeyEnter);
    EXPECT_EQ(RunDialog("", false), ok);
    Close();
}
