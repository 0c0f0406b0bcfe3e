#pragma once
// Replays: a run's seed, start, window size and every input event with its frame,
// written by --record and played back by --replay in place of live input. Both run
// with fixed frame times, so the same build reproduces the run frame for frame; a
// hash of the game's state (the player's and every soldier's position and health,
// kills, cash) is written every second and checked on playback, and the first
// second whose hash differs is reported.
//
// The file is text, one record a line:
//   ridgeline-replay 1
//   build <id>                  the build that wrote it (a hash of its program file)
//   seed <n>
//   scene <name>                empty = build index 0
//   window <w> <h>
//   e <frame> <kind> <id> <x> <y> <key>
//   h <frame> <hash, 16 hex digits>
//   end <frames>
// A replay is outside input: files over kMaxBytes, other versions, other builds, a
// scene name that is not a plain name, unknown kinds and keys, frames out of order
// or out of range, and numbers that are not finite are refused with one line.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace rl {
class World;
}

namespace rl::app {

/// This program's build: its version and a hash of its own file, so a replay made by
/// another build (whose frames may differ) is told apart.
const std::string& buildId();

/// Hash of the game's state now: the player's position and hit points, every soldier's
/// position and health (in the order the world holds them), kills and cash.
std::uint64_t stateHash(World& world);

/// Frames between two state hashes: one second at the fixed 1/60 s step.
constexpr long kHashEveryFrames = 60;

struct ReplayData {
    static constexpr std::size_t kMaxBytes = std::size_t(64) << 20;
    static constexpr long kMaxFrames = 60L * 60 * 60 * 24;  ///< a day of play
    static constexpr int kVersion = 1;

    std::string build;
    std::uint64_t seed = 0;
    std::string scene;
    int width = 1280, height = 720;
    long frames = 0;
    struct Event {
        long frame;
        InputEvent event;
    };
    std::vector<Event> events;  ///< in frame order
    struct Hash {
        long frame;
        std::uint64_t hash;
    };
    std::vector<Hash> hashes;  ///< in frame order

    /// Parses a replay's text; false with `err` naming the line and what is wrong.
    bool parse(const std::string& text, std::string& err);
    /// Reads a replay file (size-capped first); false with `err` set.
    bool load(const std::string& path, std::string& err);
};

/// Writes a replay as the run goes; each line goes out when it happens, so a run
/// that stops early still leaves what it played.
class ReplayWriter {
public:
    ~ReplayWriter();
    bool open(const std::string& path, std::uint64_t seed, const std::string& scene, int width, int height);
    void event(long frame, const InputEvent& e);
    void hash(long frame, std::uint64_t h);
    void finish(long frames);
    bool failed() const { return m_failed; }

private:
    std::FILE* m_file = nullptr;
    bool m_failed = false;
};

}  // namespace rl::app
