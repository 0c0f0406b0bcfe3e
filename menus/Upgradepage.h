#pragma once
// The upgrade page. Besides the page itself it owns, class-wide, the player's
// persisted progress (cash, unlocked guns, open missions, look sensitivity) and
// the two choices carried from the menu scene into a mission. The class-wide
// operations work in any scene, whether or not an upgrade page exists there.
#include <cstdint>
#include <string>

#include "platform/core/Registry.h"

class Upgradepage : public rl::Component {
    RL_CLASS(Upgradepage, rl::Component)
public:
    // Key names of the preference store; each holds its own name.
    static const std::string Gunsunlocked;
    static const std::string Totalcash;
    static const std::string Totalmissionsunlocked;
    static const std::string Sensitivityvalue;
    static const std::string Upgradesextended;

    /// Characters of the gun-unlock string after the one-time extension.
    static constexpr int kGunSlots = 33;

    /// The chosen gun (0..29), set by the page; read by the player body and the HUD.
    static int Gunindexvalue;
    /// The next opening of the page points a hand at a gun for sale.
    static bool Showhandanim;

    /// Seeds missing keys and extends a 23-character gun string to 33 once.
    /// Never overwrites a stored value, so every later call is harmless.
    static void Initializedata();
    /// The page lives in the menu scene; the store is seeded before anything on it
    /// reads a key.
    void awake() override { Initializedata(); }
    /// Cash += Cashvalue, clamped to the 32-bit range (a clamp logs an error line).
    static void Addcash(int Cashvalue);
    /// Cash -= Cashvalue, clamped likewise; no lower bound otherwise (callers check first).
    static void Deductcash(int Cashvalue);
    static int CheckCash();
    /// True when gun `Indexvalue` is locked. An index outside the stored string is
    /// refused with an error line and reads as locked.
    static bool checkGunlockstats(int Indexvalue);
    /// Marks gun `indexvalue` unlocked and stores the string. An index outside the
    /// string is refused with an error line and nothing is written.
    static void Unlockbikenow(int indexvalue);

private:
    static void changeCash(std::int64_t delta, const char* what);
};
