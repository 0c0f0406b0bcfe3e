#pragma once
// An HTTP server on an ephemeral loopback port, run in its own thread for a test.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace rltest {

class LocalServer {
public:
    httplib::Server server;

    /// Call after adding the routes.
    void start() {
        // One request per connection: an idle kept-alive connection would hold the
        // server's shutdown for its whole keep-alive timeout.
        server.set_keep_alive_max_count(1);
        m_port = server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        server.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int port() const { return m_port; }

private:
    int m_port = 0;
    std::thread m_thread;
};

}  // namespace rltest
