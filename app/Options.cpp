/*
 * Turns the command line into an Options value. parseOptions() walks argv once from left to right;
 * a name it knows sets a field, a repeated option keeps the last value, and the first mistake
 * stops the walk with a message in err and the fields set so far left as they are. Fields not
 * named keep what the caller passed in. Rules between options are tested after the walk. usage()
 * returns the help text, which nothing ties to the parser: a new option needs both.
 */
#include "app/Options.h"

#include <string_view>

namespace rl::app {

const char* usage() {
    return "usage: ridgeline [options]\n"
           "  --headless          no window and no audio device; frames advance 1/60 s each\n"
           "  --fixed-step        with a window too, frames advance 1/60 s each (repeatable scripts)\n"
           "  --frames N          stop after N frames\n"
           "  --screenshot FILE   write the last frame as PNG\n"
           "  --script FILE       run timed touches, keys and checks (see app/Script.h)\n"
           "  --data-dir DIR      keep preferences and the log in DIR\n"
           "  --seed N            random seed (0 = from the clock)\n"
           "  --window WxH        window size in pixels (default 1280x720)\n"
           "  --scene NAME        start at this scene instead of build index 0\n"
           "  --dev-keys          developer keyboard shortcuts\n"
           "  --stats             print frame time, draw calls per pass and triangles\n"
           "  --config-host URL   fetch the remote configuration from this folder (\"\" = offline);\n"
           "                      kept as a preference for later runs\n"
           "  --event-url URL     send one-time event reports here (\"\" = none); kept likewise\n"
           "  --adverts on|off    show adverts or none at all; kept likewise\n"
           "  --privacy-url URL   the privacy policy the settings and welcome pages open (\"\" = built-in);\n"
           "                      kept likewise\n"
           "  --terms-url URL     the terms of service they open (\"\" = built-in); kept likewise\n"
           "  --quality TIER      low, medium or high (default: measured at first launch, then kept)\n"
           "  --dynamic-scale     the 3-D resolution follows the frame budget (60 fps)\n"
           "  --render-scale S    draw the 3-D picture at S (0.5..1) of the window, upscaled\n"
           "  --measure-quality   measure this machine again and keep the tier it picks\n"
           "  --record FILE       write a replay of this run (seed, input, a state hash every second)\n"
           "  --replay FILE       play a replay back and report the first second that differs\n";
}

namespace {
// Digits only: no sign, no spaces, at most 18 of them (so the value always fits).
bool toLong(std::string_view s, long long& out) {
    // Eighteen nines stay below the limit of a 64-bit long long, about 9.2e18, so the sum below
    // cannot overflow. An empty text is refused here too, which makes "x720" a bad window size.
    if (s.empty() || s.size() > 18) return false;
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}
}  // namespace

bool parseOptions(int argc, char** argv, Options& o, std::string& err) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument and moves i onto it, so the loop's own step goes to the option
        // after. A leading dash is not treated specially: "--frames --stats" hands "--stats" to
        // --frames, whose number test then refuses it.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                err = std::string(a) + " needs a value";
                return false;
            }
            v = argv[++i];
            if (v.empty()) {
                err = std::string(a) + " needs a value, got \"\"";
                return false;
            }
            return true;
        };
        std::string_view v;
        long long n = 0;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--dev-keys")
            o.devKeys = true;
        else if (a == "--stats")
            o.stats = true;
        else if (a == "--fixed-step")
            o.fixedStep = true;
        else if (a == "--dynamic-scale")
            o.dynamicScale = true;
        else if (a == "--measure-quality")
            o.remeasure = true;
        else if (a == "--quality") {
            if (!value(v)) return false;
            // applyRenderQuality() ignores the result of parsing this name, so it has to be
            // checked here.
            if (v != "low" && v != "medium" && v != "high") {
                err = "--quality takes low, medium or high, got \"" + std::string(v) + "\"";
                return false;
            }
            o.quality = std::string(v);
        } else if (a == "--render-scale") {
            if (!value(v)) return false;
            // strtod needs text that ends in a zero byte, which a string_view does not promise,
            // hence the copy. The end pointer must reach that byte, so "0.75x" is refused, and the
            // negated range test also refuses NaN, which fails both comparisons.
            std::string tmp(v);
            char* end = nullptr;
            const double s = std::strtod(tmp.c_str(), &end);
            if (tmp.empty() || !end || *end != 0 || !(s >= 0.5 && s <= 1.0)) {
                err = "--render-scale takes a number from 0.5 to 1, got \"" + tmp + "\"";
                return false;
            }
            o.renderScale = float(s);
        } else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--frames") {
            if (!value(v)) return false;
            // toLong() takes no sign, so the default of -1, run until quit, cannot be typed. 0 is
            // allowed and ends the loop in Engine::run() before its first frame.
            if (!toLong(v, n) || n < 0) {
                err = "--frames takes a whole number >= 0, got \"" + std::string(v) + "\"";
                return false;
            }
            o.frames = long(n);
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!toLong(v, n) || n < 0) {
                err = "--seed takes a whole number >= 0, got \"" + std::string(v) + "\"";
                return false;
            }
            o.seed = std::uint64_t(n);
        } else if (a == "--window") {
            if (!value(v)) return false;
            // "1280x720" splits at index 4 into 1280 and 720; a second x lands in the height and
            // fails as a non-digit. The npos test must stay first, since the later tests use x as
            // a position. ReplayData::parse() has the same 64..16384 limits, so a size accepted
            // here can be read back from a recording.
            auto x = v.find('x');
            long long w = 0, h = 0;
            if (x == std::string_view::npos || !toLong(v.substr(0, x), w) || !toLong(v.substr(x + 1), h) || w < 64 ||
                h < 64 || w > 16384 || h > 16384) {
                err = "--window takes WxH (64..16384), got \"" + std::string(v) + "\"";
                return false;
            }
            o.width = int(w);
            o.height = int(h);
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            o.screenshot = v;
        } else if (a == "--script") {
            if (!value(v)) return false;
            o.script = v;
        } else if (a == "--data-dir") {
            if (!value(v)) return false;
            o.dataDir = v;
        } else if (a == "--config-host" || a == "--event-url" || a == "--privacy-url" || a == "--terms-url") {
            // The scheme test is case-sensitive. The conditional below it yields a reference to
            // one of four fields, so a single assignment serves them all.
            if (!value(v)) return false;
            if (!v.empty() && v.substr(0, 7) != "http://" && v.substr(0, 8) != "https://") {
                err = std::string(a) + " takes an http:// or https:// address, got \"" + std::string(v) + "\"";
                return false;
            }
            (a == "--config-host"   ? o.configHost
             : a == "--event-url"   ? o.eventUrl
             : a == "--privacy-url" ? o.privacyUrl
                                    : o.termsUrl) = std::string(v);
        } else if (a == "--adverts") {
            if (!value(v)) return false;
            if (v != "on" && v != "off") {
                err = "--adverts takes on or off, got \"" + std::string(v) + "\"";
                return false;
            }
            // Assigning makes the optional hold a value even for off, so Engine::start() can tell
            // off from not given and leave the stored setting alone in the second case.
            o.adverts = v == "on";
        } else if (a == "--record" || a == "--replay") {
            if (!value(v)) return false;
            (a == "--record" ? o.record : o.replay) = std::string(v);
        } else if (a == "--scene") {
            if (!value(v)) return false;
            o.scene = v;
        } else {
            err = "unknown option \"" + std::string(a) + "\"";
            return false;
        }
    }
    // These tests wait for the end of the walk so that the order of the options makes no
    // difference.
    if (!o.record.empty() && !o.replay.empty()) {
        err = "--record and --replay go one at a time";
        return false;
    }
    if (!o.replay.empty() && !o.script.empty()) {
        err = "--replay plays recorded input; it takes no --script";
        return false;
    }
    return true;
}

}  // namespace rl::app
