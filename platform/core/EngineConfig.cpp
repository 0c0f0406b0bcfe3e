/*
 * Holds one process-wide config, built with its defaults on first use and replaced whole.
 */
#include "platform/core/EngineConfig.h"

namespace rl {

namespace {
EngineConfig& configSlot() {
    static EngineConfig c;
    return c;
}
}  // namespace

const EngineConfig& engineConfig() { return configSlot(); }
void setEngineConfig(const EngineConfig& c) { configSlot() = c; }

}  // namespace rl
