/*
 * Drives the bridge between the game and its host activity: calls go in by class and method name,
 * and answers come back as named methods on a component. The fixture installs the modules into a
 * World, adds a recording receiver and hooks address opening. Posted answers are queued until the
 * World ticks, so tests tick before they look at the receiver. Bridge state and the quit request
 * are static and are therefore reset around each test.
 */
#include <gtest/gtest.h>

#include "platform/Modules.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/HostBridge.h"

using namespace rl;

namespace {

/// Stands in for the game's bridge component: records the call-backs it receives.
class BridgeReceiver : public Component {
    RL_CLASS(BridgeReceiver, Component)
public:
    static void bind(ClassBuilder<BridgeReceiver>& b) {
        // Answers are delivered by method name, so a handler has to be bound here under the exact
        // string that is posted.
        b.method<&BridgeReceiver::OpenLink>("OpenLink");
        b.method<&BridgeReceiver::ExitApp>("ExitApp");
        b.method<&BridgeReceiver::WebViewClosed>("WebViewClosed");
    }
    std::vector<std::string> got;
    void OpenLink(std::string s) { got.push_back("OpenLink:" + s); }
    void ExitApp(std::string) { got.push_back("ExitApp"); }
    void WebViewClosed(std::string) { got.push_back("WebViewClosed"); }
};

struct Bridge : ::testing::Test {
    void SetUp() override {
        // The class is registered before addComponent creates the receiver, and state left by an
        // earlier test is dropped before the modules are installed.
        registerClass<BridgeReceiver>();
        HostBridge::reset();
        device::clearQuitRequest();
        modules::registerClasses();
        modules::install(world, EngineConfig{});
        // This object name matters: the tests that never pass a name to SetToastObj still get
        // their answers here.
        receiver = world.createObject("WebViewController")->addComponent<BridgeReceiver>();
        device::setOpenURLHook([this](const std::vector<std::string>& argv) {
            // Entry 0 is the program and entry 1 the address; at() throws if the address is
            // absent.
            opened.push_back(argv.at(1));
            return true;
        });
    }
    // The hook points into this fixture and the bridge state outlives it, so both are cleared
    // here.
    void TearDown() override {
        device::setOpenURLHook({});
        HostBridge::reset();
        device::clearQuitRequest();
    }
    bool call(const char* method, std::vector<Arg> args = {}) {
        return HostBridge::callStatic(HostBridge::kBridgeClass, method, args);
    }
    World world;
    BridgeReceiver* receiver = nullptr;
    std::vector<std::string> opened;
};

TEST_F(Bridge, UnknownClassOrMethodLogsOneError) {
    LogCapture log;
    EXPECT_FALSE(call("showSomethingElse"));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_FALSE(HostBridge::callStatic("com.other.Activity", "showExitView", {}));
    // One capture spans the whole test, so the expected count rises by one with each refused call.
    EXPECT_EQ(log.count(LogLevel::Error), 2);
    EXPECT_FALSE(HostBridge::callActivity("startActivity"));
    EXPECT_EQ(log.count(LogLevel::Error), 3);
}

TEST_F(Bridge, ExitPageAnswersArriveAtTheNextFrame) {
    ASSERT_TRUE(call("SetToastObj"));
    ASSERT_TRUE(call("showExitView", {Arg("https://maker.test/exit"), Arg("com.ridgeline.sniper")}));
    EXPECT_TRUE(HostBridge::exitViewShowing());

    HostBridge::exitViewMoreGames();
    // Comparing the whole list also proves that showing the exit page opened nothing by itself;
    // only the more-games button did.
    EXPECT_EQ(opened, std::vector<std::string>{"https://maker.test/exit"});

    HostBridge::exitViewLeave();
    EXPECT_FALSE(HostBridge::exitViewShowing());
    EXPECT_TRUE(receiver->got.empty());  // not during the frame that posted it
    // The tick delivers the queued answer.
    world.tick(0.016f);
    EXPECT_EQ(receiver->got, std::vector<std::string>{"ExitApp"});

    // The game answers ExitApp with the activity calls.
    EXPECT_TRUE(HostBridge::callActivity("moveTaskToBack", {Arg(true)}));
    EXPECT_TRUE(HostBridge::callActivity("finish"));
    EXPECT_TRUE(device::quitRequested());
}

TEST_F(Bridge, ClosingAPageReportsItOnce) {
    ASSERT_TRUE(call("showMoreGamesView", {Arg("https://maker.test/more"), Arg("com.ridgeline.sniper")}));
    EXPECT_TRUE(HostBridge::webViewShowing());
    // Unlike the exit page, this view opens its address as soon as it is shown.
    EXPECT_EQ(opened, std::vector<std::string>{"https://maker.test/more"});
    ASSERT_TRUE(call("hideWebView"));
    ASSERT_TRUE(call("hideWebView"));  // nothing shows any more: no second report
    world.tick(0.016f);
    // The second tick would bring out a duplicate report if one had been queued.
    world.tick(0.016f);
    EXPECT_EQ(receiver->got, std::vector<std::string>{"WebViewClosed"});
    EXPECT_FALSE(HostBridge::webViewShowing());
}

TEST_F(Bridge, CallBacksGoToTheRegisteredObject) {
    auto* other = world.createObject("Bridge2")->addComponent<BridgeReceiver>();
    // Naming an object redirects later answers to it, so the default receiver must stay empty
    // below.
    ASSERT_TRUE(call("SetToastObj", {Arg("Bridge2")}));
    HostBridge::post("OpenLink", "com.maker.other");
    world.tick(0.016f);
    EXPECT_EQ(other->got, std::vector<std::string>{"OpenLink:com.maker.other"});
    EXPECT_TRUE(receiver->got.empty());
}

TEST_F(Bridge, PagesAndShareCallsAreChecked) {
    LogCapture log;
    EXPECT_TRUE(call("LoadDummyExitView", {Arg("https://maker.test/exit")}));
    EXPECT_EQ(HostBridge::preloadedExitLink(), "https://maker.test/exit");
    // The call itself succeeds although the address is refused; the refusal shows only in the
    // stored link, which stays empty.
    EXPECT_TRUE(call("LoadDummyMoreGamesView", {Arg("javascript:alert(1)")}));
    EXPECT_EQ(HostBridge::preloadedMoreGamesLink(), "");  // never opened later either
    EXPECT_FALSE(call("showMoreGamesView", {Arg("file:///etc/passwd"), Arg("x")}));
    EXPECT_FALSE(HostBridge::webViewShowing());
    EXPECT_FALSE(call("FBShare"));  // the link to share is missing

    ASSERT_TRUE(call("FBShare", {Arg("https://share.test/x?a=1&b=2")}));
    // The shared address is percent-encoded as a single value: its "&" becomes %26, so "b=2" stays
    // part of u instead of turning into a separate parameter.
    EXPECT_EQ(opened.back(),
              "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fshare.test%2Fx%3Fa%3D1%26b%3D2");

    ASSERT_TRUE(call("ShowToastMessage", {Arg("Reward added")}));
    EXPECT_EQ(HostBridge::currentToast(), "Reward added");
    // 200 ticks of 0.016 s are 3.2 s, enough for the message to expire.
    for (int i = 0; i < 200; ++i) world.tick(0.016f);
    EXPECT_EQ(HostBridge::currentToast(), "");
}

}  // namespace
