#pragma once
// The upgrade page. Besides the page itself it owns, class-wide, the player's
// persisted progress (cash, unlocked guns, open missions, look sensitivity) and
// the two choices carried from the menu scene into a mission. The class-wide
// operations work in any scene, whether or not an upgrade page exists there.
//
// Files: Upgradepage_progress.cpp (the stored progress), Upgradepage_page.cpp
// (the page: the gun on show, its figures, buying, play).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menus/Menupanel.h"
#include "platform/ui/Graphic.h"

class Upgradepage : public Menupanel {
    RL_CLASS(Upgradepage, Menupanel)
public:
    static void bind(rl::ClassBuilder<Upgradepage>& b);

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
    /// The page of the menu scene registers itself, seeds the store (before anything
    /// on it reads a key), gives its gun camera a picture to draw into, and hides.
    void awake() override;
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

    // ---- the page ----
    /// The figures shown for one gun; display only (the player body holds the real damage).
    struct Weapons {
        int Powervalue = 0;
        int Damage = 0;
        int Bullets = 0;
    };
    /// Pixels of the picture the gun camera draws into.
    static constexpr int kGunViewWidth = 960, kGunViewHeight = 540;

    static rl::Ref<Upgradepage> Obj;
    rl::GameObject* Upgradecam = nullptr;  ///< the gun camera; on only while the page is open
    rl::RawImage* Gunview = nullptr;       ///< shows what the gun camera draws
    rl::GameObject* Allweapons = nullptr;  ///< the stage with the gun models (optional)
    std::vector<rl::GameObject*> Allguns;  ///< one model per gun index
    rl::Animator* Gunanim = nullptr;       ///< turns the model; trigger "Rotateonce"
    std::vector<int> Bikescosts;           ///< price per gun; its length is the number of guns
    std::vector<Weapons> UpgradeWeapons;
    std::vector<std::string> Gunnames;  ///< shown over the model
    rl::Text* Gunnametext = nullptr;
    rl::Text* _Pricetext = nullptr;
    rl::Text* Availablecahtext = nullptr;
    rl::Text* Assignpower = nullptr;
    rl::Text* Assigndamage = nullptr;
    rl::Text* Assignbullets = nullptr;
    rl::GameObject* Buytbutton = nullptr;
    rl::GameObject* Playbutton = nullptr;
    rl::Image* Previousbutton = nullptr;
    rl::Image* Nextbutton = nullptr;
    rl::Color col = rl::Color::white();
    rl::Color Colorvalue = rl::Color::white();
    rl::GameObject* Upgradeset = nullptr;   ///< optional extra panel
    rl::GameObject* Handanimobj = nullptr;  ///< optional hand pointing at a gun for sale
    rl::GameObject* UpgradeweaponPopuponj = nullptr;
    rl::GameObject* Upgradecamera = nullptr;
    rl::GameObject* Loadingset = nullptr;
    rl::Text* Loadingtext = nullptr;
    std::vector<std::string> Randomloadingtexts;

    void Upgradeup();
    void UpgradeDown();
    void Disablenow() override;
    void Nextbuttonclicked();
    void Prevbuttonclicked();
    void Purchasegunnow();
    void Playbuttonclicked();
    void Backbuttonclicked();
    void ShowMenunow();
    void CloseUpgradeWeaponPopup();
    void CheckGuns();
    void CheckCashfunc();

    /// Back to where the player came from, or to the menu page when opened from it.
    bool Backkey() override;

private:
    int gunCount() const { return int(Bikescosts.size()); }
    static void changeCash(std::int64_t delta, const char* what);
};

namespace rl::detail {
/// A gun's figures in a scene file: {"Powervalue": 40, "Damage": 35, "Bullets": 5}.
template <>
struct FieldOps<Upgradepage::Weapons> {
    static constexpr bool isReference = false;
    static bool set(Upgradepage::Weapons& out, const Value& v, FieldResolver&, std::string& err) {
        if (!v.isObject()) {
            err = "a gun's figures are an object with Powervalue, Damage and Bullets";
            return false;
        }
        Upgradepage::Weapons w;
        if (!v["Powervalue"].get(w.Powervalue) || !v["Damage"].get(w.Damage) || !v["Bullets"].get(w.Bullets)) {
            err = "a gun's Powervalue, Damage and Bullets are whole numbers";
            return false;
        }
        out = w;
        return true;
    }
    static void remap(Upgradepage::Weapons&, const RefRemapper&) {}
};
}  // namespace rl::detail
