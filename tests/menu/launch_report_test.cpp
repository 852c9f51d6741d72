/*
 * Checks the one-line text made from the launch error output: the first line that isn't blank, a
 * count of the others, and at most 64 characters.
 */
#include "menu/launch_report.h"

#include <gtest/gtest.h>

namespace {

TEST(LaunchReport, TheBoxSaysTheFirstErrorAndHowManyMoreThereWere) {
    struct Case {
        const char* file;
        const char* text;
    };
    // In the last case 61 characters are kept and three dots fill the text up to 64.
    const Case cases[] = {
        {"", ""},
        {"\r\n\r\n", ""},
        {"Bad command or file name: FOO\r\n", "Bad command or file name: FOO"},
        {"Invalid directory\r\nBatch file missing\r\nInvalid drive specification", "Invalid directory (+2 more)"},
        {"\r\nInvalid directory\n", "Invalid directory"},  // blank lines do not count
        {"tab\there\r\n", "tab here"},                     // no control characters in the box
        {"Bad command or file name: AVERYLONGNAMEOFAPROGRAMTHATGOESONANDONANDONANDON\r\n",
         "Bad command or file name: AVERYLONGNAMEOFAPROGRAMTHATGOESONAN..."},
    };
    for (const Case& c : cases) {
        const std::string text = LaunchReportText(c.file);
        EXPECT_EQ(text, c.text) << c.file;
        EXPECT_LE(text.size(), 64u);
    }
    // The count is never cut off. " (+1 more)" takes 10 characters and the dots 3, which leaves 51
    // of the 100 x's.
    const std::string longMany = LaunchReportText(std::string(100, 'x') + "\r\nsecond\r\n");
    EXPECT_EQ(longMany.size(), 64u);
    EXPECT_EQ(longMany.substr(longMany.size() - 13), "... (+1 more)");
}

}  // namespace
