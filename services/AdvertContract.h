#pragma once
// The advert contract: limits on full-screen adverts that no remote configuration
// can lift. They sit just outside the pacing the advert manager is tuned with by
// default (90 s between interstitials, none in the first 60 s), so the tuned
// pacing always holds and only a document asking for more is cut back.
//
//  - No full-screen advert while a mission is being played.
//  - Two full-screen adverts of any kind (interstitial, app-open, menu advert)
//    start at least kMinFullScreenGap seconds of real time apart; two
//    interstitials at least kMinInterstitialGap apart.
//  - At most kMaxFullScreenPerLaunch full-screen adverts per launch.
//  - The setting "AdvertsOff" switches every advert off, rewarded videos too.
namespace services {

enum class FullScreen { Interstitial, AppOpen, MenuAdvert };

class AdvertContract {
public:
    static constexpr float kMinFullScreenGap = 5.0f;  ///< real seconds between any two
    static constexpr int kMinInterstitialGap = 30;    ///< seconds; the floor of AdDelay
    static constexpr int kMinInterstitialStart = 30;  ///< seconds of game time; the floor of AdStartdelay
    static constexpr int kMaxFullScreenPerLaunch = 20;

    /// Whether an advert of this kind may start now; logs the reason when not.
    static bool mayShow(FullScreen kind);
    /// A full-screen advert of this kind started now.
    static void record(FullScreen kind);
    /// Rewarded videos are chosen by the player; only the off switch stops them.
    static bool mayShowRewarded();

    /// Set by the page announcements: a mission is being played.
    static void setInMissionPlay(bool playing);
    static bool inMissionPlay();

    /// Remote values cut back to the limits, with one log line when they are.
    static int clampAdDelay(int seconds);
    static int clampAdStartDelay(int seconds);

    static int shownThisLaunch();
    /// A new launch (the ad display service's creation; tests).
    static void reset();
};

}  // namespace services
