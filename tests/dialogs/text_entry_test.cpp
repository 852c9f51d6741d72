/*
 * Drives dialogs with text fields through simulated input and checks the text they end up holding.
 * Input is queued first with Keys, Key, Extended or Press; AskText or RunDialog then works through
 * the queue, so each sequence has to end in Enter or Esc. Results are read from Controls,
 * DialogRect, Tones or the screen between that call and EndDialog, which comes before the next
 * dialog begins. Two tests open no dialog and call the character check and the paste filter
 * directly.
 */
#include "dialogs/text_entry.h"

#include "dialogs/work_area.h"
#include "tests/support/screen_fixture.h"

#include <algorithm>

using namespace screen_test;

// Starts each test with reset pages, the main command bar and a freshly painted screen, so dialogs
// open over a known picture. The base fixture is set up first and torn down last because the steps
// in between build on it.
class TextEntryTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ResetPages();
        BuildCommandBar(BarMain, "");
        RepaintScreen();
    }
    void TearDown() override {
        ResetDialogState();
        ResetPages();
        ScreenTest::TearDown();
    }
    // Tones keeps what was sounded earlier in the test, so a beep from a previous form still
    // counts here until Tones is cleared.
    static bool Beeped() { return std::find(Tones.begin(), Tones.end(), 840) != Tones.end(); }
    // A form of edit fields of the given types, 30 cells wide, with an "ENTER=Ok" button.
    static void Form(std::initializer_list<std::int16_t> types) {
        // Each field takes three rows and the button goes below the last: three types give a
        // height of 4 + 3 * 3 = 13, fields at rows 1, 4 and 7 and the button at row 10. Controls
        // count from 1 in the order added, so with n fields the button is control n + 1, which is
        // what RunDialog returns when Enter chooses it.
        BeginDialog(1, 40, 4 + 3 * static_cast<int>(types.size()));
        int row = 1;
        for (std::int16_t t : types) {
            AddControl({.Kind = EditField, .Style = t, .Col = 2, .Row = row, .Cols = 30, .Rows = 2});
            row += 3;
        }
        AddControl({.Kind = PushButton,
                    .Option = 2,
                    .Data = 15,
                    .Col = 2,
                    .Row = row,
                    .Cols = 11,
                    .Rows = 2,
                    .Text = "ENTER=Ok",
                    .HotKey = KeyEnter});
    }
};

TEST_F(TextEntryTest, AskTextConfirmsTrimsAndCancels) {
    // The field holds " old hello world  " when Enter arrives; blanks go from both ends only, the
    // one between the words stays.
    PString<80> text = " old";
    Keys(" hello world  ");
    Key(13);
    EXPECT_TRUE(AskText("Name of the program:", text));
    EXPECT_EQ(text.View(), "old hello world") << "typing goes on after the starting text; blanks trimmed";
    EndDialog();

    // Esc drops the typed "xyz": the caller's string is written back only on Enter.
    text = "keep";
    Keys("xyz");
    Key(27);
    EXPECT_FALSE(AskText("Name:", text));
    EXPECT_EQ(text.View(), "keep");
    EndDialog();

    // The part after '^' is the starting text and the part before it the prompt, which is control
    // 1 in this dialog. Enter alone therefore returns the default, not "caller".
    text = "caller";
    Key(13);
    EXPECT_TRUE(AskText("Which drive?^C:\\GAMES", text));
    EXPECT_EQ(text.View(), "C:\\GAMES");
    EXPECT_EQ(Controls[1].Text.View(), "Which drive?");
    EndDialog();
    // The default is put into the caller's string before any key is read, so even Esc leaves "D:\"
    // there. A caller that needs its old text after a cancel must keep a copy.
    text = "caller";
    Key(27);
    EXPECT_FALSE(AskText("Which drive?^D:\\", text));
    EXPECT_EQ(text.View(), "D:\\") << "the default replaced the caller's text";
    EndDialog();
}

TEST_F(TextEntryTest, AskTextHoldsFiftyCharactersSilently) {
    // The string has room for 80, so the limit of 50 comes from the field: the last five letters
    // are dropped without a beep.
    PString<80> text;
    Keys(std::string(55, 'a'));
    Key(13);
    EXPECT_TRUE(AskText("Long:", text));
    EXPECT_EQ(text.size(), 50u);
    EXPECT_FALSE(Beeped());
    EXPECT_EQ(DialogRect.width, 56 * 8);
    EndDialog();
    // A prompt of 53 characters or more widens the box to its length + 4, even.
    text.clear();
    // 55 + 4 = 59 is odd and goes up to 60 cells of 8 pixels each. With the short prompt above the
    // box keeps its 56 cells.
    Key(27);
    AskText(std::string(55, 'p'), text);
    EXPECT_EQ(DialogRect.width, 60 * 8);
    EndDialog();
}

TEST_F(TextEntryTest, CaretEditing) {
    // Each row is typed into an empty field. In "insert", two Lefts (75) take the caret from
    // behind the c to behind the a, so X gives "aXbc". In "ends", Backspace, Delete (83), Left and
    // Right (77) are pressed with nothing to act on and must do no harm. In "ctrl end", Home (71)
    // and then Ctrl+End (117) clear the whole text, leaving only the z typed afterwards.
    struct Case {
        const char* name;
        std::vector<std::pair<bool, int>> keys;
        const char* result;
    };
    // (extended, code): extended keys by scan code.
    const Case cases[] = {
        {"insert", {{false, 'a'}, {false, 'b'}, {false, 'c'}, {true, 75}, {true, 75}, {false, 'X'}}, "aXbc"},
        {"backspace", {{false, 'a'}, {false, 'b'}, {false, 'c'}, {true, 75}, {false, 8}}, "ac"},
        {"delete", {{false, 'a'}, {false, 'b'}, {false, 'c'}, {true, 71}, {true, 83}}, "bc"},
        {"home end", {{false, 'b'}, {true, 71}, {false, 'a'}, {true, 79}, {false, 'c'}}, "abc"},
        {"ends", {{false, 8}, {true, 83}, {true, 75}, {false, 'q'}, {true, 77}, {true, 77}, {false, 8}}, ""},
        {"ctrl end", {{false, 'a'}, {false, 'b'}, {true, 71}, {true, 117}, {false, 'z'}}, "z"},
    };
    for (const Case& c : cases) {
        Form({AnyText});
        for (auto [extended, code] : c.keys) {
            if (extended)
                Extended(static_cast<std::uint8_t>(code));
            else
                Key(static_cast<std::uint8_t>(code));
        }
        // Enter closes the sequence and picks the button, which is control 2 behind the single
        // field.
        Key(13);
        EXPECT_EQ(RunDialog("", true), 2) << c.name;
        EXPECT_EQ(Controls[1].Text.View(), c.result) << c.name;
        EndDialog();
    }
}

TEST_F(TextEntryTest, FieldTypesAcceptTheirCharacters) {
    struct Case {
        std::int16_t type;
        const char* accepted;
        const char* refused;
    };
    // Type 9 matches none of the named types and has to refuse everything. The strings end at
    // their zero byte, so code 0 can't be listed in them.
    for (Case c :
         {Case{NumberText, "0123456789,-.", "aZ +/"}, Case{LetterText, "azAZ ", "09.-_"},
          Case{PasswordText, "azAZ ", "09."}, Case{NameText, "azAZ09@#$%&*()+{}[]:;<>?!/|\\\"^-_~.,=`'", " \x01\x7f"},
          Case{AnyText, " a~\x01\xfe", ""}, Case{9, "", "a0 "}}) {
        // The cast matters where char is signed: "\xfe" would otherwise be passed on as -2 instead
        // of 254.
        for (const char* p = c.accepted; *p; ++p)
            EXPECT_TRUE(FieldAccepts(c.type, static_cast<std::uint8_t>(*p))) << c.type << " " << *p;
        for (const char* p = c.refused; *p; ++p)
            EXPECT_FALSE(FieldAccepts(c.type, static_cast<std::uint8_t>(*p))) << c.type << " " << int(*p);
    }
    EXPECT_TRUE(FieldAccepts(AnyText, 210)) << "extended codes such as Ins are characters here";
    // 255 is refused although 254, in the list above, is accepted.
    EXPECT_FALSE(FieldAccepts(AnyText, 255));
}

TEST_F(TextEntryTest, NameFieldKeepsCaseAndBeepsAtABlank) {
    // A refused character is skipped and typing goes on behind it: "ab", a blank and "C.1" leave
    // "abC.1".
    Form({NameText});
    Keys("ab");
    Key(' ');
    Keys("C.1");
    Key(13);
    RunDialog("", true);
    EXPECT_EQ(Controls[1].Text.View(), "abC.1");
    EXPECT_TRUE(Beeped());
    EndDialog();
    // Without this the beep at the blank would satisfy the second check as well.
    Tones.clear();
    Form({NumberText});
    Keys("-1,5.");
    Key('x');
    Key(13);
    RunDialog("", true);
    EXPECT_EQ(Controls[1].Text.View(), "-1,5.");
    EXPECT_TRUE(Beeped());
    EndDialog();
}

TEST_F(TextEntryTest, PasswordFieldsShowOnlyStars) {
    // Left puts the caret between b and c, so Backspace leaves "ac" and the field has to show two
    // stars.
    Form({PasswordText});
    Keys("abc");
    Extended(75);
    Key(8);  // removes the "b"
    Key(13);
    RunDialog("", true);
    EXPECT_EQ(Controls[1].Text.View(), "ac");
    // Taken while the form is open and used again for the second form, which has the same layout.
    // The caret ends behind the first star here and behind the second one there, so equal pictures
    // also require that no caret is left on the screen.
    ScreenRect field = ControlRect(1);
    std::vector<int> shown;
    for (int y = field.y; y < field.y + field.height; ++y)
        for (int x = field.x; x < field.x + field.width; ++x) shown.push_back(Pixel(x, y));
    EndDialog();
    // The same field with two stars typed as text looks the same.
    Form({AnyText});
    Keys("**");
    Key(13);
    RunDialog("", true);
    std::vector<int> stars;
    for (int y = field.y; y < field.y + field.height; ++y)
        for (int x = field.x; x < field.x + field.width; ++x) stars.push_back(Pixel(x, y));
    EXPECT_EQ(shown, stars);
    EndDialog();
}

TEST_F(TextEntryTest, FocusMovesBetweenFieldsAndWraps) {
    // The letters record which field had the focus. On return to a field typing goes on behind its
    // text: d follows a in the first field, f follows b in the second.
    Form({AnyText, AnyText, AnyText});
    Key('a');
    Key(9);  // Tab to the second
    Key('b');
    Extended(80);  // Down to the third
    Key('c');
    Key(9);  // Tab on the last wraps to the first
    Key('d');
    Extended(15, 0x01);  // Shift+Tab on the first goes to the last
    Key('e');
    Extended(72);  // Up to the second
    Key('f');
    Key(13);
    // Enter is pressed in the second field and still chooses the button, control 4 behind the
    // three fields.
    EXPECT_EQ(RunDialog("", true), 4);
    EXPECT_EQ(Controls[1].Text.View(), "ad");
    EXPECT_EQ(Controls[2].Text.View(), "bf");
    EXPECT_EQ(Controls[3].Text.View(), "ce");
    EndDialog();
    // A click on another field moves the focus there; one field keeps the focus on Tab.
    Form({AnyText, AnyText});
    // The x is queued before the click and the y after it, so each letter shows where the focus
    // was at that moment.
    Key('x');
    ScreenRect second = ControlRect(2);
    Press(second.x + 20, second.y + 5);
    Key('y');
    Key(13);
    RunDialog("", true);
    EXPECT_EQ(Controls[1].Text.View(), "x");
    EXPECT_EQ(Controls[2].Text.View(), "y");
    EndDialog();
    // With one field Tab comes back to the same place; neither the text nor the caret position may
    // change, hence "pq".
    Form({AnyText});
    Key('p');
    Key(9);
    Key('q');
    Key(13);
    RunDialog("", true);
    EXPECT_EQ(Controls[1].Text.View(), "pq");
    EndDialog();
}

TEST_F(TextEntryTest, EnterEndsTheFormWithoutAnOkButton) {
    // With no button to choose, Enter still ends the dialog and the result is 0; the typed text is
    // kept all the same.
    BeginDialog(1, 40, 6);
    AddControl({.Kind = EditField, .Style = AnyText, .Col = 2, .Row = 1, .Cols = 30, .Rows = 2});
    Keys("abc");
    Key(13);
    EXPECT_EQ(RunDialog("", true), 0);
    EXPECT_EQ(Controls[1].Text.View(), "abc");
    EndDialog();
}

TEST_F(TextEntryTest, TheCaretIsGoneOnceTheDialogEnds) {
    Form({AnyText});
    Keys("abc");
    Key(13);
    RunDialog("", true);
    // ToggleCaret undoes itself when called twice, so the picture has to come back pixel for
    // pixel.
    auto withText = Snapshot();
    ToggleCaret();
    EXPECT_NE(Snapshot(), withText) << "the caret is drawn";
    ToggleCaret();
    EXPECT_EQ(Snapshot(), withText) << "and erased by a second call";
    Shot("dialog_form");
    EndDialog();
}

TEST_F(TextEntryTest, AOneLetterFieldTakesTheNewLetterInPlaceOfTheOld) {
    // Three cells leave room for one letter and four cells for two, so both fields start full.
    // Only the one-letter field replaces its text: A becomes b, then c.
    BeginDialog(1, 40, 10);
    AddControl(
        {.Kind = EditField, .Style = NameText, .Col = 2, .Row = 1, .Cols = 3, .Rows = 2, .Text = "A"});  // a speed key:
                                                                                                         // one letter
    AddControl({.Kind = EditField,
                .Style = NameText,
                .Col = 2,
                .Row = 4,
                .Cols = 4,
                .Rows = 2,
                .Text = "ab"});  // two letters, full
    AddControl({.Kind = PushButton,
                .Option = 2,
                .Data = 15,
                .Col = 2,
                .Row = 7,
                .Cols = 11,
                .Rows = 2,
                .Text = "ENTER=Ok",
                .HotKey = KeyEnter});
    Keys("b");
    Keys("c");
    Key(' ');  // a blank is no name character: refused, the letter stays
    Key(9);    // Tab to the two-letter field
    Keys("x");
    Key(13);
    RunDialog("", true);
    EXPECT_EQ(Controls[1].Text.View(), "c");
    EXPECT_EQ(Controls[2].Text.View(), "ab") << "a longer full field still ignores what does not fit";
    EXPECT_TRUE(Beeped());
    EndDialog();
}

TEST_F(TextEntryTest, UpperHalfCharactersAreTypedWhereAltKeysOfTheSameNumberAreNot) {
    // Alt+T has scan code 0x14, and 0x14 + 0x80 = 0x94, the same number as the typed o-umlaut. The
    // result has just the three typed characters, so the two kinds of key must stay apart on their
    // way to the field.
    Form({AnyText});
    Key(0x94);       // o-umlaut, typed: the number of Alt+T
    Key(0x81);       // u-umlaut
    Extended(0x14);  // Alt+T itself: a dialog key, not a character
    Key(0xE1);       // sharp s
    Key(13);
    RunDialog("", true);
    EXPECT_EQ(Controls[1].Text.View(), "\x94\x81\xE1");
    EndDialog();
}

TEST(PastedFieldText, TakesWhatTheFieldTakesUpToTheLineEndAndTheRoomLeft) {
    // Room is the number of characters the field can still take. Text cut off by Room or by a line
    // end doesn't count as refused; a character the field or the DOS character set lacks does.
    // Such a character is left out and the rest still taken, as "12a3" gives "123" in a number
    // field.
    struct Case {
        const char* Utf8;
        std::int16_t Type;
        int Room;
        const char* Expected;
        bool Refused;
    } cases[] = {
        {"Men\xC3\xBC @C:\\DOS", AnyText, 40, "Men\x81 @C:\\DOS", false},
        {"first line\r\nsecond", AnyText, 40, "first line", false},
        {"one\nline", AnyText, 40, "one", false},
        {"a\tb", AnyText, 40, "a b", false},
        {"0123456789", AnyText, 4, "0123", false},
        {"price 5\xE2\x82\xAC", AnyText, 40, "price 5", true},
        {"\xE6\x97\xA5\xE6\x9C\xAC", AnyText, 40, "", true},
        {"12a3", NumberText, 10, "123", true},
        {"", AnyText, 10, "", false},
        {"abc", AnyText, 0, "", false},
    };
    for (const Case& c : cases) {
        // Starts as false for every case, so a refusal in one row can't show up in the next.
        bool refused = false;
        EXPECT_EQ(PastedFieldText(c.Utf8, c.Type, c.Room, refused), c.Expected) << c.Utf8;
        EXPECT_EQ(refused, c.Refused) << c.Utf8;
    }
}
