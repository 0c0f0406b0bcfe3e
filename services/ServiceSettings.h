#pragma once
// The service layer's settings. Each is a preference, so a player or a tester
// sets it once; the launcher writes the preference from its command line
// (--config-host URL, --event-url URL, --adverts on|off). Empty addresses keep the
// game fully offline on its built-in defaults.
#include <string>

namespace services {

/// Preference keys.
inline constexpr const char* kConfigHostKey = "ConfigHost";        ///< base address of the configuration documents
inline constexpr const char* kEventEndpointKey = "EventEndpoint";  ///< address of the event-report page
inline constexpr const char* kAdvertsOffKey = "AdvertsOff";        ///< 1 = no advert of any kind

/// The configuration host's folder, ending in '/', or empty (offline).
std::string configHost();
/// The event-report address, or empty (no reports are sent).
std::string eventEndpoint();
/// True when every advert is switched off.
bool advertsOff();

}  // namespace services
