/*
 * Runs web requests against a small HTTP server in the same process and checks what each one
 * reports: text, status, error, decoded pixels. One server with fixed routes serves the whole
 * suite, and some routes misbehave on purpose by stalling, sending too much or damaging a picture.
 * A request advances only while something pumps it, either net::update() in the helper loop or, in
 * the routine test, the system installed in a ticking world.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <thread>

#include "LocalServer.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/net/Net.h"

using namespace rl;
using namespace std::chrono_literals;

namespace {

// Makes a w x h RGBA picture in memory. Red is the pixel's index times 7, so pixel 1 has red 7 and
// a test can tell pixels apart; green, blue and alpha are constant. Red wraps past 255 from pixel
// 37 on.
std::string makePng(int w, int h) {
    std::vector<unsigned char> px(std::size_t(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        px[i * 4 + 0] = static_cast<unsigned char>(i * 7);
        px[i * 4 + 1] = 200;
        px[i * 4 + 2] = 10;
        px[i * 4 + 3] = 255;
    }
    std::string out;
    // The writer takes a plain function pointer, so the lambda captures nothing and gets the
    // output string through the context argument. The last argument is the row length in bytes.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, w, h, 4, px.data(), w * 4);
    return out;
}

/// Pumps the transfers until the request is done or about 5 s have passed.
// Pumps until the request ends; the 30 s of real time only guard against a hang (a
// loaded machine running the sanitizer build can take seconds for a batch of pictures).
bool pumpUntilDone(const net::Request& r) {
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!r->done() && std::chrono::steady_clock::now() < until) {
        net::update();
        // Yields between pumps so that the server's threads get to run and the loop does not spin.
        std::this_thread::sleep_for(5ms);
    }
    return r->done();
}

// Server and picture are static because they are set up once for the suite. What a test could
// leave behind, the address limit and open transfers, is reset around each test.
struct WebRequests : ::testing::Test {
    static void SetUpTestSuite() {
        // The picture must exist before the server starts, since its handlers read it from other
        // threads.
        png = new std::string(makePng(3, 2));
        auto& s = srv.server;
        s.Get("/text",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("hello world", "text/plain"); });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        // 64 KiB, far over the 1024-byte cap that the size test sets.
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(64 * 1024, 'x'), "text/plain");
        });
        s.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(1500ms);  // longer than the test's total timeout
            res.set_content("late", "text/plain");
        });
        s.Get("/slow", [](const httplib::Request& req, httplib::Response& res) {
            std::this_thread::sleep_for(200ms);
            res.set_content("slow " + req.get_param_value("n"), "text/plain");
        });
        // Writes each decoded parameter as key=value; so a test can compare what the server
        // understood with what was sent.
        s.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            std::string out;
            for (auto& [k, v] : req.params) out += k + "=" + v + ";";
            res.set_content(out, "text/plain");
        });
        s.Get("/pic.png", [](const httplib::Request&, httplib::Response& res) { res.set_content(*png, "image/png"); });
        s.Get("/corrupt.png", [](const httplib::Request&, httplib::Response& res) {
            // The first 40 bytes hold the 8-byte signature and the whole 25-byte header chunk, so
            // the answer passes for a PNG until the data after them is read.
            std::string bad = png->substr(0, 40) + std::string(100, '\x5a');
            res.set_content(bad, "image/png");
        });
        s.Get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
            std::string p = *png;
            // The header claims 8000 x 8000 pixels (256 MB decoded); the decoder must not try.
            const unsigned char dims[8] = {0, 0, 0x1f, 0x40, 0, 0, 0x1f, 0x40};
            // Width and height sit at offset 16, after the signature (8), the chunk length (4) and
            // the chunk type (4). They are big-endian: 0x1f40 is 8000.
            p.replace(16, 8, reinterpret_cast<const char*>(dims), 8);
            res.set_content(p, "image/png");
        });
        s.Get("/mutated.png", [](const httplib::Request& req, httplib::Response& res) {
            // A few bytes of a good picture changed, chosen by the seed.
            std::string p = *png;
            unsigned seed = unsigned(std::stoul(req.get_param_value("seed")));
            for (int k = 0; k < 4; ++k) {
                // Unsigned arithmetic wraps, so a seed gives the same damage each time and a
                // failing one can be run again. Seed 1 first becomes 1103527590, or 0x41C67EA6:
                // the top byte 0x41 is written, and the bits above the lowest eight choose where.
                seed = seed * 1103515245u + 12345u;
                p[(seed >> 8) % p.size()] = char(seed >> 24);
            }
            res.set_content(p, "image/png");
        });
        s.Get("/notapicture", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>oops</html>", "text/html");
        });
        s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
        s.Get("/redirect-file",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        // Comes last because the routes have to be in place before the server starts to listen.
        srv.start();
    }
    static void TearDownTestSuite() {
        delete png;
        png = nullptr;
    }
    void SetUp() override { net::setLoopbackOnly(true); }
    // Ends whatever a test left running, so it cannot show up in the next test's activeRequests().
    void TearDown() override { net::cancelAll(); }

    static rltest::LocalServer srv;
    static std::string* png;
};
rltest::LocalServer WebRequests::srv;
std::string* WebRequests::png = nullptr;

TEST_F(WebRequests, TextArrivesWithStatus200) {
    auto r = net::get(srv.url("/text"));
    // Nothing has been pumped yet, so the request cannot have ended.
    EXPECT_FALSE(r->done());
    ASSERT_TRUE(pumpUntilDone(r));
    EXPECT_TRUE(r->ok()) << r->error();
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->text(), "hello world");
    EXPECT_EQ(r->bytes().size(), 11u);
}

TEST_F(WebRequests, NotFoundIsAFailureWithItsStatus) {
    LogCapture log;
    auto r = net::get(srv.url("/missing"));
    ASSERT_TRUE(pumpUntilDone(r));
    // An answer did arrive, with a body, but a 404 still counts as a failure. The status stays
    // readable, and one warning names the path.
    EXPECT_FALSE(r->ok());
    EXPECT_EQ(r->status(), 404);
    EXPECT_NE(r->error().find("404"), std::string::npos);
    EXPECT_EQ(log.count(LogLevel::Warning, "/missing"), 1);
}

TEST_F(WebRequests, AnswerOverTheSizeCapFails) {
    net::RequestOptions o;
    o.maxBytes = 1024;
    auto r = net::get(srv.url("/big"), o);
    ASSERT_TRUE(pumpUntilDone(r));
    EXPECT_FALSE(r->ok());
    EXPECT_NE(r->error().find("larger than 1024"), std::string::npos) << r->error();
    // Whatever part of the body was kept must not go over the cap either.
    EXPECT_LE(r->text().size(), 1024u);
}

TEST_F(WebRequests, StalledServerTimesOut) {
    net::RequestOptions o;
    // The route answers after 1500 ms, so the 200 ms limit runs out first.
    o.totalTimeoutMs = 200;
    auto r = net::get(srv.url("/stall"), o);
    ASSERT_TRUE(pumpUntilDone(r));
    EXPECT_FALSE(r->ok());
    EXPECT_NE(r->error().find("timed out"), std::string::npos) << r->error();
}

TEST_F(WebRequests, TwoRequestsRunSideBySide) {
    auto a = net::get(srv.url("/slow?n=1"));
    auto b = net::get(srv.url("/slow?n=2"));
    EXPECT_EQ(net::activeRequests(), 2u);
    // Served in parallel, both are done by the time the slower one alone would be.
    ASSERT_TRUE(pumpUntilDone(b));
    ASSERT_TRUE(pumpUntilDone(a));
    EXPECT_EQ(a->text(), "slow 1");
    EXPECT_EQ(b->text(), "slow 2");
    EXPECT_EQ(net::activeRequests(), 0u);
}

TEST_F(WebRequests, RedirectsFollowHttpOnly) {
    auto ok = net::get(srv.url("/redirect"));
    auto bad = net::get(srv.url("/redirect-file"));
    ASSERT_TRUE(pumpUntilDone(ok));
    ASSERT_TRUE(pumpUntilDone(bad));
    EXPECT_EQ(ok->text(), "hello world");
    EXPECT_FALSE(bad->ok());
    // A Unix passwd file normally has a line that starts with this text; finding it would mean the
    // file redirect was followed.
    EXPECT_EQ(bad->text().find("root:"), std::string::npos);
}

TEST_F(WebRequests, OtherSchemesAndBadAddressesFailAtOnce) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "javascript:alert(1)", "", "no scheme at all",
                            "http://127.0.0.1/a b", "gopher://127.0.0.1/"}) {
        auto r = net::get(url);
        // No pump comes before this check: a refused address gives a request that has already
        // ended, with an error set, and that never counts as active.
        EXPECT_TRUE(r->done()) << url;
        EXPECT_FALSE(r->ok()) << url;
        EXPECT_FALSE(r->error().empty()) << url;
    }
    EXPECT_EQ(net::activeRequests(), 0u);
}

TEST_F(WebRequests, LoopbackOnlyRefusesOtherHosts) {
    // 0.0.0.0 would reach this machine too, but it is not a loopback address.
    auto r = net::get("http://0.0.0.0:" + std::to_string(srv.port()) + "/text");
    ASSERT_TRUE(pumpUntilDone(r));
    EXPECT_FALSE(r->ok());
    EXPECT_NE(r->error().find("loopback"), std::string::npos) << r->error();
}

TEST_F(WebRequests, PictureDecodesToRgba) {
    auto r = net::getPicture(srv.url("/pic.png"));
    ASSERT_TRUE(pumpUntilDone(r));
    ASSERT_TRUE(r->ok()) << r->error();
    EXPECT_EQ(r->width(), 3);
    EXPECT_EQ(r->height(), 2);
    // 3 x 2 pixels with 4 bytes each, 24 in all.
    ASSERT_EQ(r->pixels().size(), 3u * 2 * 4);
    EXPECT_EQ(r->pixels()[4 * 1 + 0], 7);  // second pixel's red
    EXPECT_EQ(r->pixels()[1], 200);
}

TEST_F(WebRequests, BadPicturesFailCleanly) {
    // The error text shows which step gave up: the HTTP status comes before any decoding, a wrong
    // file type is named as such, and an oversized picture is refused with its claimed size.
    struct Case {
        const char* path;
        const char* error;
    } cases[] = {
        {"/corrupt.png", "picture"}, {"/huge.png", "8000x8000"}, {"/notapicture", "not a PNG"}, {"/missing", "404"}};
    for (const Case& c : cases) {
        auto r = net::getPicture(srv.url(c.path));
        ASSERT_TRUE(pumpUntilDone(r)) << c.path;
        EXPECT_FALSE(r->ok()) << c.path;
        EXPECT_NE(r->error().find(c.error), std::string::npos) << c.path << ": " << r->error();
        EXPECT_TRUE(r->pixels().empty()) << c.path;
        // A failed picture gives no texture, so callers have to check for null.
        EXPECT_EQ(r->toTexture(), nullptr);
    }
}

TEST_F(WebRequests, DamagedPicturesNeverCrashTheDecoder) {
    // All 60 requests are started before the first wait, so this also runs many transfers at once.
    std::vector<net::Request> rs;
    for (int seed = 1; seed <= 60; ++seed)
        rs.push_back(net::getPicture(srv.url("/mutated.png?seed=" + std::to_string(seed))));
    for (auto& r : rs) {
        ASSERT_TRUE(pumpUntilDone(r));
        // Either a whole picture of the right size or a clean failure.
        if (r->ok())
            EXPECT_EQ(r->pixels().size(), std::size_t(r->width()) * r->height() * 4);
        else
            EXPECT_TRUE(r->pixels().empty());
    }
}

TEST_F(WebRequests, CancelledRequestReadsAsFailed) {
    auto r = net::get(srv.url("/slow?n=3"));
    r->cancel();
    // Cancelling takes effect inside the call: the request is done and off the active count
    // without another pump.
    EXPECT_TRUE(r->done());
    EXPECT_EQ(r->error(), "cancelled");
    EXPECT_EQ(net::activeRequests(), 0u);
}

class Fetcher : public Component {
    RL_CLASS(Fetcher, Component)
public:
    static void bind(ClassBuilder<Fetcher>&) {}
    std::string got;
    bool finished = false;
    // The address is taken by value because the coroutine outlives the call that starts it; a
    // reference to the caller's temporary string would dangle after the first wait.
    Routine fetch(std::string url) {
        auto r = net::get(url);
        co_await net::waitFor(r);
        got = r->text();
        // Set after the text is stored, so a loop that watches this flag finds the result
        // complete.
        finished = true;
    }
};

TEST_F(WebRequests, RoutineWaitsForTheRequestThroughTheSystem) {
    // The class is registered before an object adds it as a component.
    registerClass<Fetcher>();
    World world;
    EngineConfig cfg;
    net::install(world, cfg);
    auto* f = world.createObject("fetcher")->addComponent<Fetcher>();
    f->startRoutine(f->fetch(srv.url("/text")));
    // Only world.tick() drives the transfer here, through the installed system. The sleeps add up
    // to at least 5 s before the loop gives up.
    for (int i = 0; i < 1000 && !f->finished; ++i) {
        world.tick(0.016f);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(f->finished);
    EXPECT_EQ(f->got, "hello world");
}

// The query is joined with ? or &, or with nothing when the address already ends in ?, and goes in
// front of any # part. Values are percent-encoded byte by byte: a&gameName=X becomes
// a%26gameName%3DX and stays one value instead of adding a second gameName.
TEST_F(WebRequests, QueryValuesCannotChangeTheAddress) {
    struct Case {
        std::string base, value, expected;
    } cases[] = {
        {"http://h/e.php", "Menu", "http://h/e.php?passedValue=Menu&gameName=G"},
        {"http://h/e.php?", "3_Complete", "http://h/e.php?passedValue=3_Complete&gameName=G"},
        {"http://h/e.php?v=1", "a&gameName=X", "http://h/e.php?v=1&passedValue=a%26gameName%3DX&gameName=G"},
        {"http://h/e.php", "'x' y/#?", "http://h/e.php?passedValue=%27x%27%20y%2F%23%3F&gameName=G"},
        {"http://h/e.php#top", "\xc3\xa9", "http://h/e.php?passedValue=%C3%A9&gameName=G#top"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::withQuery(c.base, {{"passedValue", c.value}, {"gameName", "G"}}), c.expected) << c.value;

    // And the server reads back exactly what was sent.
    auto r = net::get(net::withQuery(srv.url("/echo"), {{"passedValue", "a&b=c d"}, {"gameName", "Ridge line"}}));
    ASSERT_TRUE(pumpUntilDone(r));
    EXPECT_NE(r->text().find("passedValue=a&b=c d;"), std::string::npos) << r->text();
    EXPECT_NE(r->text().find("gameName=Ridge line;"), std::string::npos) << r->text();
}

}  // namespace
