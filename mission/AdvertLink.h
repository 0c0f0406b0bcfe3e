#pragma once
// What the mission and menu pages ask of the advert manager, the pages' one way to
// adverts. The advert manager of the start scene implements this and sets
// `AdvertLink::instance` when it is created (clearing it when destroyed); with no
// advert manager the handle is null and every caller skips its announcement and runs
// its continuation at once. The videos and the loading overlay go on through the
// ad display service, and do nothing without it.
#include <functional>

/// The pages announced to the advert manager, with the numbers it keys on.
enum class PageType : int {
    Menu = 0,
    LvlSelection = 1,
    Upgrade = 2,
    InGame = 3,
    LC = 4,
    LF = 5,
    PreLF = 6,
    PLFToLF = 7,
    PLFToGame = 8,
    PauseReset = 9,
    LCPage = 10,
    LFPage = 11,
};

class AdvertLink {
public:
    virtual ~AdvertLink() = default;

    /// The advert manager of this run, or null when there is none.
    static AdvertLink* instance;

    /// A page was shown or left: the advert manager schedules its actions.
    virtual void RunActions(PageType page, int missionNumber, int score) = 0;
    /// Runs `continuation` exactly once: at once when no rating prompt is due,
    /// else when the prompt closes.
    virtual void ShowRatePopWithCallback(int missionNumber, std::function<void()> continuation) = 0;
    /// Runs `continuation` exactly once: at once unless a gun-unlock offer is shown
    /// for this mission, else when that offer closes.
    virtual void CheckUpgradeUnlockPopup(int missionNumber, std::function<void()> continuation) = 0;
    /// Plays a rewarded video; `onEarned` runs on the main thread once it was watched
    /// to its end, and never when no video is shown or it is cut short.
    virtual void ShowRewarded(std::function<void()> onEarned) = 0;
    /// The loading overlay shown while a mission loads; `InterShow` asks for an
    /// interstitial when it ends.
    virtual void ShowFakeLoading(bool InterShow) = 0;
    /// Opens the maker's store listing.
    virtual void ShowMoreGames() = 0;
    /// Open the maker's privacy-policy or terms-of-service page in the browser.
    virtual void Privacypolicybuttonfunction() = 0;
    virtual void Termsofserviceuttonfunction() = 0;
};
