// Replays: a recorded run played back reproduces its state every second; one whose
// input was changed reports the second it went its own way; another build's replay
// and damaged files are refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/Replay.h"
#include "tests/common/Launch.h"

namespace fs = std::filesystem;

namespace {

using rltest::launch;
using rltest::LaunchResult;

// A file that cannot be opened reads as an empty text, without an error.
std::string readFile(const fs::path& p) {
    std::stringstream ss;
    ss << std::ifstream(p).rdbuf();
    return ss.str();
}

struct Replays : ::testing::Test {
    static inline fs::path dir;
    static inline LaunchResult recorded;

    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/rl_replay_XXXXXX";
        dir = mkdtemp(tmpl);
        recorded = launch({"--headless", "--scene", "Menu", "--seed", "11", "--script",
                           std::string(RL_SOURCE_DIR) + "/content/scripts/replay_mission.script", "--record",
                           (dir / "mission.replay").string()});
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    // A failed assertion here skips the test body, so a bad recording shows the launcher's output
    // and not a puzzling failure further on.
    void SetUp() override { ASSERT_EQ(recorded.status, 0) << recorded.output; }

    std::string tape() { return readFile(dir / "mission.replay"); }
    // Overwrites one file on each call. The temporary stream closes before launch starts the
    // child, which therefore reads the whole text.
    LaunchResult play(const std::string& text) {
        const fs::path p = dir / "played.replay";
        std::ofstream(p) << text;
        return launch({"--headless", "--replay", p.string()});
    }
    static int errorLines(const std::string& out) {
        int n = 0;
        // Counts occurrences of the text, not lines: two on one line count twice.
        for (std::size_t at = out.find("error:"); at != std::string::npos; at = out.find("error:", at + 1)) ++n;
        return n;
    }
};

TEST_F(Replays, AReplayReproducesEveryStateHashOfTheMission) {
    const std::string t = tape();
    EXPECT_NE(t.find("scene Menu"), std::string::npos);
    LaunchResult r = play(t);
    EXPECT_EQ(r.status, 0) << r.output;
    std::smatch m;
    // Has to be an assertion: without a match m[1] is empty and stoi would throw. The match refers
    // into r.output, which must stay unchanged while m is used.
    ASSERT_TRUE(std::regex_search(r.output, m, std::regex("(\\d+) state hashes matched over (\\d+) frames")))
        << r.output;
    EXPECT_GE(std::stoi(m[1]), 15) << "the whole run, second by second";
    EXPECT_NE(r.output.find("scene loaded: Ingame"), std::string::npos) << "the taps took it into the mission";
}

TEST_F(Replays, ATamperedReplayReportsTheFrameItWentAstray) {
    // The walk forward starts 30 frames later: the player stands where it walked.
    std::string t = tape();
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict, wrongly) on " " + to_string(...).
    std::string keyW(" ");
    // Builds the end of the event's line from the enum values. The leading space closes the frame
    // number and the newline ends the key's number, so a longer number starting with the same
    // digits does not match.
    keyW.append(std::to_string(int(rl::InputEvent::KeyDown))).append(" 0 0 0 ");
    keyW.append(std::to_string(int(rl::Key::W))).append("\n");
    const std::size_t at = t.find(keyW);
    ASSERT_NE(at, std::string::npos) << t;
    const std::size_t lineStart = t.rfind('\n', at) + 1;
    // Takes the digits between "e " and the space that begins keyW. For "e 412 ..." with lineStart
    // 1000, at is 1005, so three characters from 1002 give 412.
    const long frame = std::stol(t.substr(lineStart + 2, at - lineStart - 2));
    // Only the frame changes, as from 412 to 442. The next recorded event must not lie before the
    // new frame, since the parser refuses frames that run backwards.
    t.replace(lineStart, at - lineStart, "e " + std::to_string(frame + 30));
    LaunchResult r = play(t);
    EXPECT_EQ(r.status, 1) << r.output;
    // Rounds up to the next hashed frame, the first at which the missing walk can show. With an
    // interval of 60, frame 100 gives 159 / 60 * 60 = 120, and frame 120 stays 120.
    const long expected =
        (frame + rl::app::kHashEveryFrames - 1) / rl::app::kHashEveryFrames * rl::app::kHashEveryFrames;
    EXPECT_NE(r.output.find("first divergence at frame " + std::to_string(expected) + " "), std::string::npos)
        << "walk from frame " << frame << ":\n"
        << r.output;
    EXPECT_EQ(errorLines(r.output), 1) << r.output;
}

TEST_F(Replays, AnotherBuildsReplayIsRefusedWithOneLine) {
    std::string t = tape();
    const std::size_t at = t.find("build ");
    ASSERT_NE(at, std::string::npos);
    // Replaces up to the newline but not the newline itself, so the records after it keep their
    // lines.
    t.replace(at, t.find('\n', at) - at, "build 0.0.9-00000000deadbeef");
    LaunchResult r = play(t);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(errorLines(r.output), 1) << r.output;
    EXPECT_NE(r.output.find("recorded by build 0.0.9-00000000deadbeef"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("scene loaded"), std::string::npos) << "nothing is played";
}

TEST(ReplayFile, DamagedFilesAreRefusedWithTheLineAndTheReason) {
    const std::string head = "ridgeline-replay 1\nbuild b\nseed 3\nscene Menu\nwindow 1280 720\n";
    struct Case {
        std::string text, error;
    } cases[] = {
        {"", "empty"},
        {"hello\n", "not a replay"},
        {"ridgeline-replay 7\n", "version 7"},
        {"ridgeline-replay 1\nseed 3\n", "no build"},
        {head + "scene ../../etc/passwd\n", "is not a scene name"},
        {head + "window 10 10\n", "window size"},
        {head + "e 5 0 1 10 10 0\ne 4 0 1 10 10 0\n", "line 7: frame 4 out of order"},
        {head + "e 5 99 1 10 10 0\n", "unknown event kind 99"},
        {head + "e 5 3 0 0 0 9999\n", "unknown key 9999"},
        {head + "e 5 0 1 nan 10 0\n", "an event needs"},
        {head + "h 60 12345\n", "16 hex digits"},
        {head + "h 120 0000000000000001\nh 60 0000000000000002\n", "out of order"},
        {head + "end 100\ne 101 0 1 1 1 0\n", "after the end"},
        {head + "launch rockets\n", "unknown record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rl::app::ReplayData d;
        std::string err;
        EXPECT_FALSE(d.parse(c.text, err));
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
    rl::app::ReplayData d;
    std::string err;
    ASSERT_TRUE(d.parse(head + "e 5 0 1 10.5 20 0\nh 60 00000000000000ff\n", err)) << err;
    // There is no end record here, so the length comes from the last record, the hash at frame 60,
    // and not from the event at frame 5.
    EXPECT_EQ(d.frames, 60) << "a run cut short plays what it wrote";
    ASSERT_EQ(d.events.size(), 1u);
    // 10.5 is exact in a float, so comparing for equality holds.
    EXPECT_EQ(d.events[0].event.pos.x, 10.5f);
    EXPECT_EQ(d.hashes[0].hash, 0xffu);
}

TEST(ReplayFile, OversizedFilesAreRefusedBeforeTheyAreRead) {
    // The process id keeps test processes running side by side from sharing the file.
    const fs::path p = fs::temp_directory_path() / ("rl_big_replay_" + std::to_string(::getpid()));
    {
        std::ofstream f(p, std::ios::binary);
        // Writing one byte at offset kMaxBytes makes the file one byte larger than that, without
        // writing out the bytes before it. The inner scope closes the file, so its full size is on
        // disk when load looks at it.
        f.seekp(std::streamoff(rl::app::ReplayData::kMaxBytes));
        f.put('\n');
    }
    rl::app::ReplayData d;
    std::string err;
    EXPECT_FALSE(d.load(p.string(), err));
    EXPECT_NE(err.find("more than a replay may be"), std::string::npos) << err;
    fs::remove(p);
}

}  // namespace
