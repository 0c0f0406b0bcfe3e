#pragma once
// The ad display service: the one component through which the game puts adverts
// on screen. It lives in the start scene for the whole run and is reached through
// `AD_Wrapper::instance`; callers do nothing without it. It stands on the ads
// layer (platform/ads), which draws our own house adverts.
//
// Nothing is shown, and no reward action runs, when the device reports no
// internet or when the remote switch of that format is off.
#include <functional>
#include <string>

#include "platform/core/Registry.h"

namespace rl {
class Slider;
namespace ads {
class AdsSystem;
}
}  // namespace rl

class AD_Wrapper : public rl::Component {
    RL_CLASS(AD_Wrapper, rl::Component)
public:
    static void bind(rl::ClassBuilder<AD_Wrapper>& b);

    static rl::Ref<AD_Wrapper> instance;

    // Remote on/off switch per format (start-scene settings; the remote
    // configuration may change them at run time).
    bool InterstitialEnabled = true;
    bool RewardedEnabled = true;
    bool AppOpenEnabled = true;
    bool BannerEnabled = true;
    /// Seconds of real time the loading overlay takes to fill.
    float FakeLoadingTime = 3.0f;

    /// Shows a ready interstitial; returns at once.
    void ShowInterstitial();
    /// Plays a rewarded video; `actionOnCompleted` runs on the main thread once the
    /// video has been watched to its end, and never otherwise.
    void ShowRewarded(std::function<void()> actionOnCompleted);
    void ShowAppOpen();
    /// The loading overlay: a bar filling over FakeLoadingTime beside a banner;
    /// `InterShow` asks for an interstitial when it ends.
    void ShowFakeLoading(bool InterShow);
    bool FakeLoadingShown() const { return m_fakeLoading; }

    int Interstitialcallcount() const { return m_interstitialCalls; }

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    bool allowed(bool formatOn, const char* what) const;
    rl::ads::AdsSystem* ads() const;
    void buildOverlay();
    void refreshOverlay();

    int m_interstitialCalls = 0;
    bool m_fakeLoading = false;
    bool m_fakeInterstitial = false;
    float m_fakeElapsed = 0;
    rl::Ref<rl::GameObject> m_overlay;    // built on first use, under this object
    rl::Ref<rl::Component> m_overlayBar;  // the bar's Image
};

/// The app-open loading bar: a slider kept across scene loads that fills from 0
/// to the target over `fillingTime` each time it is switched on, then hides
/// itself and asks for an app-open advert.
class ImageFillController : public rl::Component {
    RL_CLASS(ImageFillController, rl::Component)
public:
    static void bind(rl::ClassBuilder<ImageFillController>& b);

    float fillingTime = 2.0f;      ///< seconds of game time
    float targetFillValue = 1.0f;  ///< slider value at the end

    void onEnable() override;
    void update() override;

private:
    rl::Slider* slider() const;
    float m_elapsed = 0;
    bool m_filling = false;
};
