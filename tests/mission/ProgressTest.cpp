/*
 * Checks the player's stored progress: first-time seeding, extending an older unlock string, cash
 * arithmetic and locking guns by index. Each test begins with an empty store, calls the static
 * Upgradepage functions and reads the result back from the preferences. The unlock string has one
 * character per gun slot, and a separate marker key records that it already has its full length.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "StoreFixture.h"
#include "menus/Upgradepage.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

namespace prefs = rl::prefs;

namespace {
struct Progress : ::testing::Test {
    void SetUp() override { rltest::openEmptyStore(); }
};
}  // namespace

TEST_F(Progress, FreshInstallIsSeededOnceAndReseedingChangesNothing) {
    Upgradepage::Initializedata();
    // Thirty-three slots with only the first gun open.
    EXPECT_EQ(prefs::getString("Gunsunlocked"), "1" + std::string(32, '0'));
    EXPECT_EQ(prefs::getInt("Totalcash"), 0);
    EXPECT_EQ(prefs::getInt("Totalmissionsunlocked"), 1);
    EXPECT_EQ(prefs::getInt("Sensitivityvalue"), 5);
    EXPECT_EQ(prefs::getString("Upgradesextended"), "true");

    prefs::setInt("Totalcash", 750);
    prefs::setInt("Totalmissionsunlocked", 9);
    // Opens one more gun so that a second seeding which rewrote the string would be noticed.
    Upgradepage::Unlockbikenow(4);
    const std::string guns = prefs::getString("Gunsunlocked");
    Upgradepage::Initializedata();
    EXPECT_EQ(prefs::getString("Gunsunlocked"), guns);
    EXPECT_EQ(prefs::getInt("Totalcash"), 750);
    EXPECT_EQ(prefs::getInt("Totalmissionsunlocked"), 9);
}

// Without the marker the 23 characters gain ten zeros at the end, and guns 0 and 2 stay open. With
// the marker already stored, the short string is left as it is.
TEST_F(Progress, OldTwentyThreeGunStringIsExtendedOnlyWithoutTheMarker) {
    const std::string old = "10100000000000000000000";
    ASSERT_EQ(old.size(), 23u);

    prefs::setString("Gunsunlocked", old);
    Upgradepage::Initializedata();
    std::string want(33, '0');
    want[0] = want[2] = '1';
    EXPECT_EQ(prefs::getString("Gunsunlocked"), want);

    prefs::deleteAll();
    prefs::setString("Gunsunlocked", old);
    prefs::setString("Upgradesextended", "true");
    Upgradepage::Initializedata();
    EXPECT_EQ(prefs::getString("Gunsunlocked"), old);
}

TEST_F(Progress, ExtensionNeverGrowsAStringPastTheGunSlots) {
    // A full-length string without the marker (the marker lost, the guns kept).
    std::string full = "1" + std::string(32, '0');
    // An open gun near the end would be lost if the string were cut or replaced, and not just if
    // it grew.
    full[30] = '1';
    prefs::setString("Gunsunlocked", full);
    Upgradepage::Initializedata();
    EXPECT_EQ(prefs::getString("Gunsunlocked"), full);
}

TEST_F(Progress, CashPaidBeforeSeedingSurvivesAndArithmeticHolds) {
    Upgradepage::Addcash(500);  // a start-scene reward before the menu ever loaded
    Upgradepage::Initializedata();
    EXPECT_EQ(Upgradepage::CheckCash(), 500);
    Upgradepage::Deductcash(200);
    EXPECT_EQ(Upgradepage::CheckCash(), 300);
    Upgradepage::Deductcash(1000);
    EXPECT_EQ(Upgradepage::CheckCash(), -700) << "no lower bound: the buyer checks first";
}

// Results beyond the int range stop at the nearest limit. Taking INT_MIN from 10 would give
// 2147483658, so it ends at INT_MAX; negating INT_MIN first would itself overflow.
TEST_F(Progress, CashClampsAtTheThirtyTwoBitLimitsWithAnErrorLine) {
    struct Case {
        int start;
        bool add;
        int amount;
        int want;
    } cases[] = {
        {INT_MAX - 10, true, 100, INT_MAX}, {INT_MAX, true, INT_MAX, INT_MAX},
        {INT_MIN + 5, false, 100, INT_MIN}, {10, false, INT_MIN, INT_MAX},  // subtracting the most negative number
        {INT_MIN, true, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        prefs::setInt("Totalcash", c.start);
        // A new capture for each case, so exactly one clamp line is expected per operation.
        rl::LogCapture log;
        if (c.add)
            Upgradepage::Addcash(c.amount);
        else
            Upgradepage::Deductcash(c.amount);
        EXPECT_EQ(Upgradepage::CheckCash(), c.want) << c.start << (c.add ? " + " : " - ") << c.amount;
        EXPECT_EQ(log.count(rl::LogLevel::Error, "clamped"), 1);
    }
    prefs::setInt("Totalcash", INT_MAX - 1);
    rl::LogCapture log;
    Upgradepage::Addcash(1);
    EXPECT_EQ(Upgradepage::CheckCash(), INT_MAX);
    EXPECT_EQ(log.count(rl::LogLevel::Error), 0) << "reaching the limit exactly is no overflow";
}

TEST_F(Progress, GunLockAndUnlockByIndex) {
    Upgradepage::Initializedata();
    // The check answers whether the gun is locked, so false means it can be used.
    EXPECT_FALSE(Upgradepage::checkGunlockstats(0));
    EXPECT_TRUE(Upgradepage::checkGunlockstats(1));
    Upgradepage::Unlockbikenow(1);
    EXPECT_FALSE(Upgradepage::checkGunlockstats(1));
    Upgradepage::Unlockbikenow(32);
    EXPECT_FALSE(Upgradepage::checkGunlockstats(32));
    const std::string guns = prefs::getString("Gunsunlocked");
    EXPECT_EQ(guns.size(), 33u);
    EXPECT_EQ(guns.substr(0, 3), "110");
    EXPECT_EQ(guns.back(), '1');
    prefs::setString("Gunsunlocked", "1x0");
    EXPECT_TRUE(Upgradepage::checkGunlockstats(1)) << "only '1' means unlocked";
}

TEST_F(Progress, GunIndexOutsideTheStringIsRefusedWithAnErrorLine) {
    Upgradepage::Initializedata();
    const std::string before = prefs::getString("Gunsunlocked");
    // The valid indexes are 0 to 32, which makes 33 the first one past the end. The check and the
    // unlock each write an error line, hence two per index; the check reports such a gun as
    // locked.
    for (int index : {-1, 33, 1000, INT_MIN}) {
        rl::LogCapture log;
        EXPECT_TRUE(Upgradepage::checkGunlockstats(index)) << index;
        Upgradepage::Unlockbikenow(index);
        EXPECT_EQ(log.count(rl::LogLevel::Error, "outside the unlock string"), 2) << index;
        EXPECT_EQ(prefs::getString("Gunsunlocked"), before);
    }
    prefs::deleteAll();  // before seeding the string is empty: nothing to unlock
    rl::LogCapture log;
    Upgradepage::Unlockbikenow(0);
    // A refused unlock must not write anything, or the key would exist before seeding.
    EXPECT_FALSE(prefs::hasKey("Gunsunlocked"));
    EXPECT_EQ(log.count(rl::LogLevel::Error), 1);
}
