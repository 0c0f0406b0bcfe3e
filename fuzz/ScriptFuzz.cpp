// Scripted-run files: read into commands (nothing runs).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Script.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The comma expression makes the static's initialiser silence the log once, on the first
    // input, and not on each call.
    static const bool quiet = (rl::setLogQuiet(true), true);
    (void)quiet;
    rl::app::Script script;
    script.loadText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.script");
    (void)script.finished();
    return 0;
}
