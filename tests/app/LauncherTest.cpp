/*
 * Runs the launcher as a child process and judges it from outside, by its exit status and by
 * messages found in its merged stdout and stderr. A test builds an argument list, hands it to
 * launch, which waits for the child to end, and then searches the captured text. The expected
 * statuses are 0 for a run that finished, 1 for failed script checks, 2 for refused options or
 * scripts and for a window that cannot open, and 3 for a scene that does not load. Children
 * inherit the test's environment, which the video driver test changes for one launch.
 */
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
        // The list is searched as text, not parsed as JSON: a name counts when it is written with
        // one space after the colon, and at most one is taken per line.
        auto at = line.find("\"name\": \"");
        if (at == std::string::npos) continue;
        // The searched text is nine characters long, its last being the opening quote of the
        // value, so this moves to the first letter of the name.
        at += 9;
        names.insert(line.substr(at, line.find('"', at) - at));
    }
    // Checked before the folder adds its names. Without it a reformatted list that matches nothing
    // would pass unnoticed, with fewer scenes launched.
    EXPECT_EQ(names.size(), 3u);
    // The set drops names the list already gave, so no scene is launched twice.
    for (auto& e : fs::directory_iterator(fs::path(RL_SOURCE_DIR) / "content" / "scenes"))
        if (e.path().extension() == ".json" && e.path().stem() != "buildlist") names.insert(e.path().stem().string());
    for (const std::string& name : names) {
        LaunchResult r = launch({"--headless", "--frames", "2", "--scene", name});
        EXPECT_EQ(r.status, 0) << name << ":\n" << r.output;
        EXPECT_NE(r.output.find("scene loaded: " + name), std::string::npos) << r.output;
    }
}

TEST(Launcher, PassingScriptExitsZeroWhenItEnds) {
    // No frame count is given: the end of the script has to stop the run. launch waits without a
    // time limit, so a run that went on would hang the test here.
    LaunchResult r = launch({"--headless", "--scene", data("ScriptProbe.json"), "--script", data("pass.script")});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("pass script done"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("error:"), std::string::npos) << r.output;
}

TEST(Launcher, FailingChecksNameTheLineAndWhatWasSeen) {
    LaunchResult r = launch({"--headless", "--scene", data("ScriptProbe.json"), "--script", data("fail.script")});
    // Failed checks give status 1 but do not cut the script short: the messages below include its
    // last line and the count of all four failures.
    EXPECT_EQ(r.status, 1) << r.output;
    for (const char* m : {"fail.script:1: at 0.2 expect position Mover 9 9 9: saw (1, 2, 3)",
                          "fail.script:2: expect active Nobody true: no object named \"Nobody\"",
                          "fail.script:3: expect log \"never written\": no log line so far contains",
                          // A hunt that runs out of time fails, says why and lets the script go on.
                          "fail.script:4: shoot Mover within 0.3: after 0.3 s \"Mover\" is still up (last aim: no "
                          "object tagged MainCamera)",
                          "fail script reached its end", "4 check(s) failed"})
        EXPECT_NE(r.output.find(m), std::string::npos) << "missing: " << m << "\n" << r.output;
}

TEST(Launcher, ScriptReadsAndPressesTheUserInterface) {
    LaunchResult ok = launch({"--headless", "--scene", data("UiProbe.json"), "--script", data("ui.script")});
    EXPECT_EQ(ok.status, 0) << ok.output;
    EXPECT_NE(ok.output.find("play pressed"), std::string::npos) << "the press reached the button:\n" << ok.output;

    // The same scene again with a script of wrong expectations, so that the messages have to show
    // the values really present, such as "KILLS 1" where "KILLS 2" was asked for.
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
    // launch appends its own --data-dir after these arguments, so the empty one must be refused
    // although a good one follows. The numbers.script rows repeat one command line and look for
    // different lines of the script, so a single run has to report them all and not stop at the
    // first. /dev/zero never ends, so only a size limit can finish reading it.
    const Case cases[] = {
        {{"--headless", "--frames", "ten"}, 2, "--frames takes a whole number"},
        {{"--headless", "--window", "12"}, 2, "--window takes WxH"},
        {{"--headless", "--bogus"}, 2, "unknown option \"--bogus\""},
        {{"--headless", "--script", data("bad.script")}, 2, "bad.script:2: unknown check \"colour\""},
        {{"--headless", "--script", "/nonexistent/x.script"}, 2, "cannot open"},
        {{"--headless", "--frames", "3", "--scene", "NoSuchScene"}, 3, "could not be loaded"},
        // Malformed numbers and empty values, as any other malformed option.
        {{"--headless", "--frames", " 5"}, 2, "--frames takes a whole number"},
        {{"--headless", "--frames", "+5"}, 2, "--frames takes a whole number"},
        {{"--headless", "--seed", "99999999999999999999999"}, 2, "--seed takes a whole number"},
        {{"--headless", "--data-dir", ""}, 2, "--data-dir needs a value"},
        // Files that are no script: a folder, an endless device.
        {{"--headless", "--script", std::string(RL_SOURCE_DIR) + "/tests/app/data"}, 2, "is a folder"},
        {{"--headless", "--script", "/dev/zero"}, 2, "is larger than 1048576 bytes"},
        // Numbers a script may not hold, each refused with its file and line.
        {{"--headless", "--script", data("numbers.script")}, 2, "numbers.script:1: finger id -4096 lies outside 0..31"},
        {{"--headless", "--script", data("numbers.script")}, 2, "numbers.script:2: screen position 99999999999"},
        {{"--headless", "--script", data("numbers.script")}, 2, "numbers.script:3: screen position 1e300"},
        {{"--headless", "--script", data("numbers.script")}, 2, "numbers.script:4: time 1e+308 lies past"},
        {{"--headless", "--script", data("numbers.script")}, 2, "numbers.script:6: finger id 0.5 is not a whole"},
        {{"--headless", "--script", data("numbers.script")}, 2, "numbers.script:7: the number 1e39 is too large"},
        {{"--headless", "--script", data("numbers.script")}, 2, "numbers.script:8: z \"nan\" is not a number"},
        // A start scene that cannot load ends the run at once, without a frame count.
        {{"--headless", "--scene", "NoSuchScene"}, 3, "could not be loaded; stopping"},
    };
    for (const Case& c : cases) {
        LaunchResult r = launch(c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.mention), std::string::npos) << "missing: " << c.mention << "\n" << r.output;
    }
}

TEST(Launcher, AWindowedRunWithoutAVideoDriverStopsAtOnce) {
    const char* saved = getenv("SDL_VIDEODRIVER");
    // Copied before setenv, which may invalidate the text getenv points to. Afterwards saved is
    // only tested for null.
    std::string keep = saved ? saved : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    LaunchResult r = launch({"--scene", data("ScriptProbe.json")});
    // A variable that was not set is removed again, not set to an empty text, so later launches
    // inherit the environment as it was.
    if (saved)
        setenv("SDL_VIDEODRIVER", keep.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("no window could be opened"), std::string::npos) << r.output;
}

TEST(Launcher, WhatTheStoreSaysAtOpeningReachesTheLogFile) {
    // mkdtemp writes the folder's name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/rl_logfirst_XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // launcher opens the store.
    std::ofstream(dir / "prefs.sqlite") << "not a preference store";
    LaunchResult r = launch({"--headless", "--frames", "1", "--scene", data("ScriptProbe.json")}, dir.string());
    EXPECT_EQ(r.status, 0) << r.output;
    std::stringstream log;
    // The log file is read instead of r.output: the message on the console would not show that the
    // file was already receiving lines when the store opened.
    log << std::ifstream(dir / "ridgeline.log").rdbuf();
    EXPECT_NE(log.str().find("is damaged"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("moved it to"), std::string::npos) << log.str();
    // launch keeps a folder it is given, so the test removes it.
    fs::remove_all(dir);
}
