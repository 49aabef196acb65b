/*
 * Checks where the program looks for base.kvl and which place it settles on. BasePlaces lists the
 * executable's folder, then the user's data folder, then each system data folder, all but the
 * first with a kvirlan subfolder. FindBase takes the first place holding a file, not a folder.
 * Without one, it keeps the place beside the executable and lists every place searched for
 * MissingBaseReport. ExecutablePath names the running binary.
 */
#include "uBaseLocation.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// With only Home set, the user's place is Home/.local/share and the system places are
// /usr/local/share and /usr/share. Relative and empty entries are dropped, a list with nothing
// usable falls back to those defaults, an empty home gives no user place, and trailing slashes are
// not doubled. For an executable in /usr/share/kvirlan, all four candidates spell
// /usr/share/kvirlan/base.kvl, so only one place is left.
TEST(BasePlaces, FollowTheExecutableThenTheUsersThenTheSystemsDataFolders) {
    struct TCase {
        const char* Name;
        std::string ExeName;
        TDataEnvironment Env;
        std::vector<std::string> Places;
    };
    const std::vector<TCase> cases = {
        {"defaults",
         "/opt/kv/kvirlan",
         {.Home = "/home/u"},
         {"/opt/kv/base.kvl", "/home/u/.local/share/kvirlan/base.kvl",
          "/usr/local/share/kvirlan/base.kvl", "/usr/share/kvirlan/base.kvl"}},
        {"variables set, trailing delimiters kept single",
         "/opt/kv/kvirlan",
         {.Home = "/home/u", .DataHome = "/data/", .DataDirs = "/a:/b/"},
         {"/opt/kv/base.kvl", "/data/kvirlan/base.kvl", "/a/kvirlan/base.kvl",
          "/b/kvirlan/base.kvl"}},
        {"relative and empty folders ignored",
         "/opt/kv/kvirlan",
         {.Home = "/home/u", .DataHome = "data", .DataDirs = ":rel:/a::./b"},
         {"/opt/kv/base.kvl", "/home/u/.local/share/kvirlan/base.kvl", "/a/kvirlan/base.kvl"}},
        {"a list of nothing usable counts as unset",
         "/opt/kv/kvirlan",
         {.Home = "/home/u/", .DataDirs = "rel:"},
         {"/opt/kv/base.kvl", "/home/u/.local/share/kvirlan/base.kvl",
          "/usr/local/share/kvirlan/base.kvl", "/usr/share/kvirlan/base.kvl"}},
        {"no home, no user's place",
         "/opt/kv/kvirlan",
         {.Home = "", .DataDirs = "/usr/share"},
         {"/opt/kv/base.kvl", "/usr/share/kvirlan/base.kvl"}},
        {"a folder named twice is looked at once",
         "/usr/share/kvirlan/kvirlan",
         {.Home = "/home/u", .DataHome = "/usr/share", .DataDirs = "/usr/share:/usr/share"},
         {"/usr/share/kvirlan/base.kvl"}},
        {"the executable in the root folder",
         "/kvirlan",
         {.DataDirs = "/s"},
         {"/base.kvl", "/s/kvirlan/base.kvl"}},
        {"an executable path in another code page stays bytes",
         "/home/u/\xCF\xF0\xEE\xE3/kvirlan",
         {.DataDirs = "/s"},
         {"/home/u/\xCF\xF0\xEE\xE3/base.kvl", "/s/kvirlan/base.kvl"}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(BasePlaces(c.ExeName, c.Env), c.Places) << c.Name;
    }
}

// Every place lies inside the fixture's temporary folder; with DataHome empty, the user's place is
// built from Home, as in the defaults case.
class FindBaseTest : public testing::Test {
protected:
    std::string Place(const std::string& relative) const { return FDir.File(relative); }
    void Make(const std::string& relative) const {
        fs::create_directories(fs::path(Place(relative)).parent_path());
        WriteBytes(Place(relative), "[Config]\r\nCount=0\r\n");
    }

    TTempDir FDir;
    const std::string FExe = Place("app/kvirlan");
    const TDataEnvironment FEnv = {
        .Home = Place("home"), .DataHome = "", .DataDirs = Place("local") + ":" + Place("system")};
};

// Removing the winning base after each step lets the next place in order win, and only the first
// step's base is the one beside the executable.
TEST_F(FindBaseTest, TheFirstPlaceThatHoldsABaseWins) {
    Make("app/base.kvl");
    Make("home/.local/share/kvirlan/base.kvl");
    Make("local/kvirlan/base.kvl");
    Make("system/kvirlan/base.kvl");
    struct TStep {
        const char* RemoveAfter;
        std::string Found;
        bool Beside;
    };
    const std::vector<TStep> steps = {
        {"app/base.kvl", Place("app/base.kvl"), true},
        {"home/.local/share/kvirlan/base.kvl", Place("home/.local/share/kvirlan/base.kvl"), false},
        {"local/kvirlan/base.kvl", Place("local/kvirlan/base.kvl"), false},
        {"system/kvirlan/base.kvl", Place("system/kvirlan/base.kvl"), false},
    };
    for (const TStep& step : steps) {
        const TBaseLocation location = FindBase(FExe, FEnv);
        EXPECT_TRUE(location.Found) << step.Found;
        EXPECT_EQ(location.File, step.Found);
        EXPECT_EQ(location.BesideExecutable, step.Beside) << step.Found;
        fs::remove(Place(step.RemoveAfter));
    }
}

TEST_F(FindBaseTest, WithoutABaseThePlaceBesideTheExecutableStandsAndEveryPlaceIsReported) {
    // A folder of the base's name is no base.
    fs::create_directories(Place("home/.local/share/kvirlan/base.kvl"));
    const TBaseLocation location = FindBase(FExe, FEnv);
    EXPECT_FALSE(location.Found);
    EXPECT_TRUE(location.BesideExecutable);
    // Without a base, File still names the first place, the one beside the executable.
    EXPECT_EQ(location.File, Place("app/base.kvl"));
    EXPECT_EQ(location.Searched,
              (std::vector<std::string>{
                  Place("app/base.kvl"), Place("home/.local/share/kvirlan/base.kvl"),
                  Place("local/kvirlan/base.kvl"), Place("system/kvirlan/base.kvl")}));
    // The report is one heading line followed by each searched place on its own line, indented by
    // two spaces, in search order.
    EXPECT_EQ(MissingBaseReport(location), "kvirlan: no base.kvl found; looked for it in:\n  " +
                                               Place("app/base.kvl") + "\n  " +
                                               Place("home/.local/share/kvirlan/base.kvl") +
                                               "\n  " + Place("local/kvirlan/base.kvl") + "\n  " +
                                               Place("system/kvirlan/base.kvl") + "\n");
}

TEST(ExecutablePath, NamesTheRunningExecutable) {
    const std::string path = ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // The path is absolute and names the same file as /proc/self/exe.
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
}

} // namespace
