// The macro file of the /C switch, for real: the staged menu names a macro file that it cannot
// play, with its DOS and its host name.
#include "tests/support/e2e_support.h"

#include <gtest/gtest.h>

using namespace e2e;

TEST(MacroSwitch, AMacroFileThatCannotBeOpenedIsNamed) {
    MenuInstall menu;
    if (!menu.Ready()) GTEST_SKIP() << "the staged menu is not built in " << ZK_STAGE_DIR;
    RunResult r = menu.Run("zk_prog", {"/CNOPE.MAC"});
    ASSERT_EQ(r.Status, 0) << r.Output;
    const std::string line =
        "zk_prog: macro file C:\\ZK\\NOPE.MAC (" + (menu.Dir() / "NOPE.MAC").string() + "): File NOT found.\n";
    EXPECT_NE(r.Output.find(line), std::string::npos) << r.Output;
}
