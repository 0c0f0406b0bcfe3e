#pragma once
// Runs the launcher binary (RIDGELINE_BIN) for tests: spawned without a shell,
// with a preference store of its own, stdout and stderr into one text.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace rltest {

struct LaunchResult {
    int status = -1;  ///< exit status, or 128 + signal
    std::string output;
};

/// `dataDir` empty: a fresh store of its own, removed afterwards; else that folder (kept).
inline LaunchResult launch(std::vector<std::string> args, const std::string& dataDir = {}) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/rl_launch_XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const std::string out = (dir / "out.txt").string();
    args.insert(args.begin(), RIDGELINE_BIN);
    args.push_back("--data-dir");
    args.push_back(dataDir.empty() ? (dir / "data").string() : dataDir);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    LaunchResult r;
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

}  // namespace rltest
