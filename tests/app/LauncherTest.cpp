#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/common/Launch.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

using rltest::launch;
using rltest::LaunchResult;

std::string data(const char* f) { return std::string(RL_SOURCE_DIR) + "/tests/app/data/" + f; }

}  // namespace

TEST(Launcher, HeadlessRunsTheBuildListFromTheStartScene) {
    LaunchResult r = launch({"--headless", "--frames", "120", "--seed", "7"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("scene loaded: Start"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("stopped after 120 frames"), std::string::npos) << r.output;
}

TEST(Launcher, EveryContentSceneLoads) {
    // The build list's scenes (some are generated into the build folder) and every scene file in the tree.
    std::set<std::string> names;
    std::ifstream list(fs::path(RL_SOURCE_DIR) / "content" / "scenes" / "buildlist.json");
    std::string line;
    while (std::getline(list, line)) {
        auto at = line.find("\"name\": \"");
        if (at == std::string::npos) continue;
        at += 9;
        names.insert(line.substr(at, line.find('"', at) - at));
    }
    EXPECT_EQ(names.size(), 3u);
    for (auto& e : fs::directory_iterator(fs::path(RL_SOURCE_DIR) / "content" / "scenes"))
        if (e.path().extension() == ".json" && e.path().stem() != "buildlist") names.insert(e.path().stem().string());
    for (const std::string& name : names) {
        LaunchResult r = launch({"--headless", "--frames", "2", "--scene", name});
        EXPECT_EQ(r.status, 0) << name << ":\n" << r.output;
        EXPECT_NE(r.output.find("scene loaded: " + name), std::string::npos) << r.output;
    }
}

TEST(Launcher, PassingScriptExitsZeroWhenItEnds) {
    LaunchResult r = launch({"--headless", "--scene", data("ScriptProbe.json"), "--script", data("pass.script")});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("pass script done"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("error:"), std::string::npos) << r.output;
}

TEST(Launcher, FailingChecksNameTheLineAndWhatWasSeen) {
    LaunchResult r = launch({"--headless", "--scene", data("ScriptProbe.json"), "--script", data("fail.script")});
    EXPECT_EQ(r.status, 1) << r.output;
    for (const char* m : {"fail.script:1: at 0.2 expect position Mover 9 9 9: saw (1, 2, 3)",
                          "fail.script:2: expect active Nobody true: no object named \"Nobody\"",
                          "fail.script:3: expect log \"never written\": no log line so far contains",
                          "fail script reached its end", "3 check(s) failed"})
        EXPECT_NE(r.output.find(m), std::string::npos) << "missing: " << m << "\n" << r.output;
}

TEST(Launcher, ScriptReadsAndPressesTheUserInterface) {
    LaunchResult ok = launch({"--headless", "--scene", data("UiProbe.json"), "--script", data("ui.script")});
    EXPECT_EQ(ok.status, 0) << ok.output;
    EXPECT_NE(ok.output.find("play pressed"), std::string::npos) << "the press reached the button:\n" << ok.output;

    LaunchResult bad = launch({"--headless", "--scene", data("UiProbe.json"), "--script", data("uifail.script")});
    EXPECT_EQ(bad.status, 1) << bad.output;
    for (const char* m : {"uifail.script:1: at 0.1 expect text Label \"KILLS 2\": saw \"KILLS 1\"",
                          "uifail.script:2: expect fill Bar 0.75: saw 0.5",
                          "uifail.script:3: expect text Bar \"anything\": it has no Text",
                          "uifail.script:4: press Hidden: no object named \"Hidden\""})
        EXPECT_NE(bad.output.find(m), std::string::npos) << "missing: " << m << "\n" << bad.output;
}

TEST(Launcher, RefusesBadCommandLinesAndScriptsBeforeRunning) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* mention;
    };
    const Case cases[] = {
        {{"--headless", "--frames", "ten"}, 2, "--frames takes a whole number"},
        {{"--headless", "--window", "12"}, 2, "--window takes WxH"},
        {{"--headless", "--bogus"}, 2, "unknown option \"--bogus\""},
        {{"--headless", "--script", data("bad.script")}, 2, "bad.script:2: unknown check \"colour\""},
        {{"--headless", "--script", "/nonexistent/x.script"}, 2, "cannot open"},
        {{"--headless", "--frames", "3", "--scene", "NoSuchScene"}, 3, "could not be loaded"},
    };
    for (const Case& c : cases) {
        LaunchResult r = launch(c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.mention), std::string::npos) << "missing: " << c.mention << "\n" << r.output;
    }
}
