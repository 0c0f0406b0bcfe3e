#include "app/Script.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/ScriptUi.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "platform/scene/SceneManager.h"

namespace rl::app {
namespace {

bool toNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == 0 && std::isfinite(out);
}

bool tokenize(const std::string& line, std::vector<std::string>& out, std::string& err) {
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            std::string w;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    w += line[i + 1];
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                w += line[i++];
            }
            if (!closed) {
                err = "a quoted word is not closed";
                return false;
            }
            out.push_back(std::move(w));
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return true;
}

struct Cmd {
    int line = 0;
    double due = 0;
    std::vector<std::string> w;  // the command's words, without "at T"
    std::string text;            // the line as written, for messages
};

}  // namespace

struct Script::Impl {
    std::string label;
    std::vector<Cmd> cmds;
    std::size_t next = 0;
    int failures = 0;
    bool quit = false;
    std::vector<std::string> logLines;
    int listener = 0;

    struct Drag {
        bool active = false;
        int id = 0;
        double start = 0, duration = 0;
        Vec2 from, to;
    } drag;
    // Releases that wait one frame after their press (touch up, key up).
    std::vector<std::function<void()>> nextFrame;

    void fail(const Cmd& c, const std::string& what) {
        ++failures;
        logError("script ", label, ":", c.line, ": ", c.text, ": ", what);
    }

    bool check(const Cmd& c, std::string& err) const {
        auto& w = c.w;
        auto num = [&](std::size_t i) {
            double d;
            return i < w.size() && toNumber(w[i], d);
        };
        const std::string& k = w[0];
        if (k == "touch") {
            if (w.size() != 5 || (w[1] != "down" && w[1] != "move" && w[1] != "up") || !num(2) || !num(3) || !num(4))
                return err = "expected: touch down|move|up ID X Y", false;
        } else if (k == "drag") {
            if (w.size() != 9 || !num(1) || !num(2) || !num(3) || w[4] != "->" || !num(5) || !num(6) ||
                w[7] != "over" || !num(8))
                return err = "expected: drag ID X0 Y0 -> X1 Y1 over SECONDS", false;
        } else if (k == "key") {
            if (w.size() != 3 || (w[1] != "down" && w[1] != "up" && w[1] != "press"))
                return err = "expected: key down|up|press NAME", false;
            if (keyFromName(w[2]) == Key::None) return err = "unknown key name \"" + w[2] + "\"", false;
        } else if (k == "press") {
            if (w.size() != 2) return err = "expected: press NAME", false;
        } else if (k == "call") {
            if (w.size() != 3 && w.size() != 4) return err = "expected: call NAME METHOD [ARG]", false;
        } else if (k == "load") {
            if (w.size() != 2) return err = "expected: load SCENE", false;
        } else if (k == "reachability") {
            if (w.size() != 2 || (w[1] != "on" && w[1] != "off" && w[1] != "device"))
                return err = "expected: reachability on|off|device", false;
        } else if (k == "expect") {
            if (w.size() < 2) return err = "expected: expect active|exists|text|fill|position|log|scene ...", false;
            const std::string& what = w[1];
            if (what == "active" || what == "exists") {
                if (w.size() != 4 || (w[3] != "true" && w[3] != "false"))
                    return err = "expected: expect " + what + " NAME true|false", false;
            } else if (what == "text") {
                if (w.size() != 4) return err = "expected: expect text NAME \"TEXT\"", false;
            } else if (what == "fill") {
                if ((w.size() != 4 && w.size() != 5) || !num(3) || (w.size() == 5 && !num(4)))
                    return err = "expected: expect fill NAME VALUE [TOLERANCE]", false;
            } else if (what == "position") {
                if ((w.size() != 6 && w.size() != 7) || !num(3) || !num(4) || !num(5) || (w.size() == 7 && !num(6)))
                    return err = "expected: expect position NAME X Y Z [TOLERANCE]", false;
            } else if (what == "log" || what == "scene") {
                if (w.size() != 3) return err = "expected: expect " + what + " \"TEXT\"", false;
            } else {
                return err = "unknown check \"" + what + "\" (active, exists, text, fill, position, log, scene)", false;
            }
        } else if (k == "screenshot" || k == "log") {
            if (w.size() != 2) return err = "expected: " + k + " \"TEXT\"", false;
        } else if (k == "quit") {
            if (w.size() != 1) return err = "quit takes nothing", false;
        } else {
            return err = "unknown command \"" + k + "\"", false;
        }
        return true;
    }

    GameObject* object(World& world, const Cmd& c, const std::string& name) {
        // Pages often share button names: an active object of the name wins.
        GameObject* o = world.find(name);
        if (!o) o = world.findIncludingInactive(name);
        if (!o) fail(c, "no object named \"" + name + "\"");
        return o;
    }

    static double d(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

    static void touch(const std::string& phase, int id, Vec2 p) {
        if (phase == "down")
            Input::injectTouchDown(id, p);
        else if (phase == "move")
            Input::injectTouchMove(id, p);
        else
            Input::injectTouchUp(id, p);
    }
    bool needInput(const Cmd& c) {
        if (Input::system()) return true;
        fail(c, "no input system is installed");
        return false;
    }

    void run(World& world, const Cmd& c, double clock) {
        auto& w = c.w;
        const std::string& k = w[0];
        if (k == "touch") {
            if (!needInput(c)) return;
            touch(w[1], int(d(w[2])), Vec2{float(d(w[3])), float(d(w[4]))});
        } else if (k == "drag") {
            if (!needInput(c)) return;
            drag = {true,
                    int(d(w[1])),
                    clock,
                    std::max(0.0, d(w[8])),
                    Vec2{float(d(w[2])), float(d(w[3]))},
                    Vec2{float(d(w[5])), float(d(w[6]))}};
            Input::injectTouchDown(drag.id, drag.from);
        } else if (k == "key") {
            if (!needInput(c)) return;
            Key key = keyFromName(w[2]);
            if (w[1] == "down")
                Input::injectKeyDown(key);
            else if (w[1] == "up")
                Input::injectKeyUp(key);
            else {
                Input::injectKeyDown(key);
                nextFrame.push_back([key] { Input::injectKeyUp(key); });
            }
        } else if (k == "press") {
            if (!needInput(c)) return;
            GameObject* o = object(world, c, w[1]);
            if (!o) return;
            Vec2 centre;
            std::string err;
            if (!uiquery::screenCentre(o, centre, err)) return fail(c, err);
            Input::injectTouchDown(0, centre);
            nextFrame.push_back([centre] { Input::injectTouchUp(0, centre); });
        } else if (k == "call") {
            GameObject* o = object(world, c, w[1]);
            if (!o) return;
            Arg arg;
            if (w.size() == 4) {
                double v;
                if (w[3] == "true" || w[3] == "false")
                    arg = Arg(w[3] == "true");
                else if (toNumber(w[3], v))
                    arg = (v == std::floor(v) && std::fabs(v) < 2e9) ? Arg(int(v)) : Arg(float(v));
                else
                    arg = Arg(w[3]);
            }
            if (o->sendMessage(w[2], arg) == 0)
                fail(c, "nothing on \"" + w[1] + "\" (or it is inactive) takes " + w[2]);
        } else if (k == "load") {
            if (!SceneLoader::loadScene(w[1])) fail(c, "the scene \"" + w[1] + "\" could not be loaded");
        } else if (k == "reachability") {
            if (w[1] == "device")
                device::setReachabilityOverride(std::nullopt);
            else
                device::setReachabilityOverride(w[1] == "on" ? device::NetworkReachability::ViaLocalAreaNetwork
                                                             : device::NetworkReachability::NotReachable);
        } else if (k == "expect") {
            expect(world, c);
        } else if (k == "screenshot") {
            if (engineConfig().headless)
                logWarning("script ", label, ":", c.line, ": no screenshot in a headless run");
            else if (!render::screenshot(w[1]))
                fail(c, "the screenshot could not be written");
        } else if (k == "log") {
            logInfo(w[1]);
        } else if (k == "quit") {
            quit = true;
        }
    }

    void expect(World& world, const Cmd& c) {
        auto& w = c.w;
        const std::string& what = w[1];
        if (what == "log") {
            for (auto& l : logLines)
                if (l.find(w[2]) != std::string::npos) return;
            return fail(c, "no log line so far contains \"" + w[2] + "\"");
        }
        if (what == "scene") {
            std::string now = SceneLoader::activeSceneName();
            if (now != w[2]) fail(c, "the active scene is \"" + now + "\"");
            return;
        }
        if (what == "exists") {
            bool want = w[3] == "true";
            bool has = world.findIncludingInactive(w[2]) != nullptr;
            if (has != want) fail(c, has ? "the object exists" : "no object of that name");
            return;
        }
        GameObject* o = object(world, c, w[2]);
        if (!o) return;
        if (what == "active") {
            bool want = w[3] == "true";
            if (o->activeInHierarchy() != want)
                fail(c, std::string("it is ") + (o->activeInHierarchy() ? "active" : "inactive") +
                            (o->activeSelf() && !o->activeInHierarchy() ? " (a parent is switched off)" : ""));
        } else if (what == "position") {
            Vec3 p = o->transform().position();
            double tol = w.size() == 7 ? d(w[6]) : 0.01;
            if (std::fabs(p.x - d(w[3])) > tol || std::fabs(p.y - d(w[4])) > tol || std::fabs(p.z - d(w[5])) > tol)
                fail(c, cat("saw (", p.x, ", ", p.y, ", ", p.z, ")"));
        } else if (what == "text") {
            std::string seen, err;
            if (!uiquery::text(o, seen, err)) return fail(c, err);
            if (seen != w[3]) fail(c, "saw \"" + seen + "\"");
        } else if (what == "fill") {
            float seen = 0;
            std::string err;
            if (!uiquery::fill(o, seen, err)) return fail(c, err);
            double tol = w.size() == 5 ? d(w[4]) : 0.01;
            if (std::fabs(seen - d(w[3])) > tol) fail(c, cat("saw ", seen));
        }
    }
};

Script::Script() : m(std::make_unique<Impl>()) {
    m->listener = addLogListener([impl = m.get()](LogLevel, std::string_view text) {
        // A long soak run keeps the most recent lines only.
        if (impl->logLines.size() >= 200000)
            impl->logLines.erase(impl->logLines.begin(), impl->logLines.begin() + 100000);
        impl->logLines.emplace_back(text);
    });
}

Script::~Script() { removeLogListener(m->listener); }

bool Script::load(const std::string& path) {
    std::ifstream f(path);
    if (!f) {
        logError("script ", path, ": cannot open the file");
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return loadText(ss.str(), path);
}

bool Script::loadText(const std::string& text, const std::string& label) {
    m->label = label;
    m->cmds.clear();
    std::istringstream in(text);
    std::string line;
    int n = 0;
    double cursor = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++n;
        std::vector<std::string> w;
        std::string err;
        auto bad = [&](const std::string& e) {
            logError("script ", label, ":", n, ": ", e, " (in \"", line, "\")");
            ok = false;
        };
        if (!tokenize(line, w, err)) {
            bad(err);
            continue;
        }
        if (w.empty()) continue;
        double v = 0;
        if (w[0] == "at") {
            if (w.size() < 3 || !toNumber(w[1], v) || v < 0) {
                bad("expected: at SECONDS COMMAND");
                continue;
            }
            if (v < cursor) {
                bad(cat("time ", v, " lies before the previous command (", cursor, ")"));
                continue;
            }
            cursor = v;
            w.erase(w.begin(), w.begin() + 2);
        } else if (w[0] == "wait") {
            if (w.size() != 2 || !toNumber(w[1], v) || v < 0) {
                bad("expected: wait SECONDS");
                continue;
            }
            cursor += v;
            continue;
        }
        Cmd c{n, cursor, w, line};
        if (!m->check(c, err)) {
            bad(err);
            continue;
        }
        if (w[0] == "drag") cursor += std::max(0.0, Impl::d(w[8]));
        m->cmds.push_back(std::move(c));
    }
    return ok;
}

void Script::beforeFrame(World& world, double clock) {
    auto releases = std::move(m->nextFrame);
    m->nextFrame.clear();
    for (auto& f : releases) f();
    if (m->drag.active) {
        auto& g = m->drag;
        double t = g.duration > 0 ? (clock - g.start) / g.duration : 1;
        if (t >= 1 - 1e-9) {
            Input::injectTouchMove(g.id, g.to);
            m->nextFrame.push_back([id = g.id, to = g.to] { Input::injectTouchUp(id, to); });
            g.active = false;
        } else {
            float u = float(std::max(0.0, t));
            Input::injectTouchMove(g.id, g.from + (g.to - g.from) * u);
        }
    }
    // A little slack for the rounding of summed frame times: "at 1.0" runs on frame 60.
    while (!m->quit && !m->drag.active && m->next < m->cmds.size() && m->cmds[m->next].due <= clock + 1e-6) {
        const Cmd& c = m->cmds[m->next++];
        m->run(world, c, clock);
    }
}

bool Script::finished() const {
    return m->quit || (m->next >= m->cmds.size() && !m->drag.active && m->nextFrame.empty());
}
bool Script::quitRequested() const { return m->quit; }
int Script::failures() const { return m->failures; }

}  // namespace rl::app
