/*
 * Keeps a run as lines of text and reads it back, so that a second run can be given the same input
 * and compared. ReplayWriter puts out a header, then events and state hashes as they happen, and
 * an end line from finish(). ReplayData::load() takes in the whole file and parse() checks the
 * records, so that users of its lists can rely on their range and order. buildId() and stateHash()
 * share one hash: the first decides whether two runs may be compared, the second whether they
 * agree.
 */
#include "app/Replay.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <fstream>
#include <sstream>

#include "enemies/AIplayercontrol.h"
#include "enemies/Brainhealth.h"
#include "menus/Upgradepage.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "player/playercontroller.h"

#ifndef RL_VERSION
#define RL_VERSION "0"
#endif

namespace rl::app {

namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull, kFnvPrime = 0x100000001b3ull;

struct Fnv {
    std::uint64_t h = kFnvOffset;
    // The xor comes before the multiplication, as in FNV-1a. The result depends on the order of
    // the bytes, so the same values fed in another sequence give another hash.
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * kFnvPrime;
    }
    void f(float v) {
        if (v == 0) v = 0;  // -0 and 0 are one state
        bytes(&v, sizeof v);
    }
    void i(std::int64_t v) { bytes(&v, sizeof v); }
    void v3(Vec3 p) {
        f(p.x);
        f(p.y);
        f(p.z);
    }
};

// A plain scene name: letters, digits, '_' and '-', as the build list's names are.
bool plainName(const std::string& s) {
    // An empty name passes and stands for build index 0, as in the options. The loop needs
    // unsigned char because isalnum() is undefined for negative values.
    if (s.size() > 64) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    return true;
}

}  // namespace

const std::string& buildId() {
    static const std::string id = [] {
        // The program file is hashed once, at the first call, in blocks of 65536 bytes: 150000
        // bytes come as 65536, 65536 and 18928. The short last read fails the stream, so the
        // gcount() test is what keeps its bytes in.
        Fnv f;
        std::ifstream exe("/proc/self/exe", std::ios::binary);
        char buf[1 << 16];
        while (exe.read(buf, sizeof buf) || exe.gcount() > 0) f.bytes(buf, std::size_t(exe.gcount()));
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016" PRIx64, f.h);
        return std::string(RL_VERSION) + "-" + hex;
    }();
    return id;
}

std::uint64_t stateHash(World& world) {
    Fnv f;
    if (playercontroller* p = playercontroller::Obj.get()) {
        f.v3(p->transform().position());
        f.f(p->hitpoints);
    }
    // Objects are hashed in the order the world lists them, so a change of order alone can count
    // as a difference, as does a tracked object turning inactive.
    for (const GameObject* o : world.objects()) {
        if (!o || !o->activeInHierarchy()) continue;
        if (const Brainhealth* h = o->getComponent<Brainhealth>()) {
            f.v3(o->transform().position());
            f.f(h->health);
        }
        if (const AIplayercontrol* s = o->getComponent<AIplayercontrol>()) {
            f.v3(o->transform().position());
            f.i(s->Healthvalue);
        }
    }
    f.i(UIcontrol::Noofenemieskilled);
    f.i(UIcontrol::Noofheadshots);
    f.i(Upgradepage::CheckCash());
    return f.h;
}

bool ReplayData::parse(const std::string& text, std::string& err) {
    *this = ReplayData{};
    std::istringstream in(text);
    std::string line;
    int n = 0;
    bool sawEnd = false, sawBuild = false;
    auto bad = [&](const std::string& why) {
        err = "line " + std::to_string(n) + ": " + why;
        return false;
    };
    long lastFrame = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty()) continue;
        std::istringstream w(line);
        std::string tag;
        w >> tag;
        if (n == 1) {
            int version = 0;
            if (tag != "ridgeline-replay" || !(w >> version)) return bad("not a replay (no \"ridgeline-replay\" line)");
            if (version != kVersion)
                return bad("replay version " + std::to_string(version) + ", this build reads version " +
                           std::to_string(kVersion));
            continue;
        }
        if (sawEnd) return bad("text after the end line");
        if (tag == "build") {
            if (!(w >> build)) return bad("no build id");
            sawBuild = true;
        } else if (tag == "seed") {
            if (!(w >> seed)) return bad("no seed");
        } else if (tag == "scene") {
            std::getline(w >> std::ws, scene);
            if (!plainName(scene)) return bad("\"" + scene + "\" is not a scene name");
        } else if (tag == "window") {
            if (!(w >> width >> height) || width < 64 || height < 64 || width > 16384 || height > 16384)
                return bad("window size out of 64..16384");
        } else if (tag == "e") {
            long frame = 0;
            int kind = 0, id = 0, key = 0;
            float x = 0, y = 0;
            if (!(w >> frame >> kind >> id >> x >> y >> key)) return bad("an event needs frame kind id x y key");
            // Frames may repeat but not fall, 5, 5, 7 but not 5, 4, because the playback cursor in
            // Engine::start() moves only forward. lastFrame starts at 0, which also refuses
            // negative frames.
            if (frame < lastFrame || frame > kMaxFrames) return bad("frame " + std::to_string(frame) + " out of order");
            if (kind < 0 || kind > InputEvent::PadAxisMoved) return bad("unknown event kind " + std::to_string(kind));
            if (key < 0 || key >= int(Key::Count)) return bad("unknown key " + std::to_string(key));
            if (!std::isfinite(x) || !std::isfinite(y)) return bad("a position that is not a number");
            lastFrame = frame;
            InputEvent e;
            e.kind = InputEvent::Kind(kind);
            e.id = id;
            e.pos = {x, y};
            e.key = Key(key);
            events.push_back({frame, e});
        } else if (tag == "h") {
            long frame = 0;
            std::string hex;
            if (!(w >> frame >> hex) || hex.size() != 16 ||
                hex.find_first_not_of("0123456789abcdef") != std::string::npos)
                return bad("a hash needs a frame and 16 hex digits");
            // Unlike events, hash frames must rise each time, since checkReplay() compares one
            // hash a frame.
            if (frame < 0 || frame > kMaxFrames || (!hashes.empty() && frame <= hashes.back().frame))
                return bad("hash frame " + std::to_string(frame) + " out of order");
            hashes.push_back({frame, std::stoull(hex, nullptr, 16)});
        } else if (tag == "end") {
            if (!(w >> frames) || frames < 0 || frames > kMaxFrames) return bad("the end needs a frame count");
            sawEnd = true;
        } else {
            return bad("unknown record \"" + tag + "\"");
        }
    }
    if (n == 0) return err = "empty file", false;
    if (!sawBuild) return err = "no build line", false;
    // With the last event at frame 340 and the last hash at 300, frames becomes 340.
    if (!sawEnd) {
        // A run that stopped early: play what was written.
        frames = std::max(lastFrame, hashes.empty() ? 0L : hashes.back().frame);
    }
    return true;
}

bool ReplayData::load(const std::string& path, std::string& err) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return err = "cannot be read", false;
    f.seekg(0, std::ios::end);
    const auto size = f.tellg();
    // tellg() answers -1 on failure. The limit is tested before the text is allocated, so an
    // oversized file costs no memory.
    if (size < 0) return err = "cannot be read", false;
    if (std::size_t(size) > kMaxBytes)
        return err = "is " + std::to_string(std::size_t(size)) + " bytes, more than a replay may be (" +
                     std::to_string(kMaxBytes) + ")",
               false;
    f.seekg(0);
    std::string text(std::size_t(size), '\0');
    f.read(text.data(), size);
    return parse(text, err);
}

ReplayWriter::~ReplayWriter() {
    // A file still open here means finish() did not close it; it then has no end line, which
    // parse() accepts.
    if (m_file) std::fclose(m_file);
}

bool ReplayWriter::open(const std::string& path, std::uint64_t seed, const std::string& scene, int width, int height) {
    m_file = std::fopen(path.c_str(), "w");
    if (!m_file) return false;
    std::fprintf(m_file, "ridgeline-replay %d\nbuild %s\nseed %" PRIu64 "\nscene %s\nwindow %d %d\n",
                 ReplayData::kVersion, buildId().c_str(), seed, scene.c_str(), width, height);
    // Flushing the header at once lets a full disk fail the start of the run instead of its end.
    return std::fflush(m_file) == 0;
}

void ReplayWriter::event(long frame, const InputEvent& e) {
    if (!m_file) return;
    // %.9g keeps every float exactly.
    if (std::fprintf(m_file, "e %ld %d %d %.9g %.9g %d\n", frame, int(e.kind), e.id, double(e.pos.x), double(e.pos.y),
                     int(e.key)) < 0)
        m_failed = true;
}

void ReplayWriter::hash(long frame, std::uint64_t h) {
    if (!m_file) return;
    // The flush also pushes out the events written since the last hash, so a run that is cut off
    // keeps them up to here. The padded 16 digits are what parse() demands.
    if (std::fprintf(m_file, "h %ld %016" PRIx64 "\n", frame, h) < 0 || std::fflush(m_file) != 0) m_failed = true;
}

void ReplayWriter::finish(long frames) {
    if (!m_file) return;
    if (std::fprintf(m_file, "end %ld\n", frames) < 0) m_failed = true;
    // Closing writes what is still buffered, so its result counts too. The null pointer then turns
    // later writes and the destructor's close into no-ops.
    if (std::fclose(m_file) != 0) m_failed = true;
    m_file = nullptr;
}

}  // namespace rl::app
