/*
 * Shows one follow button at a time and rotates through the networks not yet followed. Open fills
 * in the reward labels and calls Choose, which picks the button; each click handler passes its
 * reward to the advert manager and calls Choose again. The rotation position and the followed
 * marks live in preferences, so both outlast the panel and a restart. One index from 0 to 3
 * identifies a network in both the key table and the button array.
 */
#include "services/SocialBtnsController.h"

#include <string>

#include "platform/store/Prefs.h"
#include "platform/ui/Graphic.h"
#include "services/AdManager.h"
#include "services/PopupMotion.h"

rl::Ref<SocialBtnsController> SocialBtnsController::instance;

namespace {
// The order must match the buttons array in Choose, since one index serves both.
const char* kUsedKeys[4] = {"FacebookUsed", "YoutubeUsed", "TwitterUsed", "InstagramUsed"};
// A missing key reads as "false"; any other stored text, even an empty one, counts as followed.
bool followed(int network) { return rl::prefs::getString(kUsedKeys[network], "false") != "false"; }
}  // namespace

void SocialBtnsController::bind(rl::ClassBuilder<SocialBtnsController>& b) {
    b.field("Panel", &SocialBtnsController::Panel);
    b.field("FacebookBtn", &SocialBtnsController::FacebookBtn);
    b.field("YoutubeBtn", &SocialBtnsController::YoutubeBtn);
    b.field("TwitterBtn", &SocialBtnsController::TwitterBtn);
    b.field("InstagramBtn", &SocialBtnsController::InstagramBtn);
    b.field("FBCoinsTxt", &SocialBtnsController::FBCoinsTxt);
    b.field("YoutubeCoinsTxt", &SocialBtnsController::YoutubeCoinsTxt);
    b.field("TwitterCoinsTxt", &SocialBtnsController::TwitterCoinsTxt);
    b.field("InstagramCoinsTxt", &SocialBtnsController::InstagramCoinsTxt);
    b.field("FBRewardCoins", &SocialBtnsController::FBRewardCoins);
    b.field("YoutubeRewardCoins", &SocialBtnsController::YoutubeRewardCoins);
    b.field("TwitterRewardCoins", &SocialBtnsController::TwitterRewardCoins);
    b.field("InstagramRewardCoins", &SocialBtnsController::InstagramRewardCoins);
    b.method<&SocialBtnsController::Open>("Open");
    b.method<&SocialBtnsController::Close>("Close");
    b.method<&SocialBtnsController::FacebookClick>("FacebookClick");
    b.method<&SocialBtnsController::YoutubeClick>("YoutubeClick");
    b.method<&SocialBtnsController::TwitterClick>("TwitterClick");
    b.method<&SocialBtnsController::InstagramClick>("InstagramClick");
}

void SocialBtnsController::awake() {
    instance = this;
    services::show(Panel, false);
}

void SocialBtnsController::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

bool SocialBtnsController::isOpen() const { return services::shown(Panel); }

void SocialBtnsController::Open() {
    services::show(Panel, true);
    // The entrance moves the panel's first child, so Panel itself stays in place. A missing panel
    // or one without children gives null, which panelEntrance ignores.
    services::panelEntrance(
        Panel ? Panel->transform().childCount() > 0 ? Panel->transform().child(0)->gameObject() : nullptr : nullptr);
    auto coins = [](rl::Text* t, int n) {
        if (t) t->setText(std::to_string(n));
    };
    coins(FBCoinsTxt, FBRewardCoins);
    coins(YoutubeCoinsTxt, YoutubeRewardCoins);
    coins(TwitterCoinsTxt, TwitterRewardCoins);
    coins(InstagramCoinsTxt, InstagramRewardCoins);
    // The key's spelling is part of the saved data: changing it here or in Choose would lose the
    // stored position.
    BtnType = rl::prefs::getInt("ScocialBtnType", 0);
    Choose();
}

void SocialBtnsController::Choose() {
    rl::GameObject* buttons[4] = {FacebookBtn, YoutubeBtn, TwitterBtn, InstagramBtn};
    for (rl::GameObject* b : buttons) services::show(b, false);
    // With all four followed the panel keeps no button, and the stored position is left as it was.
    if (followed(0) && followed(1) && followed(2) && followed(3)) return;
    BtnType = rl::prefs::getInt("ScocialBtnType", 0);
    // A stored value outside 0 to 3 would index past both arrays.
    if (BtnType < 0 || BtnType > 3) BtnType = 0;
    // At most four steps: some network is still unfollowed.
    for (int step = 0; step < 4; ++step) {
        const int shownType = BtnType;
        BtnType = BtnType >= 3 ? 0 : BtnType + 1;
        // The position is saved one past the network being tried, so the next call starts with its
        // successor. With 2 stored and Twitter followed, the first step saves 3 and moves on; the
        // second saves 0 and shows Instagram if it is unfollowed.
        rl::prefs::setInt("ScocialBtnType", BtnType);
        if (!followed(shownType)) {
            services::show(buttons[shownType], true);
            return;
        }
    }
}

void SocialBtnsController::FacebookClick() {
    if (AdManager* m = AdManager::instance.get()) m->FBLike(FBRewardCoins);
    // Choose comes after the manager call so that it sees a followed mark if that call has already
    // written one. Even without a manager the panel moves on to the next unfollowed network.
    Choose();
}
void SocialBtnsController::YoutubeClick() {
    if (AdManager* m = AdManager::instance.get()) m->YoutubeSubscribe(YoutubeRewardCoins);
    Choose();
}
void SocialBtnsController::TwitterClick() {
    if (AdManager* m = AdManager::instance.get()) m->TwitterFollow(TwitterRewardCoins);
    Choose();
}
void SocialBtnsController::InstagramClick() {
    if (AdManager* m = AdManager::instance.get()) m->InstagramFollow(InstagramRewardCoins);
    Choose();
}

void SocialBtnsController::Close() { services::show(Panel, false); }
