/*
 * Reads the service addresses and the advert switch from preferences on every call, so a changed
 * preference counts from the next read. The two legal pages go through webSetting, which falls
 * back to a built-in address. The configuration host and event address get no such scheme check.
 */
#include "services/ServiceSettings.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

namespace services {

namespace {

// The maker's published pages, used unless the settings name others.
constexpr const char* kBuiltInPrivacyPolicyUrl = "https://ridgeline.example/privacy";
constexpr const char* kBuiltInTermsOfServiceUrl = "https://ridgeline.example/terms";

std::string webSetting(const char* key, const char* builtIn) {
    std::string url = rl::prefs::getString(key);
    // An unset address is normal and falls back silently; only a malformed one is logged.
    if (url.empty()) return builtIn;
    if (isWebAddress(url)) return url;
    rl::logError("The setting ", key, " = \"", url.substr(0, 120), "\" is not an http or https address; ", builtIn,
                 " opens instead");
    return builtIn;
}

}  // namespace

std::string configHost() {
    std::string host = rl::prefs::getString(kConfigHostKey);
    // Callers can append a document name directly. An empty host stays empty, as a lone slash
    // would no longer read as offline.
    if (!host.empty() && host.back() != '/') host += '/';
    return host;
}

std::string eventEndpoint() { return rl::prefs::getString(kEventEndpointKey); }

bool advertsOff() { return rl::prefs::getInt(kAdvertsOffKey) == 1; }

std::string privacyPolicyUrl() { return webSetting(kPrivacyPolicyUrlKey, kBuiltInPrivacyPolicyUrl); }
std::string termsOfServiceUrl() { return webSetting(kTermsOfServiceUrlKey, kBuiltInTermsOfServiceUrl); }

bool isWebAddress(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const bool https = head.rfind("https://", 0) == 0 && url.size() > 8;
    const bool http = head.rfind("http://", 0) == 0 && url.size() > 7;
    return https || http;
}

}  // namespace services
