/*
 * Turns the command line into an exit status: 2 for bad options or a failed start, 0 after help,
 * otherwise the engine's own result.
 */
#include <cstdio>

#include "app/Engine.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    rl::app::Options opt;
    std::string err;
    if (!rl::app::parseOptions(argc, argv, opt, err)) {
        std::fprintf(stderr, "ridgeline: %s\n%s", err.c_str(), rl::app::usage());
        return 2;
    }
    if (opt.help) {
        std::fputs(rl::app::usage(), stdout);
        return 0;
    }
    rl::app::Engine engine(opt);
    if (!engine.start()) return 2;
    return engine.run();
}
