// The help file of the installed menu, as built into the stage: every topic the program asks for
// is there, every link leads to a topic, and the index reaches them all.
#include "tests/support/list_fixture.h"

#include "dialogs/help.h"
#include "dialogs/work_area.h"
#include "menu/pages.h"

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

using namespace screen_test;

namespace {

// Loads topics from the staged help file into a help list and compares three sets of names: the
// keys in the program's source text, the topic headers in the file, and the link targets met on a
// walk from INDEX. Load fills the shared TextPage and HelpLinks tables, so a test reads them
// before it loads the next topic. The last test runs the help window itself on scripted keys and
// saves a picture of it.
const std::string StagedHelp = std::string(ZK_STAGE_DIR) + "/ZK.HLP";

// The keys the program's sources name with SetHelpTopic("...") or ShowHelp("...").
std::set<std::string> KeysInSources() {
    std::set<std::string> keys;
    // Only calls with a literal key match: ShowHelp("MAIN") yields MAIN as group 2, while a key
    // passed in a variable is not found.
    const std::regex call(R"((SetHelpTopic|ShowHelp)\(\"([A-Z0-9_]+)\"\))");
    for (const char* dir : {"menu", "screen", "dialogs", "lists", "overlay_services"}) {
        const std::filesystem::path root = std::filesystem::path(ZK_SOURCE_DIR) / dir;
        // The directory iterator throws on a missing directory.
        if (!std::filesystem::exists(root)) continue;
        for (const auto& f : std::filesystem::recursive_directory_iterator(root)) {
            if (!f.is_regular_file()) continue;
            std::ifstream in(f.path());
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m) keys.insert((*m)[2]);
        }
    }
    return keys;
}

}  // namespace

class HelpDataTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        // A skip in SetUp also keeps the test body from running.
        if (!std::filesystem::exists(StagedHelp)) GTEST_SKIP() << "ZK.HLP is not built yet: " << StagedHelp;
        std::filesystem::copy_file(StagedHelp, root_ + "/ZK.HLP");
    }
    // Loads a topic into a help list; its links by target.
    std::uint8_t Load(const std::string& key) {
        // Slots count from 1 and are limited, so the previous topic's list is closed before the
        // next one opens.
        for (int s = 1; s <= ListBoxSlots; ++s)
            if (ListBoxes[s].inUse) CloseListBox(s);
        return OpenListBox(HelpList, Blue, White, LightGray, 0, 0, 0, "C:\\ZK.HLP", key, WorkArea.x - 1, WorkArea.y - 1,
                           WorkArea.width + 2, WorkArea.height + 2, false, false);
    }
};

TEST_F(HelpDataTest, EveryTopicTheProgramAsksForIsThere) {
    std::set<std::string> keys = KeysInSources();
    for (const char* k : {"MAIN", "MODIFY", "SETUP", "MADD", "MCOPY", "MMOVE", "MDELETE", "MCHANGE", "DOS", "EXIT",
                          "FILTER", "LISTFILES", "INDEX", "INFO", "PAGE", "FIND", "PASSWORD"})
        keys.insert(k);
    for (const std::string& key : keys) {
        const std::uint8_t slot = Load(key);
        // A missing topic loads with no rows, so it fails here.
        EXPECT_GE(ListBoxes[slot].count, 3) << key;
        EXPECT_FALSE(TextPage[1].View().find_first_not_of(' ') == std::string_view::npos) << key;
    }
}

TEST_F(HelpDataTest, LinksLeadToTopicsAndTheIndexReachesEveryTopic) {
    std::ifstream in(StagedHelp, std::ios::binary);
    std::set<std::string> topics;
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode keeps the CR of a CRLF line end, and a name with it would never equal a link
        // target.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 1 && line[0] == '{') topics.insert(line.substr(1));
    }
    ASSERT_GT(topics.size(), 15u);
    std::set<std::string> reached{"INDEX"};
    std::vector<std::string> todo{"INDEX"};
    while (!todo.empty()) {
        const std::string key = todo.back();
        todo.pop_back();
        const std::uint8_t slot = Load(key);
        EXPECT_GT(ListBoxes[slot].count, 0) << key;
        EXPECT_LE(ListBoxes[slot].count, 60) << key;
        for (int i = 1; i <= HelpLinkCount; ++i) {
            const std::string target = HelpLinks[i].target.Str();
            EXPECT_TRUE(topics.count(target)) << key << " links to " << target;
            // A target is queued only the first time it is seen, so topics that link to each other
            // do not keep the walk going forever.
            if (reached.insert(target).second) todo.push_back(target);
        }
        // Every row fits the help window.
        for (int r = 1; r <= ListBoxes[slot].count; ++r)
            EXPECT_LE(TextPage[r].size() * CharWidth + 4, static_cast<std::size_t>(PartOf(slot, Interior).w))
                << key << " row " << r;
    }
    // Equality works both ways: a topic that no link reaches fails here, as does a target without
    // a topic.
    EXPECT_EQ(reached, topics);
}

TEST_F(HelpDataTest, TheHelpWindowOnTheMainTopic) {
    ResetPages();
    BuildCommandBar(BarMain, "");
    RepaintScreen();
    struct Shoot {
        static void Pump(int ms) {
            // One key left means both Tabs are taken and Esc is still to come, so the picture
            // shows the window before it closes.
            if (WaitingForInput() && Script.size() == 1) {
                WritePng(ActiveFrameBuffer(), zk_test::ShotPath("lists_help_main"));
            }
            ScriptPump(ms);
        }
    };
    SetPumpHook(Shoot::Pump);
    // The keys are queued first because ShowHelp returns only once the window is closed.
    Key(KeyTab);
    Key(KeyTab);
    Key(KeyEsc);
    ShowHelp("MAIN");
    EXPECT_TRUE(ScriptDone());
    ResetPages();
}
