/*
 * Puts full-screen adverts, a banner and a timed loading overlay on screen through the ads system
 * of the world. Each show method passes allowed() and then the advert contract before it asks that
 * system for anything. An interstitial or app-open advert that shows is recorded in the contract;
 * one that can't is requested for a later call. ShowFakeLoading() starts a timer that update()
 * advances and that may end in ShowInterstitial(). The slider component at the end runs its own
 * timer and then calls ShowAppOpen() through the shared instance.
 */
#include "services/AD_Wrapper.h"

#include <algorithm>

#include "platform/ads/Ads.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "services/AdvertContract.h"
#include "services/ServiceSettings.h"

rl::Ref<AD_Wrapper> AD_Wrapper::instance;

void AD_Wrapper::bind(rl::ClassBuilder<AD_Wrapper>& b) {
    b.field("InterstitialEnabled", &AD_Wrapper::InterstitialEnabled);
    b.field("RewardedEnabled", &AD_Wrapper::RewardedEnabled);
    b.field("AppOpenEnabled", &AD_Wrapper::AppOpenEnabled);
    b.field("BannerEnabled", &AD_Wrapper::BannerEnabled);
    b.field("FakeLoadingTime", &AD_Wrapper::FakeLoadingTime);
    b.method<&AD_Wrapper::ShowInterstitial>("ShowInterstitial");
    b.method<&AD_Wrapper::ShowAppOpen>("ShowAppOpen");
    b.method<&AD_Wrapper::ShowFakeLoading>("ShowFakeLoading");
}

void AD_Wrapper::awake() {
    instance = this;
    services::AdvertContract::reset();  // one ad display service per launch
    if (rl::World* w = world()) rl::ads::install(*w, rl::engineConfig());
}

void AD_Wrapper::onDestroy() {
    // Cleared only while it still points here, so destroying an older component leaves a newer one
    // registered.
    if (instance.get() == this) instance = nullptr;
}

rl::ads::AdsSystem* AD_Wrapper::ads() const {
    rl::World* w = world();
    return w ? w->system<rl::ads::AdsSystem>() : nullptr;
}

// True only if ads() is not null, which is why the show methods use ads() without testing it. The
// format switch comes first, so a format that is off logs nothing.
bool AD_Wrapper::allowed(bool formatOn, const char* what) const {
    if (!formatOn) return false;
    if (rl::device::internetReachability() == rl::device::NetworkReachability::NotReachable) {
        rl::logInfo("AD_Wrapper: no internet, ", what, " skipped");
        return false;
    }
    return ads() != nullptr;
}

void AD_Wrapper::ShowInterstitial() {
    if (!allowed(InterstitialEnabled, "interstitial")) return;
    if (!services::AdvertContract::mayShow(services::FullScreen::Interstitial)) return;
    // Counts the attempts that pass both checks, including those for which no advert could be
    // shown.
    ++m_interstitialCalls;
    rl::logInfo("Interstitial Call Count: ", m_interstitialCalls);
    rl::ads::AdsSystem* s = ads();
    // Only an advert that really shows is recorded; a failed attempt asks for one instead, so a
    // later call may succeed.
    if (s->show(rl::ads::Format::Interstitial))
        services::AdvertContract::record(services::FullScreen::Interstitial);
    else
        s->request(rl::ads::Format::Interstitial);
}

void AD_Wrapper::ShowRewarded(std::function<void()> actionOnCompleted) {
    if (!allowed(RewardedEnabled, "rewarded video")) return;
    if (!services::AdvertContract::mayShowRewarded()) return;
    rl::ads::AdsSystem* s = ads();
    // On this path, as on the two returns above, actionOnCompleted is dropped without being
    // called, so callers must not wait for an answer.
    if (!s->isReady(rl::ads::Format::Rewarded) || s->showing()) {
        rl::logError("Rewarded ad is not ready yet.");
        s->request(rl::ads::Format::Rewarded);
        return;
    }
    s->show(rl::ads::Format::Rewarded, std::move(actionOnCompleted));
}

// Takes the same path as ShowInterstitial(), with its own switch and no call count.
void AD_Wrapper::ShowAppOpen() {
    if (!allowed(AppOpenEnabled, "app-open advert")) return;
    if (!services::AdvertContract::mayShow(services::FullScreen::AppOpen)) return;
    rl::ads::AdsSystem* s = ads();
    if (s->show(rl::ads::Format::AppOpen))
        services::AdvertContract::record(services::FullScreen::AppOpen);
    else
        s->request(rl::ads::Format::AppOpen);
}

// A call while the overlay is running restarts the bar, and its InterShow replaces the earlier
// one: true followed by false ends without an interstitial.
void AD_Wrapper::ShowFakeLoading(bool InterShow) {
    m_fakeLoading = true;
    m_fakeInterstitial = InterShow;
    m_fakeElapsed = 0;
    buildOverlay();
    if (m_overlay) m_overlay->setActive(true);
    // Draws the bar empty at once; otherwise it would keep the full state of the previous run
    // until the next update().
    refreshOverlay();
    if (rl::ads::AdsSystem* s = ads())
        s->setBanner(BannerEnabled && !services::advertsOff() &&
                     rl::device::internetReachability() != rl::device::NetworkReachability::NotReachable);
}

void AD_Wrapper::update() {
    if (!m_fakeLoading) return;
    rl::World* w = world();
    // Unscaled time keeps the bar moving while the game's time scale is zero.
    m_fakeElapsed += w ? w->time().unscaledDeltaTime : 0;
    refreshOverlay();
    if (m_fakeElapsed < FakeLoadingTime) return;
    // The flag, the overlay and the banner are all cleared before the interstitial is asked for,
    // so the two don't overlap.
    m_fakeLoading = false;
    if (m_overlay) m_overlay->setActive(false);
    if (rl::ads::AdsSystem* s = ads()) s->setBanner(false);
    if (m_fakeInterstitial) ShowInterstitial();
}

namespace {
rl::GameObject* addRectObject(rl::World& w, rl::Transform* parent, const char* name, rl::Vec2 amin, rl::Vec2 amax,
                              rl::Vec2 size, rl::Vec2 pos) {
    rl::GameObject* o = w.createObject(name, parent);
    auto* rt = o->addComponent<rl::RectTransform>();
    rt->anchorMin = amin;
    rt->anchorMax = amax;
    rt->sizeDelta = size;
    rt->setAnchoredPosition(pos);
    return o;
}
}  // namespace

void AD_Wrapper::buildOverlay() {
    // The overlay is built once, and later calls reuse it.
    if (m_overlay.get()) return;
    rl::World* w = world();
    if (!w) return;
    // Its own canvas, under the house adverts and above the game's pages.
    rl::GameObject* root = w->createObject("FakeLoadingOverlay", &transform());
    root->addComponent<rl::RectTransform>();
    auto* canvas = root->addComponent<rl::Canvas>();
    canvas->sortOrder = 29000;
    canvas->referenceResolution = {1280, 720};
    canvas->matchWidthOrHeight = 0.5f;
    m_overlay = root;

    rl::GameObject* back = addRectObject(*w, &root->transform(), "Backdrop", {0, 0}, {1, 1}, {0, 0}, {});
    auto* dim = back->addComponent<rl::Image>();
    dim->color = {0, 0, 0, 0.85f};  // catches touches: nothing under the overlay is pressed

    rl::GameObject* label =
        addRectObject(*w, &back->transform(), "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 60}, {0, 60});
    auto* text = label->addComponent<rl::Text>();
    text->setText("LOADING...");
    text->fontSize = 36;
    text->fontStyle = rl::Text::Bold;
    text->alignment = rl::Text::MiddleCenter;
    text->raycastTarget = false;

    rl::GameObject* frame =
        addRectObject(*w, &back->transform(), "BarFrame", {0.5f, 0.5f}, {0.5f, 0.5f}, {620, 36}, {});
    auto* frameImg = frame->addComponent<rl::Image>();
    frameImg->color = {1, 1, 1, 0.25f};
    frameImg->raycastTarget = false;
    // Stretched over the frame and 8 units smaller each way: 612 by 28 inside 620 by 36.
    rl::GameObject* bar = addRectObject(*w, &frame->transform(), "Bar", {0, 0}, {1, 1}, {-8, -8}, {});
    auto* barImg = bar->addComponent<rl::Image>();
    barImg->color = {0.95f, 0.75f, 0.2f, 1};
    barImg->type = rl::Image::Filled;
    barImg->fillMethod = rl::Image::Horizontal;
    barImg->raycastTarget = false;
    barImg->setFillAmount(0);
    m_overlayBar = barImg;
    // Stays hidden until ShowFakeLoading() switches it on.
    root->setActive(false);
}

void AD_Wrapper::refreshOverlay() {
    if (!m_overlay.get() || !m_overlayBar.get()) return;
    // Elapsed 1.5 of 3 seconds gives 0.5. A time of zero or less gives a full bar and avoids the
    // division.
    const float t = FakeLoadingTime > 0 ? std::clamp(m_fakeElapsed / FakeLoadingTime, 0.0f, 1.0f) : 1.0f;
    // The cast holds because buildOverlay() stores nothing but an Image in m_overlayBar.
    static_cast<rl::Image*>(m_overlayBar.get())->setFillAmount(t);
}

void ImageFillController::bind(rl::ClassBuilder<ImageFillController>& b) {
    b.field("fillingTime", &ImageFillController::fillingTime);
    b.field("targetFillValue", &ImageFillController::targetFillValue);
}

rl::Slider* ImageFillController::slider() const { return getComponent<rl::Slider>(); }

// Every switch-on starts the fill again from zero, even if the last one was cut short.
void ImageFillController::onEnable() {
    m_elapsed = 0;
    m_filling = true;
    if (rl::Slider* s = slider()) s->setValue(0);
}

void ImageFillController::update() {
    if (!m_filling) return;
    m_elapsed += rl::Time::deltaTime();
    const float progress = fillingTime > 0 ? std::clamp(m_elapsed / fillingTime, 0.0f, 1.0f) : 1.0f;
    // The slider may be missing; the timer still runs and the advert is still asked for.
    rl::Slider* s = slider();
    if (progress < 1) {
        // After 0.5 of 2 seconds the slider stands at a quarter of the target.
        if (s) s->setValue(targetFillValue * progress);
        return;
    }
    m_filling = false;
    if (s) s->setValue(targetFillValue);
    // The bar is hidden before the advert is asked for. The rest of this method still runs, and
    // the log line appears whether or not an advert was shown.
    gameObject()->setActive(false);
    if (AD_Wrapper* ads = AD_Wrapper::instance.get()) ads->ShowAppOpen();
    rl::logInfo("SHOW OPEN");
}
