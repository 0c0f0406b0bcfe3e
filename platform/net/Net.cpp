/*
 * Fetches text and pictures by HTTP GET through one process-wide libcurl multi handle. start()
 * checks the address, sets up an easy handle and puts the request on a shared list. Each update()
 * lets curl move data, which arrives through onBody, and passes finished transfers to
 * completeTransfer, which decodes pictures and settles the result through finish(). The list keeps
 * a running request alive, so the raw pointers curl holds to it stay valid until detach() frees
 * the handle.
 */
#include "platform/net/Net.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <stb_image.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace rl {
namespace net {

// Curl state of one request. A null easy means there is no handle left to free. The two flags are
// set inside curl callbacks, so completeTransfer can name the real cause instead of curl's general
// error.
struct WebRequest::Impl {
    CURL* easy = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
    bool overflow = false;  // the body passed the size cap
    bool blocked = false;   // a connection to a non-loopback address was refused
};

namespace {

struct Context {
    CURLM* multi = nullptr;
    std::vector<Request> active;  // kept alive while running, so fire-and-forget works
    // Until a windowed run installs the NetSystem, only this machine is reachable,
    // so tests and tools never talk to the outside world by accident.
    bool loopbackOnly = true;
    // At process exit: free the transfers before the requests go, so no request
    // reaches back into a context that is being destroyed.
    ~Context() {
        // Nulling easy also covers requests still held elsewhere: their destructors later find no
        // handle and stay away from ctx().
        for (auto& r : active)
            if (auto* impl = r->impl(); impl && impl->easy) {
                curl_multi_remove_handle(multi, impl->easy);
                curl_easy_cleanup(impl->easy);
                impl->easy = nullptr;
            }
        active.clear();
    }
};

Context& ctx() {
    static Context c;
    if (!c.multi) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        c.multi = curl_multi_init();
    }
    return c;
}

// Returning fewer bytes than curl delivered makes it abort the transfer, which is how the size cap
// in appendBody takes effect.
size_t onBody(char* data, size_t size, size_t n, void* user) {
    auto* r = static_cast<WebRequest*>(user);
    return r->impl() ? r->appendBody(data, size * n) : 0;
}

bool isLoopback(const sockaddr* sa) {
    if (sa->sa_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (sa->sa_family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
        if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) return in6->sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

// Curl calls this for each connection it opens, with the address already resolved, so host names
// and redirect targets are checked as well as literal addresses. A refusal does not fail the
// request by itself: blocked is read only if the whole transfer ends in an error.
curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* addr) {
    auto* r = static_cast<WebRequest*>(user);
    if (ctx().loopbackOnly && !isLoopback(&addr->addr)) {
        if (r->impl()) r->impl()->blocked = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(addr->family, addr->socktype, addr->protocol);
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/// Empty when the address may be fetched, else the reason it may not.
std::string checkAddress(const std::string& url) {
    if (url.empty()) return "empty address";
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "address contains spaces or control characters";
    CURLU* u = curl_url();
    std::string why;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        why = "malformed address";
    } else {
        char* scheme = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme) {
            why = "address has no scheme";
        } else {
            std::string s = lower(scheme);
            if (s != "http" && s != "https") why = "scheme '" + s + "' not allowed (http and https only)";
        }
        curl_free(scheme);
    }
    curl_url_cleanup(u);
    return why;
}

bool looksLikePicture(const std::string& b) {
    static const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (b.size() >= 8 && std::memcmp(b.data(), png, 8) == 0) return true;
    return b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xff && static_cast<unsigned char>(b[1]) == 0xd8 &&
           static_cast<unsigned char>(b[2]) == 0xff;
}

// A failure before queueing returns a request that is already done with an error, not null, so
// callers handle it like a failed transfer. Such a request is not put on the active list.
Request start(const std::string& url, WebRequest::Kind kind, const RequestOptions& opts) {
    auto r = std::make_shared<WebRequest>(url, kind, opts);
    std::string why = checkAddress(url);
    if (!why.empty()) {
        r->finish(0, why);
        return r;
    }
    Context& c = ctx();
    auto* impl = r->impl();
    CURL* e = curl_easy_init();
    if (!e) {
        r->finish(0, "could not start a transfer (out of memory?)");
        return r;
    }
    impl->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, opts.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(std::max(0, opts.maxRedirects)));
    // At least 1 ms: curl takes 0 as its own default for the connect timeout, and as no timeout at
    // all for the total.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, opts.connectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, opts.totalTimeoutMs));
    // Lets curl refuse early when the server announces a larger size; appendBody counts the bytes
    // that really arrive.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(opts.maxBytes));
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Ridgeline/1.0");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, r.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, impl->errbuf);
    curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
    // With a proxy, the socket check would see the proxy's address instead of the target's, and a
    // proxy on this machine could carry requests outside. So no host goes through one.
    if (c.loopbackOnly) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    if (curl_multi_add_handle(c.multi, e) != CURLM_OK) {
        r->finish(0, "could not queue the transfer");
        return r;
    }
    c.active.push_back(r);
    return r;
}

// Takes the handle out of the multi before freeing it, as curl requires. Further calls do nothing,
// because easy is null by then.
void detach(WebRequest* r) {
    Context& c = ctx();
    if (auto* impl = r->impl(); impl && impl->easy) {
        curl_multi_remove_handle(c.multi, impl->easy);
        curl_easy_cleanup(impl->easy);
        impl->easy = nullptr;
    }
}

}  // namespace

RequestOptions& textDefaults() {
    static RequestOptions o;
    return o;
}

RequestOptions& pictureDefaults() {
    static RequestOptions o = [] {
        RequestOptions p;
        p.maxBytes = 16u << 20;
        return p;
    }();
    return o;
}

WebRequest::WebRequest(std::string url, Kind kind, const RequestOptions& opts)
    : m_url(std::move(url)), m_kind(kind), m_opts(opts), m_impl(std::make_unique<Impl>()) {}

WebRequest::~WebRequest() {
    if (m_impl && m_impl->easy) detach(this);
}

std::size_t WebRequest::appendBody(const char* data, std::size_t n) {
    // Tested before appending, so the body stays within maxBytes: with a cap of 10 and 8 bytes
    // held, a chunk of 3 is refused whole and the 8 stay readable.
    if (m_body.size() + n > m_opts.maxBytes) {
        m_impl->overflow = true;
        return 0;  // curl stops the transfer with a write error
    }
    m_body.append(data, n);
    return n;
}

void WebRequest::finish(int status, std::string error) {
    // The first result wins: a later call can neither overwrite it nor log a second line.
    if (m_done) return;
    m_done = true;
    m_status = status;
    m_error = std::move(error);
    if (!m_error.empty()) logWarning("GET ", m_url, " failed: ", m_error);
}

void WebRequest::cancel() {
    if (m_done) return;
    detach(this);
    auto& a = ctx().active;
    finish(m_status, "cancelled");
    // Erase last: the list may hold the only reference to this request.
    auto keep = std::find_if(a.begin(), a.end(), [this](const Request& p) { return p.get() == this; });
    if (keep != a.end()) {
        // Keeps the request alive through the erase. If this is the last reference, the object
        // dies at the end of the block, after which no member is used.
        Request self = *keep;
        a.erase(keep);
    }
}

// Tests the flags before curl's own text, since the size cap and the loopback refusal surface as
// general curl errors. Without a curl error, a status outside 200..299 is the failure: with
// maxRedirects 0, a 301 ends as "HTTP status 301". The status is read first because detach() frees
// the handle.
void WebRequest::completeTransfer(int curlCode) {
    long code = 0;
    curl_easy_getinfo(m_impl->easy, CURLINFO_RESPONSE_CODE, &code);
    auto result = static_cast<CURLcode>(curlCode);
    std::string err;
    if (result != CURLE_OK) {
        if (m_impl->overflow || result == CURLE_FILESIZE_EXCEEDED)
            err = cat("answer larger than ", m_opts.maxBytes, " bytes");
        else if (m_impl->blocked)
            err = "address refused: this run reaches loopback addresses only";
        else if (result == CURLE_OPERATION_TIMEDOUT)
            err = cat("timed out: ", m_impl->errbuf[0] ? m_impl->errbuf : curl_easy_strerror(result));
        else
            err = m_impl->errbuf[0] ? std::string(m_impl->errbuf) : std::string(curl_easy_strerror(result));
    } else if (code < 200 || code >= 300) {
        err = cat("HTTP status ", code);
    }
    detach(this);
    if (err.empty() && m_kind == Kind::Picture) err = decodePicture();
    finish(int(code), std::move(err));
}

std::string WebRequest::decodePicture() {
    if (!looksLikePicture(m_body)) return "not a PNG or JPEG picture";
    if (m_body.size() > std::size_t(INT32_MAX)) return "picture too large";
    const auto* data = reinterpret_cast<const stbi_uc*>(m_body.data());
    int len = int(m_body.size());
    int w = 0, h = 0, comp = 0;
    // Reads the dimensions without decoding, so an oversized picture is turned down before its
    // pixels are allocated. At the default limit of 4096 per side, the pixels take at most 4096 x
    // 4096 x 4 = 67,108,864 bytes.
    if (!stbi_info_from_memory(data, len, &w, &h, &comp))
        return cat("picture could not be read: ", stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    if (w <= 0 || h <= 0 || w > m_opts.maxPictureSide || h > m_opts.maxPictureSide)
        return cat("picture size ", w, "x", h, " outside 1..", m_opts.maxPictureSide, " pixels per side");
    stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &comp, 4);
    if (!px) return cat("picture could not be decoded: ", stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    m_pixels.assign(px, px + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(px);
    m_width = w;
    m_height = h;
    return {};
}

std::shared_ptr<Texture> WebRequest::toTexture() {
    if (!ok() || m_pixels.empty()) return nullptr;
    if (!m_texture) m_texture = Texture::fromPixels(m_width, m_height, m_pixels.data(), true);
    return m_texture;
}

Request get(const std::string& url) { return start(url, WebRequest::Kind::Text, textDefaults()); }
Request get(const std::string& url, const RequestOptions& opts) { return start(url, WebRequest::Kind::Text, opts); }
Request getPicture(const std::string& url) { return start(url, WebRequest::Kind::Picture, pictureDefaults()); }
Request getPicture(const std::string& url, const RequestOptions& opts) {
    return start(url, WebRequest::Kind::Picture, opts);
}

void update() {
    Context& c = ctx();
    if (c.active.empty()) return;
    int running = 0;
    curl_multi_perform(c.multi, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(c.multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        WebRequest* r = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
        if (!r) continue;
        int code = int(m->data.result);
        auto it = std::find_if(c.active.begin(), c.active.end(), [r](const Request& p) { return p.get() == r; });
        if (it == c.active.end()) continue;
        // The list may hold the only reference, so this copy keeps the request alive while it
        // leaves the list and its result is set.
        Request keep = *it;
        c.active.erase(it);
        keep->completeTransfer(code);  // `m` is invalid after the handle is removed
    }
}

std::size_t activeRequests() { return ctx().active.size(); }

void cancelAll() {
    // A copy, because cancel() erases from the active list while this loop runs.
    auto list = ctx().active;
    for (auto& r : list) r->cancel();
}

void setLoopbackOnly(bool only) { ctx().loopbackOnly = only; }
bool loopbackOnly() { return ctx().loopbackOnly; }

// Works byte by byte: a space (0x20) becomes %20, and the UTF-8 pair C3 A9 becomes %C3%A9. The
// unsigned loop variable keeps the isalnum argument in its valid range.
std::string urlEncode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() * 3);
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

namespace {
// Pairs go in before any fragment, since text after # is not sent to the server. open means the
// base already ends in a separator, so the first pair adds none. With k = "v w", "/a?x=1#top"
// gives "/a?x=1&k=v%20w#top" and "/a?" gives "/a?k=v%20w". Without pairs the base comes back
// unchanged.
template <class It>
std::string buildQuery(std::string_view base, It first, It last) {
    std::string_view fragment;
    if (auto hash = base.find('#'); hash != std::string_view::npos) {
        fragment = base.substr(hash);
        base = base.substr(0, hash);
    }
    std::string out(base);
    bool hasQuery = base.find('?') != std::string_view::npos;
    bool open = hasQuery && (out.back() == '?' || out.back() == '&');
    for (It it = first; it != last; ++it) {
        if (!open) out.push_back(hasQuery ? '&' : '?');
        open = false;
        hasQuery = true;
        out += urlEncode(it->first);
        out.push_back('=');
        out += urlEncode(it->second);
    }
    out += fragment;
    return out;
}
}  // namespace

std::string withQuery(std::string_view base,
                      std::initializer_list<std::pair<std::string_view, std::string_view>> params) {
    return buildQuery(base, params.begin(), params.end());
}

std::string withQuery(std::string_view base, const std::vector<std::pair<std::string, std::string>>& params) {
    return buildQuery(base, params.begin(), params.end());
}

void registerClasses() {}

// A second call returns the existing system and ignores cfg, so the reach set by the first stays.
NetSystem* install(World& world, const EngineConfig& cfg) {
    if (auto* s = world.system<NetSystem>()) return s;
    return world.addSystem(std::make_unique<NetSystem>(cfg.headless));
}

}  // namespace net

NetSystem::NetSystem(bool loopbackOnly) { net::setLoopbackOnly(loopbackOnly); }

NetSystem::~NetSystem() { net::cancelAll(); }

void NetSystem::beginFrame() { net::update(); }

}  // namespace rl
