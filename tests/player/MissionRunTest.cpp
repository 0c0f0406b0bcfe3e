// The player's wiring in the generated mission scene, through the launcher.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
extern char** environ;

namespace {

struct RunResult {
    int status = -1;
    std::string output;
};

// Runs the launcher without a shell, stdout and stderr into one file.
RunResult launch(std::vector<std::string> args) {
    char tmpl[] = "/tmp/rl_player_XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const std::string out = (dir / "out.txt").string();
    args.insert(args.begin(), RIDGELINE_BIN);
    args.push_back("--data-dir");
    args.push_back((dir / "data").string());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    RunResult r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&fa);
    std::stringstream ss;
    ss << std::ifstream(out).rdbuf();
    r.output = ss.str();
    fs::remove_all(dir);
    return r;
}

}  // namespace

TEST(MissionRun, HurtDieResumeTwiceAndFailOnTheThirdDeath) {
    const RunResult r = launch({"--headless", "--scene", "Ingame", "--seed", "3", "--script",
                          std::string(RL_SOURCE_DIR) + "/tests/player/mission.script"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("scene loaded: Ingame"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("playercontroller"), std::string::npos) << "no complaint about the player's setup:\n" << r.output;
    EXPECT_EQ(r.output.find("Animator on"), std::string::npos) << r.output;
}
