#include "services/ServiceSettings.h"

#include "platform/store/Prefs.h"

namespace services {

std::string configHost() {
    std::string host = rl::prefs::getString(kConfigHostKey);
    if (!host.empty() && host.back() != '/') host += '/';
    return host;
}

std::string eventEndpoint() { return rl::prefs::getString(kEventEndpointKey); }

bool advertsOff() { return rl::prefs::getInt(kAdvertsOffKey) == 1; }

}  // namespace services
