// The service layer in the generated start scene, run by the launcher's engine
// headless, against a configuration host and a report page served from this
// process on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stb_image_write.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "app/Engine.h"
#include "menus/Settingspage.h"
#include "menus/Upgradepage.h"
#include "platform/ads/Ads.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/HostBridge.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "services/AD_Wrapper.h"
#include "services/AdManager.h"
#include "services/AdvertContract.h"
#include "services/CoinsClaimPopHandler.h"
#include "services/Dailyrewardscript.h"
#include "services/ExitPopHandler.h"
#include "services/MenuAdPageHandler.h"
#include "services/MoreGamesHandler.h"
#include "services/RatePopHandler.h"
#include "services/ServiceSettings.h"
#include "services/Watchvideoupgradescript.h"
#include "services/WelcomePageHandler.h"
#include "services/XMLLoadHandler.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using rl::device::NetworkReachability;

namespace {

// Encodes a plain picture of the given size in memory. All four channels of each pixel are 200,
// since the tests look at size and arrival, not at content.
std::string png(int w, int h) {
    // Widening w first makes the whole product std::size_t, so a large size cannot overflow int.
    std::vector<unsigned char> px(std::size_t(w) * h * 4, 200);
    std::string out;
    // The encoder hands its output over in pieces through the callback, with the string as
    // context, so the callback has to append.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, w, h, 4, px.data(), w * 4);
    return out;
}

/// The configuration host and report page: documents by path, each with a status
/// and a delay; every request is counted and its query kept.
class Host {
public:
    // The members are filled in order by the tests: {200, body} answers at once, a third value
    // delays the answer by that many milliseconds.
    struct Doc {
        int status = 200;
        std::string body;
        int delayMs = 0;
    };
    // Starts the server on its own thread and returns once it accepts requests, so a test can
    // launch the engine straight away.
    Host() {
        // One request per connection, so no idle connection keeps a server thread waiting for
        // more.
        m_srv.set_keep_alive_max_count(1);
        // The handler runs on the server's threads while the test thread changes the documents,
        // hence the lock and the copy of the document.
        m_srv.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Doc d;
            {
                std::lock_guard<std::mutex> l(m_mu);
                // Counted before the lookup, so requests that end in 404 are counted too.
                ++m_hits[req.path];
                std::string q;
                // The parameters arrive already decoded, so the tests compare plain text. An event
                // with one value reads name=value; in the kept query.
                for (auto& [k, v] : req.params) q += k + "=" + v + ";";
                m_queries.push_back(req.path + "?" + q);
                auto it = m_docs.find(req.path);
                if (it == m_docs.end()) {
                    res.status = 404;
                    return;
                }
                d = it->second;
            }
            // The wait happens after the lock is released. A slow document would otherwise hold up
            // the other requests and the test thread's own calls.
            if (d.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(d.delayMs));
            res.status = d.status;
            res.set_content(d.body, "application/octet-stream");
        });
        // Binding comes before the thread starts, so the port is known by the time url() is used.
        m_port = m_srv.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_srv.listen_after_bind(); });
        while (!m_srv.is_running()) std::this_thread::sleep_for(1ms);
    }
    // stop() makes the listening call return. Joining first would wait for a thread that never
    // ends.
    ~Host() {
        m_srv.stop();
        m_thread.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    void set(const std::string& path, Doc d) {
        std::lock_guard<std::mutex> l(m_mu);
        m_docs[path] = std::move(d);
    }
    // Counts and queries go along with the documents, so a new test or table case starts from
    // zero.
    void clear() {
        std::lock_guard<std::mutex> l(m_mu);
        m_docs.clear();
        m_hits.clear();
        m_queries.clear();
    }
    int hits(const std::string& path) {
        std::lock_guard<std::mutex> l(m_mu);
        // Indexing adds a zero for a path nobody asked for, so unknown paths need no special case.
        return m_hits[path];
    }
    // Returns a copy taken under the lock, which the caller can walk while requests still arrive.
    std::vector<std::string> queries() {
        std::lock_guard<std::mutex> l(m_mu);
        return m_queries;
    }

private:
    httplib::Server m_srv;
    std::thread m_thread;
    int m_port = 0;
    // Guards the three containers below, which the server's threads and the test thread share.
    std::mutex m_mu;
    std::map<std::string, Doc> m_docs;
    std::map<std::string, int> m_hits;
    std::vector<std::string> m_queries;
};

// The common settings as the host would send them. RateCoins is 50 here against 100 in the start
// scene, so a test can tell whether the document was applied. Two tests cut or replace parts of
// this text by searching for it, so the order of the elements and the exact spelling of the
// Addelay pair matter to them.
const char* kCommon = R"(<GameData>
<PopUpLvls RateInLvls="3_6_10" ShareInLvls="4" Unlockupgradevideo="5"/>
<Coins RateCoins="50" ShareCoins="75"/>
<AdType RotationType="0_2_0" RotationRewardType="1"/>
<Desc RateDesc="Five stars?" ShareDesc="Tell a friend"/>
<Addelay lcaddelay="1" lfaddelay="1" prelfdelay="1" upldelay="2.5" Addelay="90" AdStartdelay="60"/>
<shareLink urlFB="https://ridgeline.example/s"/>
<AdIn pages="1_2" MenuAdInPages="1_1_1_1_1" startFrom="2" moregames="1" IsMenuAdOnlyOnce="1"/>
</GameData>)";

// Three menu adverts, of which the middle one links to this app itself and is expected to be
// dropped. Its picture address points to a port where nothing is served. Both more-games entries
// name pic1, which exercises the sharing of one fetched picture.
std::string menuAdDoc(const std::string& pic1, const std::string& pic2) {
    return R"(<games><common MgLink="https://ridgeline.example/more" exitLink="https://ridgeline.example/exit"/>
<LandScape mimg1=")" +
           pic1 + R"(" linkto1="market://details?id=com.other.one"
           mimg2="http://127.0.0.1:1/self.png" linkto2="market://details?id=com.ridgeline.sniper"
           mimg3=")" +
           pic2 + R"(" linkto3="market://details?id=com.other.two"/>
<Portrait/>
<moregames mgImgLink1=")" +
           pic1 + R"(" mgLinkto1="market://details?id=com.other.one"
           mgImgLink2=")" +
           pic1 + R"(" mgLinkto2="market://details?id=com.other.three"/>
</games>)";
}

// Runs the whole engine headless against a private data directory. A test seeds preferences, calls
// launch() and then moves game time on with the run helpers; launching again in the same directory
// acts as the next start on the same device.
struct Services : ::testing::Test {
    // One server serves the whole suite and is emptied in SetUp. Starting one per test would only
    // cost time.
    static inline Host* host = nullptr;
    static void SetUpTestSuite() {
        rl::setLogQuiet(true);
        host = new Host;
    }
    static void TearDownTestSuite() {
        delete host;
        host = nullptr;
    }
    void SetUp() override {
        host->clear();
        // The process id and the test's name go into the path, so tests running side by side do
        // not share preferences.
        dir = (fs::temp_directory_path() / ("ridgeline_test_services_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        fs::remove_all(dir);
        rl::device::setReachabilityOverride(NetworkReachability::ViaLocalAreaNetwork);
        rl::HostBridge::reset();
        // One second keeps the timeout case short: its document is held back for 1500 ms. TearDown
        // puts 15000 back because the option outlives the test.
        XMLLoadHandler::documentOptions().totalTimeoutMs = 1000;
    }
    void TearDown() override {
        // The listener holds a pointer to this fixture, so it goes before the engine's shutdown
        // can log through it.
        if (menuListener >= 0) rl::removeLogListener(menuListener);
        // The engine ends before its data directory is deleted.
        engine.reset();
        rl::device::setReachabilityOverride(std::nullopt);
        rl::device::clearQuitRequest();
        XMLLoadHandler::documentOptions().totalTimeoutMs = 15000;
        fs::remove_all(dir);
    }
    /// Preferences written before the launch (a returning player and the like).
    void seed(const std::function<void()>& write) {
        // Opens the store the engine will use and closes it again, so the values are in place when
        // the engine opens it. It belongs before launch(), not during a run.
        rl::prefs::open(dir);
        write();
        rl::prefs::close();
    }
    // Marks the welcome gift as taken, so the start goes past the welcome page. The launch that
    // follows counts itself on top: a stored count of 1 becomes 2.
    void returningPlayer(int launches = 1) {
        seed([&] {
            rl::prefs::setString("IsGotWelcomeGift", "true");
            rl::prefs::setInt("SessionCount", launches);
        });
    }
    /// A launch of the start scene, past the splash movie.
    void launch(bool online = true, const std::string& events = {}) {
        // The previous engine has to be gone before the new one starts, so that the second launch
        // finds what the first one saved.
        engine.reset();
        // Forgets the last launch's announcement, otherwise untilMenuShown() would return at once.
        menuShownAt = -1;
        // Added once per test even when it launches several times; a second listener could not be
        // removed through the single id kept here.
        if (menuListener < 0)
            menuListener = rl::addLogListener([this](rl::LogLevel, std::string_view line) {
                // The trailing space in the search text keeps out page types whose names merely
                // begin with Menu.
                if (line.find("RunActions pageType=Menu ") != std::string_view::npos) menuShownAt = rl::Time::time();
            });
        rl::app::Options o;
        o.headless = true;
        o.scene = "Start";
        // A fixed seed makes the random choices repeat from run to run.
        o.seed = 5;
        o.dataDir = dir;
        // An empty host stands for a launch without a configuration source.
        o.configHost = online ? host->url("/cfg/") : std::string();
        o.eventUrl = events;
        engine = std::make_unique<rl::app::Engine>(o);
        // A failed assertion leaves only this function; the calling test carries on after it.
        ASSERT_TRUE(engine->start());
        ASSERT_NE(m(), nullptr);
        // Long enough to get past the splash movie, which the next line confirms through
        // startedUp().
        run(2.7f);
        ASSERT_TRUE(m()->startedUp());
    }
    void run(float seconds, float dt = 1.0f / 30) {
        // The small tolerance absorbs rounding in the summed steps. For 0.1 s at 1/30 it gives 3
        // frames, where a bare comparison could add a fourth.
        for (float t = 0; t < seconds - 1e-4f; t += dt) {
            engine->world().tick(dt);
            std::this_thread::sleep_for(200us);  // lets the server thread answer
        }
    }
    /// Frames until every configuration fetch has ended (5 s of real time at most).
    void settle() {
        // Fetches take real time, so the limit is on the wall clock. Each round also moves game
        // time on by 0.1 s, so how late it is afterwards varies. Tests that need exact moments
        // count from menuShownAt instead.
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (XMLLoadHandler::Instance && XMLLoadHandler::Instance->fetching() > 0 &&
               std::chrono::steady_clock::now() < until)
            run(0.1f);
    }
    /// Frames until the menu scene's menu page has announced itself (5 s at most).
    void untilMenuShown() {
        // 150 frames of 1/30 s make 5 s of game time.
        for (int i = 0; i < 150 && menuShownAt < 0; ++i) run(1.0f / 30);
        ASSERT_GE(menuShownAt, 0) << "the menu page never announced itself";
    }
    /// Runs until `t` seconds of game time after the menu page's announcement.
    void runSinceMenu(double t) {
        while (rl::Time::time() < menuShownAt + t) engine->world().tick(1.0f / 30);
    }
    /// Runs until the game time reaches `t`.
    void runTo(double t) {
        while (rl::Time::time() < t) engine->world().tick(0.1f);
    }
    // Serves both documents and both pictures without failure or delay. The picture addresses are
    // built here because they contain the port chosen at run time.
    void serveGood() {
        host->set("/cfg/allcomman.xml", {200, kCommon});
        host->set("/cfg/Action.xml", {200, menuAdDoc(host->url("/pic/a.png"), host->url("/pic/b.png"))});
        host->set("/pic/a.png", {200, png(64, 36)});
        host->set("/pic/b.png", {200, png(64, 36)});
    }
    // Looked up on each call, since a new launch replaces the manager. A pointer kept across
    // launches would be stale.
    static AdManager* m() { return AdManager::instance.get(); }
    rl::ads::AdsSystem* adsSystem() { return engine->world().system<rl::ads::AdsSystem>(); }

    std::string dir;
    std::unique_ptr<rl::app::Engine> engine;
    // -1 means not announced yet since the launch.
    double menuShownAt = -1;  // game time of the menu page's last announcement
    // -1 means no listener has been added.
    int menuListener = -1;
};

}  // namespace

TEST_F(Services, FirstLaunchWelcomesThenTheSecondGoesStraightToTheMenuWithTheDailyReward) {
    launch(false);
    WelcomePageHandler* w = WelcomePageHandler::instance.get();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isOpen());
    EXPECT_EQ(m()->SessionCount, 1);
    EXPECT_FALSE(m()->IsMenuLoaded);

    // The cash is compared with what it was before the claim, so the test does not depend on the
    // starting amount.
    const int cash = Upgradepage::CheckCash();
    w->claimBtnClick();
    EXPECT_EQ(Upgradepage::CheckCash(), cash + m()->WelcomeGiftReward);
    EXPECT_TRUE(w->isOpen()) << "the page comes back until it is accepted";
    EXPECT_FALSE(w->ClaimBtn->interactable);
    // The second claim goes straight to the handler, past the disabled button, so the handler
    // itself has to refuse it.
    w->claimBtnClick();
    EXPECT_EQ(Upgradepage::CheckCash(), cash + m()->WelcomeGiftReward) << "once per run";
    EXPECT_FALSE(CoinsClaimPopHandler::instance->isOpen()) << "the gift pays without the coins popup";

    w->Acceptbuttonclicked();
    EXPECT_FALSE(w->isOpen());
    untilMenuShown();
    EXPECT_TRUE(m()->IsMenuLoaded) << "no configuration host: nothing to wait for";
    run(2);
    EXPECT_FALSE(Dailyrewardscript::Obj->Root->activeSelf()) << "never on the first launch";

    // The same data directory, so the welcome page stays closed because of what the first launch
    // stored.
    launch(false);
    EXPECT_FALSE(WelcomePageHandler::instance->isOpen());
    EXPECT_EQ(m()->SessionCount, 2);
    untilMenuShown();
    EXPECT_TRUE(m()->IsMenuLoaded);
    // 0.8 s and 1.2 s bracket the one-second delay, with room for whole frames of 1/30 s.
    runSinceMenu(0.8);
    EXPECT_FALSE(Dailyrewardscript::Obj->Root->activeSelf());
    runSinceMenu(1.2);
    EXPECT_TRUE(Dailyrewardscript::Obj->Root->activeSelf()) << "1 s after the menu page";
    // Announces the menu a second time before the claim. The 2 s run below is longer than the 1 s
    // delay, so a second reward would have shown up by then.
    m()->RunActions(PageType::Menu, 1, 0);
    Dailyrewardscript::Obj->ClaimRewardbuttonfunction();
    run(2);
    EXPECT_FALSE(Dailyrewardscript::Obj->Root->activeSelf()) << "once per launch";
}

TEST_F(Services, TheMakersPagesOpenFromTheirSettingsAndOnlyAsWebAddresses) {
    std::vector<std::vector<std::string>> spawned;
    // Records the command and reports success, so no browser is started.
    rl::device::setOpenURLHook([&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    });
    rl::device::setBrowserEnabled(true);
    // Written before returningPlayer(), which opens the same store again and adds to it. The terms
    // address is a setting, while the privacy address stays the built-in one.
    seed([] { rl::prefs::setString(services::kTermsOfServiceUrlKey, "https://terms.test/ridgeline"); });
    returningPlayer();
    launch(false);
    untilMenuShown();
    // The settings page of the menu asks the advert manager, which opens the
    // address as one argument of the browser, never through a shell.
    const std::string builtInPrivacy = m()->Privacypolicyurl;
    EXPECT_TRUE(services::isWebAddress(builtInPrivacy)) << builtInPrivacy;
    ASSERT_NE(Settingspage::Obj.get(), nullptr);
    Settingspage::Obj->Privacybuttonclicked();
    Settingspage::Obj->Termsandconditionclicked();
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", builtInPrivacy}));
    EXPECT_EQ(spawned[1], (std::vector<std::string>{"xdg-open", "https://terms.test/ridgeline"}));

    // A setting is kept when it is a web address with something after the scheme, and the scheme
    // may be in capitals. Anything else, the empty setting included, falls back to the built-in
    // address.
    struct Case {
        const char* setting;
        bool kept;
    } cases[] = {{"", false},
                 {"https://privacy.test/p?x=1", true},
                 {"HTTP://privacy.test/p", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"market://details?id=x", false},
                 {"https://", false}};
    for (const Case& c : cases) {
        // The address is read from the preferences at each call, so a changed setting counts
        // without a new launch.
        rl::prefs::setString(services::kPrivacyPolicyUrlKey, c.setting);
        EXPECT_EQ(services::privacyPolicyUrl(), c.kept ? std::string(c.setting) : builtInPrivacy) << c.setting;
    }
    // The hook refers to the local list above, so it is taken out before the list goes out of
    // scope.
    rl::device::setOpenURLHook({});
    rl::device::setBrowserEnabled(false);
}

// Follows the good path from end to end: both documents are read, the pictures arrive, the menu is
// released early and the menu advert takes its turns.
TEST_F(Services, OnlineLaunchReadsBothDocumentsAndHandsOverWhenTheFirstPictureArrives) {
    serveGood();
    returningPlayer();
    launch();
    settle();
    // A few more frames after the last fetch let the results take effect before they are checked.
    run(0.2f);
    XMLLoadHandler* x = XMLLoadHandler::Instance.get();
    ASSERT_TRUE(x->IsXmlDataLoaded);
    EXPECT_TRUE(x->menuAdDataLoaded());
    EXPECT_EQ(m()->RatingPopInLevels, (std::vector<int>{3, 6, 10}));
    // The upldelay attribute ends up in LsAdDelay, although the names differ.
    EXPECT_FLOAT_EQ(m()->LsAdDelay, 2.5f);
    EXPECT_EQ(m()->AdInPages, (std::vector<int>{1, 2, 0, 4, 0, 6}));
    EXPECT_EQ(m()->AdIndexAtRAdsList, 1) << "{0, 2, 0}: the rotation starts on entry 1";
    EXPECT_EQ(m()->MenuAdLinkTo,
              (std::vector<std::string>{"market://details?id=com.other.one", "market://details?id=com.other.two"}))
        << "this app's own advert is left out";
    // Three adverts were sent and two remain. Textures and links are parallel lists, so a dropped
    // advert has to leave both.
    ASSERT_EQ(m()->MenuAdTextures.size(), 2u);
    EXPECT_TRUE(m()->MenuAdTextures[0] && m()->MenuAdTextures[1]);
    EXPECT_EQ(m()->CurrentMenuAdIndex, 0);
    EXPECT_TRUE(m()->IsMenuLoaded) << "at once, not after 8 s";
    EXPECT_EQ(m()->ExitLink, "https://ridgeline.example/exit");
    EXPECT_EQ(rl::HostBridge::preloadedExitLink(), "https://ridgeline.example/exit");

    // Two more-games entries with one picture address: fetched once, used for both.
    ASSERT_EQ(m()->MgImgList.size(), 2u);
    EXPECT_TRUE(m()->MgImgList[1]);
    EXPECT_EQ(m()->MgImgList[0], m()->MgImgList[1]);
    EXPECT_EQ(host->hits("/pic/a.png"), 2) << "once as a menu advert, once for both more-games entries";
    EXPECT_TRUE(MoreGamesHandler::instance->IsCreatedMGList);

    // The menu advert on the menu page: the picture shows after menuAdDelay; closing
    // moves the rotation on; with IsMenuAdOnlyOnce it shows once per page kind.
    MenuAdPageHandler* page = MenuAdPageHandler::instance.get();
    untilMenuShown();
    EXPECT_TRUE(page->isOpen());
    EXPECT_TRUE(m()->IsMenuadloaded);
    // Settling may have used up part of the second already, so the early check runs only while it
    // still means something.
    if (rl::Time::time() < menuShownAt + 0.9) {
        EXPECT_FALSE(page->AdPanel->activeSelf()) << "the picture waits for menuAdDelay";
    }
    // Just past the one-second delay, counted from the menu's announcement.
    runSinceMenu(1.1);
    EXPECT_TRUE(page->AdPanel->activeSelf());
    // The condition is that the reward page and its claim button are not both showing, so it also
    // holds when the page has not opened at all.
    EXPECT_FALSE(Dailyrewardscript::Obj->Root->activeSelf() &&
                 Dailyrewardscript::Obj->Allclaimsbuttons[0]->activeSelf())
        << "claim buttons wait while the menu advert covers them";
    page->Close();
    // Closing is what moves the rotation on, so the next advert shown is entry 1.
    EXPECT_EQ(m()->CurrentMenuAdIndex, 1);
    EXPECT_FALSE(m()->IsMenuadloaded);
    run(6);  // past the advert contract's gap between full-screen adverts
    m()->RunActions(PageType::Menu, 1, 0);
    EXPECT_FALSE(page->isOpen()) << "once per run on the menu";
    m()->RunActions(PageType::LvlSelection, 1, 0);
    EXPECT_TRUE(page->isOpen()) << "the selection page has its own turn";
}

// Each case launches afresh against one broken document or picture. Whatever could not be read
// must keep its default, and the menu must come up in any case.
TEST_F(Services, DocumentAndPictureFailuresKeepTheDefaults) {
    struct Case {
        const char* what;
        // Answers for the common settings, the menu-advert document and the first picture, in that
        // order.
        Host::Doc common, menu, picture;
        bool loaded;          // IsXmlDataLoaded
        bool menuRead;        // the menu-advert document was read
        bool pictureArrived;  // menu advert 0
        // 50 if the Coins element was applied, 100 if the start scene's value survived.
        int rateCoins;        // after the reading
        const char* logLine;  // said on the way
    };
    const std::string pic = png(64, 36);
    // The second advert has an empty picture address, so a single picture decides the outcome.
    const std::string good = menuAdDoc(host->url("/pic/a.png"), "");
    const int def = 100;  // the start scene's RateCoins
    std::string partial = kCommon;
    // Cuts everything from Desc up to shareLink, which takes the Addelay element with it. The
    // reading stops at the gap, but Coins stands before it and has already been applied.
    partial.erase(partial.find("<Desc"), partial.find("<shareLink") - partial.find("<Desc"));
    // The slow document waits 1500 ms against a timeout of 1000. The oversized one is valid text
    // behind 300 * 1024 = 307200 blanks, so its size alone makes it fail. The large picture is a
    // proper PNG, 4000 pixels wide but only 8 high.
    const Case cases[] = {
        {"missing (404)", {404, "gone"}, {404, ""}, {404, ""}, false, false, false, def, "HTTP status 404"},
        {"malformed",
         {200, "<GameData><Coins RateCoins="},
         {200, "<games"},
         {200, pic},
         false,
         false,
         false,
         def,
         "Error loading"},
        {"partial: items before the gap apply",
         {200, partial},
         {200, good},
         {200, pic},
         false,
         true,
         true,
         50,
         "stopped at Desc"},
        {"slower than the timeout",
         {200, kCommon, 1500},
         {200, good},
         {200, pic},
         false,
         true,
         true,
         def,
         "allcomman.xml not read"},
        {"oversized document",
         {200, std::string(300 * 1024, ' ') + kCommon},
         {200, good},
         {200, pic},
         false,
         true,
         true,
         def,
         "allcomman.xml not read"},
        {"picture missing", {200, kCommon}, {200, good}, {404, ""}, true, true, false, 50, "menuAd not loaded"},
        {"picture not a picture",
         {200, kCommon},
         {200, good},
         {200, "GIF89a....."},
         true,
         true,
         false,
         50,
         "menuAd not loaded"},
        {"picture too large a side",
         {200, kCommon},
         {200, good},
         {200, png(4000, 8)},
         true,
         true,
         false,
         50,
         "menuAd not loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host->clear();
        host->set("/cfg/allcomman.xml", c.common);
        host->set("/cfg/Action.xml", c.menu);
        host->set("/pic/a.png", c.picture);
        returningPlayer();
        // Created before the launch, since the messages appear while the documents are being read.
        rl::LogCapture log;
        launch();
        settle();
        run(0.2f);
        EXPECT_TRUE(log.contains(c.logLine));
        EXPECT_EQ(XMLLoadHandler::Instance->IsXmlDataLoaded, c.loaded);
        EXPECT_EQ(XMLLoadHandler::Instance->menuAdDataLoaded(), c.menuRead);
        EXPECT_EQ(m()->RateCoins, c.rateCoins);
        // An empty list is checked first, as there is no entry 0 when the menu-advert document was
        // not read.
        const bool arrived = !m()->MenuAdTextures.empty() && m()->MenuAdTextures[0];
        EXPECT_EQ(arrived, c.pictureArrived);
        EXPECT_EQ(m()->IsMenuLoaded, c.pictureArrived) << "without the picture the menu waits 8 s";
        if (!c.pictureArrived) {
            // Half a second more than the 8 s the menu waits for a picture.
            run(8.5f);
            EXPECT_TRUE(m()->IsMenuLoaded);
        }
        // The engine is closed before its directory goes, so the next case begins with an empty
        // store.
        engine.reset();
        fs::remove_all(dir);
    }
}

// The pages reach the video and the loading overlay only through the advert
// manager's link, which hands them to the ad display service.
TEST_F(Services, ThePagesVideosAndLoadingOverlayGoThroughTheAdvertManagersLink) {
    returningPlayer();
    launch(false);
    // The link must be the manager itself seen through its base class. The cast gives the address
    // of that base part for the comparison.
    ASSERT_EQ(AdvertLink::instance, static_cast<AdvertLink*>(m()));
    run(1);  // the rewarded video fills
    int earned = 0;
    // The callback is the only way the reward is reported; the 6 s run below gives the video time
    // to finish.
    AdvertLink::instance->ShowRewarded([&] { ++earned; });
    run(6);
    EXPECT_EQ(adsSystem()->shownCount(rl::ads::Format::Rewarded), 1);
    EXPECT_EQ(earned, 1) << "the reward runs once the video was watched";
    AdvertLink::instance->ShowFakeLoading(false);
    EXPECT_TRUE(AD_Wrapper::instance->FakeLoadingShown());
}

TEST_F(Services, InterstitialPacingRotationAndTheAdvertOnScreen) {
    returningPlayer();
    launch(false);
    AdManager* a = m();
    // No configuration was read in this launch, so these are the built-in delays the times below
    // are worked out from.
    EXPECT_EQ(a->AdDelay, 90);
    EXPECT_EQ(a->AdStartdelay, 60);
    rl::LogCapture log;
    runTo(30);
    a->ShowAd();
    EXPECT_EQ(log.count("Wait for addelay or Ads Not Activated"), 1) << "30 s: too early";
    // The time of the last advert starts at minus AdDelay, so the gap alone would already be over:
    // 30 - (-90) = 120. The start delay of 60 s is what refuses this one.
    EXPECT_FLOAT_EQ(a->LastAdShownTime, -90);
    runTo(70);
    a->ShowAd();
    // The tolerance covers the 0.1 s steps of runTo.
    EXPECT_NEAR(a->LastAdShownTime, 70, 0.2) << "70 s: due, and recorded";
    run(1.0f);
    EXPECT_EQ(adsSystem()->shownCount(rl::ads::Format::Interstitial), 1) << "the trigger puts it on screen";
    run(8);
    runTo(150);
    a->ShowAd();
    // 150 - 70 = 80 s is still less than 90.
    EXPECT_NEAR(a->LastAdShownTime, 70, 0.2) << "150 s: within AdDelay of the last";
    runTo(160.5);
    a->ShowAd();
    // 160.5 - 70 = 90.5 s, just past the gap, so the advert is due and the new time recorded.
    EXPECT_NEAR(a->LastAdShownTime, 160.5, 0.2);

    // A rotation list with the index expected after the reset and after one step. In {0, 2, 0} the
    // step comes back to the single non-zero entry. {1, 2} moves from 0 to 1. A list of zeros ends
    // at 1, and an empty one stays at 0.
    struct Rot {
        std::vector<int> list;
        int afterReset, afterStep;
    } rots[] = {{{1}, 0, 0}, {{0, 2, 0}, 1, 1}, {{1, 2}, 0, 1}, {{0, 0}, 1, 1}, {{}, 0, 0}};
    for (const Rot& r : rots) {
        a->RotationAdsList = r.list;
        a->SetInitialAdIndex(true);
        EXPECT_EQ(a->AdIndexAtRAdsList, r.afterReset) << r.list.size();
        // Cleared by hand so that the lists are stepped from the same state and one does not
        // influence the next.
        a->RotationAdCheckCount = 0;
        a->setNextInterstitialAdIndex();
        EXPECT_EQ(a->AdIndexAtRAdsList, r.afterStep) << r.list.size();
    }

    // Which pages schedule a decision with {1,0,0,4,0,6}.
    a->AdInPages = {1, 0, 0, 4, 0, 6};
    // Drops a decision still pending from earlier, so isInvoking answers for the calls below
    // alone.
    a->cancelInvoke("ShowAd");
    for (PageType p : {PageType::LvlSelection, PageType::Upgrade, PageType::PreLF}) {
        a->RunActions(p, 1, 0);
        EXPECT_FALSE(a->isInvoking("ShowAd")) << int(p);
    }
    for (PageType p : {PageType::LC, PageType::LF}) {
        a->RunActions(p, 1, 0);
        EXPECT_TRUE(a->isInvoking("ShowAd")) << int(p);
        // Cancelled again so that the second page has to schedule its own.
        a->cancelInvoke("ShowAd");
    }
}

TEST_F(Services, OneTimeEventsAreReportedOncePerInstallationWithEncodedValues) {
    host->set("/event", {200, "ok"});
    returningPlayer();
    launch(false, host->url("/event"));
    // A quote, an ampersand and an equals sign. Without encoding, the ampersand would end the
    // value and x would arrive as a parameter of its own.
    m()->GameName = "Ridge'line&x=1";
    // Mission 9 is completed twice but may be reported once. All four completions together give
    // one general Complete event.
    for (int mission : {9, 9, 10, 12}) m()->RunActions(PageType::LCPage, mission, 0);
    m()->RunActions(PageType::InGame, 3, 0);
    // Leaves the requests time to reach the server thread.
    run(1.0f);
    std::vector<std::string> events;
    // The menu page's own events (reported before the name was changed) are not counted here.
    for (const std::string& q : host->queries())
        if (q.rfind("/event?", 0) == 0 && (q.find("passedValue='9_Complete';") != std::string::npos ||
                                           q.find("passedValue='Complete';") != std::string::npos ||
                                           q.find("passedValue='3_Start';") != std::string::npos))
            events.push_back(q);
    int nine = 0, complete = 0, start = 0;
    for (const std::string& e : events) {
        // The opening quote belongs to the search text, so 'Complete' is not found inside
        // '9_Complete' and the two are counted apart.
        nine += e.find("passedValue='9_Complete';") != std::string::npos;
        complete += e.find("passedValue='Complete';") != std::string::npos;
        start += e.find("passedValue='3_Start';") != std::string::npos;
        EXPECT_NE(e.find("gameName='Ridge'line&x=1';"), std::string::npos) << e << ": one value, not two parameters";
    }
    EXPECT_EQ(nine, 1);
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(start, 1);
    // The reported events are remembered in the preferences, which is how they stay single across
    // launches.
    EXPECT_EQ(rl::prefs::getInt("9_Complete"), 1);
    EXPECT_EQ(rl::prefs::getInt("CompleteEvent"), 1);
}

TEST_F(Services, RatingPromptHoldsTheCompletePageUntilItCloses) {
    returningPlayer();
    launch(false);
    AdManager* a = m();
    RatePopHandler* rate = RatePopHandler::instance.get();
    a->RatingPopInLevels = {3};
    a->RateCoins = 50;
    int ran = 0;
    // The continuation stands for the complete page: it must run once per call, whichever way the
    // prompt ends.
    a->ShowRatePopWithCallback(3, [&] { ++ran; });
    EXPECT_EQ(ran, 0);
    // The prompt opens with a delay, so it is not expected in the same frame as the call.
    run(1.2f);
    ASSERT_TRUE(rate->isOpen());
    rate->StarClick(5);
    EXPECT_TRUE(rate->RateBtn->activeSelf());
    // Choosing two stars after five swaps the rate button for the thank-you button.
    rate->StarClick(2);
    for (rl::GameObject* s : rate->FillStars) EXPECT_TRUE(s->activeSelf()) << "stars above keep their state";
    EXPECT_FALSE(rate->RateBtn->activeSelf());
    EXPECT_TRUE(rate->ThankYouBtn->activeSelf());
    const int cash = Upgradepage::CheckCash();
    rate->ThankYouClick();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(rl::prefs::getString("IsRated"), "true");
    // Longer than the 2 s after which a rating pays out, so a payment made late would still be
    // noticed.
    run(3);
    EXPECT_EQ(Upgradepage::CheckCash(), cash) << "thanking pays nothing";
    a->ShowRatePopWithCallback(3, [&] { ++ran; });
    EXPECT_EQ(ran, 2) << "once rated, at once";

    // Rating from four stars: the store page, and the cash with the coins popup 2 s later.
    rl::prefs::setString("IsRated", "false");
    std::vector<std::string> opened;
    rl::device::setOpenURLHook([&](const std::vector<std::string>& argv) {
        opened.push_back(argv[1]);
        return true;
    });
    a->ShowRatePopWithCallback(3, [&] { ++ran; });
    run(1.2f);
    rate->StarClick(4);
    rate->RateClick();
    // The continuation runs with the click, before the cash arrives.
    EXPECT_EQ(ran, 3);
    // Removed before the assertion below, which may leave the test while the hook still refers to
    // the local list.
    rl::device::setOpenURLHook({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.ridgeline.sniper");
    // Just past the 2 s between the rating and its reward.
    run(2.2f);
    EXPECT_EQ(Upgradepage::CheckCash(), cash + 50);
    CoinsClaimPopHandler* coins = CoinsClaimPopHandler::instance.get();
    ASSERT_TRUE(coins->isOpen());
    EXPECT_EQ(coins->Desc->text(), "Thank you for Rating!");
    EXPECT_EQ(coins->RewardDesc->text(), "Your reward 50 Coins");

    // Closing every popup at once still releases a waiting continuation.
    rl::prefs::setString("IsRated", "false");
    a->ShowRatePopWithCallback(3, [&] { ++ran; });
    run(1.2f);
    AdManager::CloseAllactivepopups();
    // The fourth run shows that closing from outside also lets the game go on. A dropped
    // continuation would leave the player stuck on the complete page.
    EXPECT_EQ(ran, 4);
    EXPECT_FALSE(rate->isOpen());
    EXPECT_FALSE(AdManager::Checkanyactivepopupmethod());
}

// The same key opens and closes the prompt. Which prompt it is depends on the network state and
// the exit link at the time of the press.
TEST_F(Services, BackKeyOpensAndClosesTheExitPrompt) {
    returningPlayer();
    launch(false);
    ExitPopHandler* exit = ExitPopHandler::instance.get();
    rl::device::setReachabilityOverride(NetworkReachability::NotReachable);
    exit->BackKey();
    EXPECT_TRUE(exit->ExitInNoNet->activeSelf());
    exit->BackKey();
    EXPECT_FALSE(exit->ExitInNoNet->activeSelf());
    // The third press opens the prompt again, so that Yes is chosen while it shows.
    exit->BackKey();
    exit->YesClick();
    EXPECT_TRUE(rl::device::quitRequested());
    // The request lives outside the engine and would otherwise still stand for what follows.
    rl::device::clearQuitRequest();
    // Closes the offline prompt before the online half begins.
    exit->NoClick();

    // Online with an exit page: the bridge's page toggles instead.
    rl::device::setReachabilityOverride(NetworkReachability::ViaLocalAreaNetwork);
    // Set by hand because this launch read no menu-advert document, from which the link normally
    // comes.
    m()->ExitLink = "https://ridgeline.example/exit";
    exit->BackKey();
    EXPECT_TRUE(rl::HostBridge::exitViewShowing());
    EXPECT_FALSE(exit->ExitInNoNet->activeSelf());
    exit->BackKey();
    EXPECT_FALSE(rl::HostBridge::exitViewShowing());
}

TEST_F(Services, DailyRewardCyclesItsLooksAndShowsItsButtonsAfterThreeSeconds) {
    returningPlayer();
    launch(false);
    Dailyrewardscript* d = Dailyrewardscript::Obj.get();
    ASSERT_EQ(d->Rewardpopuptypes.size(), 2u);
    // The stored number names the look to show next: opening look 0 stores 1, opening look 1
    // stores 0.
    for (int shown : {0, 1, 0}) {
        d->Open();
        EXPECT_TRUE(d->Rewardpopuptypes[std::size_t(shown)]->activeSelf());
        EXPECT_FALSE(d->Rewardpopuptypes[std::size_t(1 - shown)]->activeSelf());
        EXPECT_EQ(rl::prefs::getInt("Dailyrewardpopup"), 1 - shown);
    }
    // Opening shows the page without its claim buttons; they follow after a delay.
    for (rl::GameObject* b : d->Allclaimsbuttons) EXPECT_FALSE(b->activeSelf());
    // Stands in for a menu advert on screen. The 4 s below are longer than the buttons' 3 s, so
    // the advert must be what holds them back.
    m()->IsMenuadloaded = true;
    run(4);
    for (rl::GameObject* b : d->Allclaimsbuttons) EXPECT_FALSE(b->activeSelf()) << "held under the menu advert";
    m()->IsMenuadloaded = false;
    // With the advert gone, the buttons must be there within 3.2 s.
    run(3.2f);
    for (rl::GameObject* b : d->Allclaimsbuttons) EXPECT_TRUE(b->activeSelf());
    const int cash = Upgradepage::CheckCash();
    d->ClaimRewardbuttonfunction();
    EXPECT_EQ(Upgradepage::CheckCash(), cash + 1000);
    EXPECT_FALSE(d->Root->activeSelf());
}

// The continuation must run exactly once per call: at once when there is nothing to offer,
// otherwise after the video.
TEST_F(Services, GunUnlockOfferGivesTheFirstLockedGunAndAlwaysContinues) {
    returningPlayer();
    launch(false);
    run(0.5f);  // the menu scene seeds the gun string
    AdManager* a = m();
    // An offer is due after mission 5 and no other.
    a->Watchvideoupgradelevelcomplete = {5};
    // With guns 4 and 7 unlocked, the first one still locked is 10, which the offer has to find.
    Upgradepage::Unlockbikenow(4);
    Upgradepage::Unlockbikenow(7);
    int ran = 0;
    a->CheckUpgradeUnlockPopup(4, [&] { ++ran; });
    EXPECT_EQ(ran, 1) << "no offer after mission 4";
    a->CheckUpgradeUnlockPopup(5, [&] { ++ran; });
    Watchvideoupgradescript* offer = Watchvideoupgradescript::Obj.get();
    ASSERT_TRUE(offer->Root->activeSelf());
    EXPECT_EQ(offer->Upgradeindex, 10);
    EXPECT_TRUE(a->Sessionpopupopened);
    // Still 1, because the open offer holds the second continuation back.
    EXPECT_EQ(ran, 1);
    // The offer's button needs a loaded video, so some time passes first.
    run(1);  // the rewarded video fills
    offer->WatchvideoUpgradebuttonfunction();
    run(6);
    // False means that the gun is no longer locked.
    EXPECT_FALSE(Upgradepage::checkGunlockstats(10));
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(offer->Root->activeSelf());
    a->CheckUpgradeUnlockPopup(5, [&] { ++ran; });
    EXPECT_EQ(ran, 3) << "all three guns owned: at once";
}

// Two layers are checked: delays that are too short are raised when the document is read, and the
// display service refuses adverts on its own even when called directly.
TEST_F(Services, TheAdvertContractHoldsWhateverTheConfigurationSays) {
    std::string greedy = kCommon;
    // The replaced text is exactly 30 characters long: 12 for the first attribute, a space and 17
    // for the second. The capital A keeps the search from stopping at lcaddelay or lfaddelay.
    greedy.replace(greedy.find("Addelay=\"90\" AdStartdelay=\"60\""), 30, "Addelay=\"5\" AdStartdelay=\"0\"");
    host->set("/cfg/allcomman.xml", {200, greedy});
    returningPlayer();
    rl::LogCapture log;
    launch();
    settle();
    ASSERT_TRUE(XMLLoadHandler::Instance->IsXmlDataLoaded);
    // The sent 5 and 0 lie below the minimums, so the contract's own values take their place, with
    // one warning for each.
    EXPECT_EQ(m()->AdDelay, services::AdvertContract::kMinInterstitialGap);
    EXPECT_EQ(m()->AdStartdelay, services::AdvertContract::kMinInterstitialStart);
    EXPECT_EQ(log.count(rl::LogLevel::Warning, "Advert contract"), 2) << "one line per clamped value";

    AD_Wrapper* ads = AD_Wrapper::instance.get();
    // Announcing the in-game page is what marks the mission as being played, and the complete page
    // below ends that state.
    m()->RunActions(PageType::InGame, 1, 0);
    ads->ShowInterstitial();
    run(1);
    EXPECT_EQ(adsSystem()->shownCount(rl::ads::Format::Interstitial), 0) << "never during a mission's play";
    m()->RunActions(PageType::LCPage, 1, 0);
    ads->ShowInterstitial();
    run(1);
    EXPECT_EQ(adsSystem()->shownCount(rl::ads::Format::Interstitial), 1);
    run(8);
    // The counts are running totals, so a refused advert leaves the number at 1.
    ads->ShowInterstitial();
    run(1);
    EXPECT_EQ(adsSystem()->shownCount(rl::ads::Format::Interstitial), 1) << "not twice within the minimum gap";

    // Read while the game runs, so the setting works without a new launch.
    rl::prefs::setInt("AdvertsOff", 1);
    run(40);
    int rewards = 0;
    ads->ShowInterstitial();
    ads->ShowRewarded([&] { ++rewards; });
    run(7);
    // Still the one interstitial from before the setting was changed.
    EXPECT_EQ(adsSystem()->shownCount(rl::ads::Format::Interstitial), 1);
    EXPECT_EQ(adsSystem()->shownCount(rl::ads::Format::Rewarded), 0) << "one setting turns every advert off";
    // No video was shown, so no reward may be paid either.
    EXPECT_EQ(rewards, 0);
}

TEST_F(Services, BackFromTheBackgroundTheAppOpenBarFillsThenItsAdvertShows) {
    returningPlayer(2);
    launch(false);
    rl::GameObject* bar = m()->Appopenbar;
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->activeSelf());
    // Plays the part of the system bringing the app back to the front.
    rl::device::notifyResumed();
    run(0.1f);
    EXPECT_TRUE(bar->activeSelf());
    // Enough for the bar to fill and close, after which the advert is counted as shown.
    run(2.2f);
    EXPECT_FALSE(bar->activeSelf());
    EXPECT_EQ(adsSystem()->shownCount(rl::ads::Format::AppOpen), 1);

    m()->RunActions(PageType::InGame, 1, 0);  // not during a mission's play
    run(6);
    // The same signal as before, so the in-game page is what keeps the bar hidden this time.
    rl::device::notifyResumed();
    run(0.1f);
    EXPECT_FALSE(bar->activeSelf());
}
