#pragma once
// The gun-unlock video offer after configured missions: the first still-locked
// gun of `Unlockindexes` is won by watching a video. Closing it, won or declined,
// runs the continuation the mission controller handed to the advert manager.
#include <memory>
#include <vector>

#include "platform/core/Registry.h"
#include "services/ClaimButtons.h"

namespace rl {
class Image;
class Sprite;
}  // namespace rl

class Watchvideoupgradescript : public rl::Component {
    RL_CLASS(Watchvideoupgradescript, rl::Component)
public:
    static void bind(rl::ClassBuilder<Watchvideoupgradescript>& b);
    static rl::Ref<Watchvideoupgradescript> Obj;

    enum class Watchvideopopuptype : int { None = 0, Sessionbased = 1, Levelcompeltebased = 2 };

    rl::GameObject* Root = nullptr;
    std::vector<std::shared_ptr<rl::Sprite>> Allweaponsimgs;  ///< parallel to Unlockindexes
    std::vector<rl::Image*> Allgunimagesinpopup;              ///< slot 0 shows the gun
    std::vector<rl::GameObject*> Rewardpopuptypes;
    std::vector<rl::GameObject*> Allclaimsbuttons;
    Watchvideopopuptype Currentpopuptype = Watchvideopopuptype::None;
    int Sessioncount = 0;
    int Popuptype = 0;
    int Upgradeindex = -1;
    bool Popupopened = false;
    std::vector<int> Unlockindexes{4, 7, 10};

    /// Opens the offer for the first gun still locked; false (nothing shown) when all are owned.
    bool Open(Watchvideopopuptype temp);
    void EnableWatchvideoupgradepopup();
    void Closebuttonfunction();
    void WatchvideoUpgradebuttonfunction();
    void _WatchvideoUpgradebuttonfunction();
    void EnableAllcalimsbuttons();

    void awake() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    services::ClaimButtons m_buttons;
};
