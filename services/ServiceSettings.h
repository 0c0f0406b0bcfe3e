#pragma once
// The service layer's settings. Each is a preference, so a player or a tester
// sets it once; the launcher writes the preference from its command line
// (--config-host URL, --event-url URL, --adverts on|off, --privacy-url URL,
// --terms-url URL). Empty addresses keep the game fully offline on its built-in
// defaults.
#include <string>

namespace services {

/// Preference keys.
inline constexpr const char* kConfigHostKey = "ConfigHost";        ///< base address of the configuration documents
inline constexpr const char* kEventEndpointKey = "EventEndpoint";  ///< address of the event-report page
inline constexpr const char* kAdvertsOffKey = "AdvertsOff";        ///< 1 = no advert of any kind
inline constexpr const char* kPrivacyPolicyUrlKey = "PrivacyPolicyUrl";    ///< the maker's privacy policy
inline constexpr const char* kTermsOfServiceUrlKey = "TermsOfServiceUrl";  ///< the maker's terms of service

/// The configuration host's folder, ending in '/', or empty (offline).
std::string configHost();
/// The event-report address, or empty (no reports are sent).
std::string eventEndpoint();
/// True when every advert is switched off.
bool advertsOff();

/// The maker's privacy-policy and terms-of-service pages: the setting when it is
/// an http or https address, else (with one error line for a bad one) the
/// published address built into the game.
std::string privacyPolicyUrl();
std::string termsOfServiceUrl();
/// True for an "http://" or "https://" address with something after the scheme.
bool isWebAddress(const std::string& url);

}  // namespace services
