/*
 * Keeps the player's progress in the preference store: one character per gun for the locks, and
 * whole numbers for cash and missions. Initializedata fills in missing keys and must run before
 * the rest, as the page's awake does. Reads go to the store each time, so no cached copy can fall
 * out of step. Adding and deducting cash both pass through changeCash, which keeps the total
 * within 32 bits.
 */
#include <cstdint>
#include <limits>

#include "menus/Upgradepage.h"
#include "mission/Checkslidervalue.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

// These strings are the names the values are saved under. Changing one makes an existing player's
// saved value look missing, and Initializedata would then seed it afresh.
const std::string Upgradepage::Gunsunlocked = "Gunsunlocked";
const std::string Upgradepage::Totalcash = "Totalcash";
const std::string Upgradepage::Totalmissionsunlocked = "Totalmissionsunlocked";
const std::string Upgradepage::Sensitivityvalue = "Sensitivityvalue";
const std::string Upgradepage::Upgradesextended = "Upgradesextended";

int Upgradepage::Gunindexvalue = 0;
bool Upgradepage::Showhandanim = false;

// Safe to repeat at every launch, since each key is written only when it is absent.
void Upgradepage::Initializedata() {
    namespace prefs = rl::prefs;
    // One transaction: a launch killed half-way keeps the store as it was, never a
    // marker without the padded string (which would leave the new guns locked for good).
    prefs::batch([] {
        // Only the first gun starts unlocked. This must come before the padding step, which on a
        // fresh store lengthens this very string to kGunSlots.
        if (!prefs::hasKey(Gunsunlocked)) prefs::setString(Gunsunlocked, "10000000000000000000000");
        if (!prefs::hasKey(Totalcash)) prefs::setInt(Totalcash, 0);
        if (!prefs::hasKey(Totalmissionsunlocked)) prefs::setInt(Totalmissionsunlocked, 1);
        if (!prefs::hasKey(Sensitivityvalue)) prefs::setInt(Sensitivityvalue, Checkslidervalue::kDefaultSensitivity);
        if (!prefs::hasKey(Upgradesextended)) {
            // The older installs hold 23 guns; the ten new ones start locked. Padding to
            // the full length (rather than appending blindly) keeps an odd-length string
            // from growing past the gun slots.
            std::string guns = prefs::getString(Gunsunlocked);
            if (int(guns.size()) < kGunSlots) guns.append(std::size_t(kGunSlots) - guns.size(), '0');
            prefs::setString(Gunsunlocked, guns);
            // Only the presence of this key is tested, not its text. It is written after the
            // padded string.
            prefs::setString(Upgradesextended, "true");
        }
    });
}

// Adds in 64 bits so the sum itself cannot overflow: 2147483600 plus 100 gives 2147483700, which
// is stored as 2147483647. The lower limit is the 32-bit minimum, not 0, so callers must check the
// cash before deducting.
void Upgradepage::changeCash(std::int64_t delta, const char* what) {
    const std::int64_t stored = rl::prefs::getInt(Totalcash);
    std::int64_t sum = stored + delta;
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    if (sum > hi || sum < lo) {
        rl::logError("Upgradepage.", what, ": cash ", stored, " with ", delta, " leaves the 32-bit range; clamped to ",
                     sum > hi ? hi : lo);
        sum = sum > hi ? hi : lo;
    }
    rl::prefs::setInt(Totalcash, std::int32_t(sum));
}

void Upgradepage::Addcash(int Cashvalue) { changeCash(Cashvalue, "Addcash"); }

// Widened before the sign is turned, because the smallest int has no positive counterpart in 32
// bits.
void Upgradepage::Deductcash(int Cashvalue) { changeCash(-std::int64_t(Cashvalue), "Deductcash"); }

int Upgradepage::CheckCash() { return rl::prefs::getInt(Totalcash); }

// Returns true when the gun is locked. With "1010", gun 0 gives false and gun 1 gives true; any
// character other than '1' counts as locked.
bool Upgradepage::checkGunlockstats(int Indexvalue) {
    const std::string guns = rl::prefs::getString(Gunsunlocked);
    if (Indexvalue < 0 || Indexvalue >= int(guns.size())) {
        rl::logError("Upgradepage.checkGunlockstats: gun ", Indexvalue, " is outside the unlock string of ",
                     guns.size(), " characters; treated as locked (is the gun list longer than the stored string?)");
        return true;
    }
    return guns[std::size_t(Indexvalue)] != '1';
}

// Rewrites the whole string with one character changed. Unlocking an owned gun changes nothing,
// and payment is left to the caller.
void Upgradepage::Unlockbikenow(int indexvalue) {
    std::string guns = rl::prefs::getString(Gunsunlocked);
    if (indexvalue < 0 || indexvalue >= int(guns.size())) {
        rl::logError("Upgradepage.Unlockbikenow: gun ", indexvalue, " is outside the unlock string of ", guns.size(),
                     " characters; nothing unlocked (seed the store with Initializedata first)");
        return;
    }
    guns[std::size_t(indexvalue)] = '1';
    rl::prefs::setString(Gunsunlocked, guns);
}
