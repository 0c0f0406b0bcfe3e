/*
 * Runs the rating prompt and tells subscribers when the player has finished with it. StarClick
 * decides which of two buttons appears, and each of those marks the player as rated, raises the
 * success event and closes. Close by itself only reports to the advert manager and hides the page.
 * The subscriber list is static and shared by all instances, held as an immutable snapshot behind
 * an atomic pointer.
 */
#include "services/RatePopHandler.h"

#include <memory>

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Graphic.h"
#include "services/AdManager.h"
#include "services/PopupMotion.h"

rl::Ref<RatePopHandler> RatePopHandler::instance;

namespace {
struct Listener {
    int token;
    RatePopHandler::Handler fn;
};
using ListenerList = std::vector<Listener>;
// The whole list is replaced in one compare-and-swap; readers take a snapshot.
std::atomic<std::shared_ptr<const ListenerList>>& listeners() {
    static std::atomic<std::shared_ptr<const ListenerList>> l{std::make_shared<const ListenerList>()};
    return l;
}
// Atomic, so that two threads subscribing together get different tokens.
std::atomic<int> g_nextToken{1};
}  // namespace

int RatePopHandler::subscribeRateSuccess(Handler h) {
    const int token = g_nextToken++;
    auto cur = listeners().load();
    for (;;) {
        // A published list is never edited, as readers may be walking it; each change is made on a
        // private copy.
        auto next = std::make_shared<ListenerList>(*cur);
        next->push_back({token, h});
        // On failure the exchange loads the current list into cur, so the next pass copies the
        // other thread's change too instead of losing it. The weak form may also fail without
        // cause, which the loop absorbs.
        if (listeners().compare_exchange_weak(cur, std::shared_ptr<const ListenerList>(std::move(next)))) return token;
    }
}

void RatePopHandler::unsubscribeRateSuccess(int token) {
    auto cur = listeners().load();
    for (;;) {
        auto next = std::make_shared<ListenerList>();
        for (const Listener& l : *cur)
            if (l.token != token) next->push_back(l);
        if (listeners().compare_exchange_weak(cur, std::shared_ptr<const ListenerList>(std::move(next)))) return;
    }
}

int RatePopHandler::rateSuccessListeners() { return int(listeners().load()->size()); }

void RatePopHandler::raiseRateSuccess() {
    // The snapshot keeps this list alive during the calls, so a handler may subscribe or
    // unsubscribe without upsetting the loop. Such changes count from the next raise; a handler
    // removed meanwhile can still be called in this one.
    auto snapshot = listeners().load();
    for (const Listener& l : *snapshot)
        if (l.fn) l.fn();
}

void RatePopHandler::bind(rl::ClassBuilder<RatePopHandler>& b) {
    b.field("Root", &RatePopHandler::Root);
    b.field("PopUp", &RatePopHandler::PopUp);
    b.field("FillStars", &RatePopHandler::FillStars);
    b.field("RateBtn", &RatePopHandler::RateBtn);
    b.field("ThankYouBtn", &RatePopHandler::ThankYouBtn);
    b.field("Desc", &RatePopHandler::Desc);
    b.method<&RatePopHandler::StarClick>("StarClick");
    b.method<&RatePopHandler::RateClick>("RateClick");
    b.method<&RatePopHandler::ThankYouClick>("ThankYouClick");
    b.method<&RatePopHandler::Close>("Close");
}

void RatePopHandler::awake() {
    instance = this;
    services::show(Root, false);
}

void RatePopHandler::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

bool RatePopHandler::isOpen() const { return services::shown(Root); }

void RatePopHandler::Open() {
    services::show(Root, true);
    // Both buttons and all stars start hidden, so the player must pick stars before either way
    // forward appears.
    for (rl::GameObject* s : FillStars) services::show(s, false);
    services::show(ThankYouBtn, false);
    services::show(RateBtn, false);
    AdManager* m = AdManager::instance.get();
    // With no configured text, the label keeps what it already shows.
    if (m && !m->RateDesc.empty() && Desc) Desc->setText(m->RateDesc);
    services::panelEntrance(PopUp);
}

void RatePopHandler::StarClick(int StarCount) {
    services::show(RateBtn, false);
    services::show(ThankYouBtn, false);
    for (int i = 0; i < StarCount && i < int(FillStars.size()); ++i) services::show(FillStars[std::size_t(i)], true);
    // After opening, 4 lights entries 0 to 3 and offers RateBtn, while 3 lights entries 0 to 2 and
    // offers ThankYouBtn.
    services::show(StarCount >= 4 ? RateBtn : ThankYouBtn, true);
}

void RatePopHandler::RateClick() {
    rl::prefs::setString("IsRated", "true");
    rl::device::openURL("market://details?id=" + rl::device::appIdentifier());
    if (AdManager* m = AdManager::instance.get(); m && m->RateCoins > 0)
        m->startRoutine(m->AddCoinsWithDelay(2, m->RateCoins, AdManager::RewardDescType::Rating));
    // Listeners run before Close, so they are called ahead of RatePopupCheckDone and with Root not
    // yet hidden by it.
    raiseRateSuccess();
    Close();
}

void RatePopHandler::ThankYouClick() {
    rl::prefs::setString("IsRated", "true");
    raiseRateSuccess();
    Close();
}

void RatePopHandler::Close() {
    if (AdManager* m = AdManager::instance.get()) m->RatePopupCheckDone();
    services::show(Root, false);
}
