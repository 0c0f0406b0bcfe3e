/*
 * Keeps one record per process of when full-screen adverts started and how many there were, and
 * answers from it whether another may start. mayShow only reads that record and record only writes
 * it, so a caller has to ask first and then report the start, or later answers will not count it.
 * The mission flag is set separately and blocks every kind while it is true. The two clamp
 * functions use none of this state.
 */
#include "services/AdvertContract.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "services/ServiceSettings.h"

namespace services {

namespace {
struct State {
    bool inMission = false;
    int shown = 0;
    // Far in the past, so the first advert passes both gap tests even at time 0.
    double lastAny = -1e9;           // real seconds
    double lastInterstitial = -1e9;  // real seconds
};
State& st() {
    static State s;
    return s;
}
const char* kindName(FullScreen k) {
    switch (k) {
        case FullScreen::Interstitial:
            return "interstitial";
        case FullScreen::AppOpen:
            return "app-open advert";
        case FullScreen::MenuAdvert:
            return "menu advert";
    }
    return "advert";
}
// Unscaled time keeps the gaps in real seconds when the game is slowed or paused; without a world
// the clock reads 0.
double now() { return rl::World::current() ? rl::Time::unscaledTime() : 0.0; }
}  // namespace

bool AdvertContract::mayShow(FullScreen kind) {
    const char* why = nullptr;
    const double t = now();
    // The first rule that matches supplies the logged reason. After an interstitial at 100 s,
    // every kind is refused at 103 s; at 110 s a menu advert passes, but another interstitial
    // waits until 130 s.
    if (advertsOff())
        why = "adverts are switched off";
    else if (st().inMission)
        why = "a mission is being played";
    else if (st().shown >= kMaxFullScreenPerLaunch)
        why = "this launch has had its share of full-screen adverts";
    else if (t - st().lastAny < kMinFullScreenGap)
        why = "another full-screen advert started moments ago";
    else if (kind == FullScreen::Interstitial && t - st().lastInterstitial < kMinInterstitialGap)
        why = "the last interstitial is too recent";
    if (!why) return true;
    rl::logInfo("Advert contract: no ", kindName(kind), " now: ", why);
    return false;
}

void AdvertContract::record(FullScreen kind) {
    const double t = now();
    st().lastAny = t;
    // Other kinds move only the general gap, so an app-open advert does not restart the longer
    // interstitial wait.
    if (kind == FullScreen::Interstitial) st().lastInterstitial = t;
    ++st().shown;
}

bool AdvertContract::mayShowRewarded() { return !advertsOff(); }

void AdvertContract::setInMissionPlay(bool playing) { st().inMission = playing; }
bool AdvertContract::inMissionPlay() { return st().inMission; }

int AdvertContract::clampAdDelay(int seconds) {
    // A value equal to the floor passes without a warning: 30 and 90 come back unchanged, while
    // 10, 0 or a negative number becomes 30.
    if (seconds >= kMinInterstitialGap) return seconds;
    rl::logWarning("Advert contract: the configuration asks for ", seconds, " s between interstitials; kept at ",
                   kMinInterstitialGap, " s");
    return kMinInterstitialGap;
}

int AdvertContract::clampAdStartDelay(int seconds) {
    if (seconds >= kMinInterstitialStart) return seconds;
    rl::logWarning("Advert contract: the configuration asks for the first interstitial after ", seconds, " s; kept at ",
                   kMinInterstitialStart, " s");
    return kMinInterstitialStart;
}

int AdvertContract::shownThisLaunch() { return st().shown; }
// Also clears the mission flag, along with the count and both times.
void AdvertContract::reset() { st() = State{}; }

}  // namespace services
