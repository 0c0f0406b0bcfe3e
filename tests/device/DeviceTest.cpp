/*
 * Checks which addresses the device layer hands to the desktop's opener and which it refuses, and
 * how reachability, app identity and screen sleep answer. The address tests install a hook that
 * records each argument list instead of starting a program. Because hook, override and settings
 * live outside the test objects, tests that change them mostly put them back.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/device/Device.h"

using namespace rl;

namespace {

struct OpenURL : ::testing::Test {
    void SetUp() override {
        // Returning true stands for a successful start, which openURL passes on to its caller.
        device::setOpenURLHook([this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return true;
        });
    }
    // The hook captures this fixture, so it must be cleared before the fixture is destroyed.
    void TearDown() override { device::setOpenURLHook({}); }
    std::vector<std::vector<std::string>> spawned;
};

TEST_F(OpenURL, AllowedAddressesReachTheBrowserAsOneArgument) {
    struct Case {
        const char* in;
        const char* opened;
    } cases[] = {
        {"https://example.test/page?a=1&b=2", "https://example.test/page?a=1&b=2"},
        {"HTTP://example.test", "HTTP://example.test"},
        {"mailto:team@example.test", "mailto:team@example.test"},
        // Shell characters stay inside the one argument: no shell ever sees them.
        {"https://x.test/?q=$(id)&a=`b`;c|d>e", "https://x.test/?q=$(id)&a=`b`;c|d>e"},
        {"market://details?id=com.ridgeline.sniper",
         "https://play.google.com/store/apps/details?id=com.ridgeline.sniper"},
        {"market://details?id=com.maker.game&referrer=menu",
         "https://play.google.com/store/apps/details?id=com.maker.game"},
    };
    // A market: details link becomes a web store page built from its id alone, which is why
    // "&referrer=menu" is gone from the last expected address.
    for (const Case& c : cases) {
        spawned.clear();
        LogCapture log;
        EXPECT_TRUE(device::openURL(c.in)) << c.in;
        // ASSERT rather than EXPECT, because the next line indexes the first entry.
        ASSERT_EQ(spawned.size(), 1u) << c.in;
        EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", c.opened}));
        EXPECT_EQ(log.count(LogLevel::Log, c.opened), 1) << c.in;
    }
}

TEST_F(OpenURL, OtherAddressesAreRefusedWithOneLine) {
    // The list mixes schemes that are not accepted, web addresses without a host, ids that are
    // empty or hold other characters, and addresses with a space or line break.
    for (const char* url :
         {"file:///etc/passwd", "javascript:alert(document.cookie)", "JavaScript:x", "", "http://", "https:///nohost",
          "data:text/html,<b>x</b>", "ftp://example.test/", "market://search?q=x", "market://details?id=com.x;rm -rf ~",
          "market://details?id=", "https://a.test/b c", "https://a.test/\nSet-Cookie:x", "-dash", "relative/path"}) {
        // A new capture for each address keeps the count at one per refusal.
        LogCapture log;
        EXPECT_FALSE(device::openURL(url)) << url;
        EXPECT_EQ(log.count(LogLevel::Error), 1) << url;
    }
    // The hook was not reached for any address in the list.
    EXPECT_TRUE(spawned.empty());
}

TEST(Reachability, OverrideWinsUntilCleared) {
    using R = device::NetworkReachability;
    for (R r : {R::NotReachable, R::ViaCarrierData, R::ViaLocalAreaNetwork}) {
        device::setReachabilityOverride(r);
        EXPECT_EQ(device::internetReachability(), r);
    }
    // An empty optional removes the override; left set, it would also decide the answer for later
    // tests.
    device::setReachabilityOverride(std::nullopt);
    EXPECT_NE(device::internetReachability(), R::ViaCarrierData);  // the desktop has no carrier
}

TEST(DeviceFacts, IdentityAndSettings) {
    EXPECT_EQ(device::appIdentifier(), "com.ridgeline.sniper");
    EXPECT_EQ(device::platformName(), "Linux");
    LogCapture log;
    device::setAppIdentifier("com.bad id&x=1");
    // A refused identifier leaves the previous one in force.
    EXPECT_EQ(device::appIdentifier(), "com.ridgeline.sniper");
    EXPECT_EQ(log.count(LogLevel::Error), 1);

    device::setScreenSleep(false);  // no window here: remembered only
    EXPECT_FALSE(device::screenSleepAllowed());
    device::setScreenSleep(true);
}

}  // namespace
