#pragma once
// HTTP GET of text and pictures. Requests run inside libcurl's multi interface and
// are advanced once a frame by the NetSystem (or by net::update() where no world
// runs); results are read on the main thread. A routine waits for one with
//   co_await rl::net::waitFor(req);
//
// Only http and https addresses are fetched; anything else fails at once with an
// error line. Headless runs reach loopback addresses only, so a test or CI run
// never talks to the outside world.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/World.h"

namespace rl {

struct EngineConfig;
class Texture;

namespace net {

struct RequestOptions {
    long connectTimeoutMs = 10000;    ///< milliseconds to establish the connection
    long totalTimeoutMs = 30000;      ///< milliseconds for the whole transfer, redirects included
    std::size_t maxBytes = 8u << 20;  ///< the body is cut off (request failed) past this many bytes
    int maxRedirects = 5;             ///< 0 = do not follow redirects
    int maxPictureSide = 4096;        ///< pictures: pixels per side at most
};

/// Defaults used by get() and getPicture() when no options are given.
RequestOptions& textDefaults();     ///< 8 MiB cap
RequestOptions& pictureDefaults();  ///< 16 MiB cap

class WebRequest {
public:
    enum class Kind { Text, Picture };

    WebRequest(std::string url, Kind kind, const RequestOptions& opts);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return m_url; }
    Kind kind() const { return m_kind; }
    /// True once the request has finished, successfully or not.
    bool done() const { return m_done; }
    /// Finished with a 2xx answer (and, for pictures, a decoded image).
    bool ok() const { return m_done && m_error.empty(); }
    /// HTTP status of the last answer; 0 when none arrived.
    int status() const { return m_status; }
    /// Empty on success; otherwise one line saying what went wrong.
    const std::string& error() const { return m_error; }
    /// The body as received (also kept on HTTP errors, for diagnostics).
    const std::string& text() const { return m_body; }
    std::vector<std::uint8_t> bytes() const { return {m_body.begin(), m_body.end()}; }
    std::size_t size() const { return m_body.size(); }

    /// Pictures: RGBA8 pixels, rows top to bottom; empty until decoded.
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// Pictures: a texture of the decoded pixels, made on first call (null when the
    /// request failed or no renderer is linked).
    std::shared_ptr<Texture> toTexture();

    /// Stops a running request; it then reads as done with the error "cancelled".
    void cancel();

    /// Internal, for the transfer code.
    struct Impl;
    Impl* impl() const { return m_impl.get(); }
    void finish(int status, std::string error);
    std::size_t appendBody(const char* data, std::size_t n);
    void completeTransfer(int curlCode);

private:
    std::string decodePicture();
    std::string m_url;
    Kind m_kind;
    RequestOptions m_opts;
    bool m_done = false;
    int m_status = 0;
    std::string m_error;
    std::string m_body;
    std::vector<std::uint8_t> m_pixels;
    int m_width = 0, m_height = 0;
    std::shared_ptr<Texture> m_texture;
    std::unique_ptr<Impl> m_impl;
};

using Request = std::shared_ptr<WebRequest>;

/// Starts an HTTP GET of a text document.
Request get(const std::string& url);
Request get(const std::string& url, const RequestOptions& opts);
/// Starts an HTTP GET of a PNG or JPEG picture, decoded when it arrives.
Request getPicture(const std::string& url);
Request getPicture(const std::string& url, const RequestOptions& opts);

/// Advances every running request (non-blocking). The NetSystem calls it each frame.
void update();
/// Requests still running.
std::size_t activeRequests();
/// Cancels every running request (they read as done and failed).
void cancelAll();

/// Only loopback addresses (127.0.0.0/8, ::1) may be contacted. On until install()
/// is called for a run with a window; headless runs keep it.
void setLoopbackOnly(bool only);
bool loopbackOnly();

/// Percent-encodes everything outside the unreserved set A-Z a-z 0-9 - . _ ~
std::string urlEncode(std::string_view s);
/// `base` followed by ?k=v&k=v (or &... when `base` already has a query), keys and
/// values percent-encoded, so outside text cannot add parameters or change the path.
std::string withQuery(std::string_view base,
                      std::initializer_list<std::pair<std::string_view, std::string_view>> params);
std::string withQuery(std::string_view base, const std::vector<std::pair<std::string, std::string>>& params);

/// Awaitable for routines: resumes the first frame the request is done (at once for null).
inline WaitUntil waitFor(Request r) {
    return WaitUntil{[r = std::move(r)] { return !r || r->done(); }};
}

}  // namespace net

/// Advances the web requests at the start of every frame. Destroying it cancels
/// the requests still running, so no routine waits for ever.
class NetSystem : public System {
public:
    explicit NetSystem(bool loopbackOnly);
    ~NetSystem() override;
    void beginFrame() override;
};

namespace net {
/// Adds the NetSystem; headless configurations reach loopback addresses only.
NetSystem* install(World& world, const EngineConfig& cfg);
/// The module has no component classes; here for the launcher's uniform list.
void registerClasses();
}  // namespace net

}  // namespace rl
