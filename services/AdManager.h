#pragma once
// The advert manager: the service object of the start scene, alive for the whole
// run and reached through `AdManager::instance` (and, by the mission and menu
// pages, through AdvertLink). It plays the splash movie, counts launches, opens
// the welcome page on the first launch and hands over to the menu; every page
// announces itself to RunActions, from which it paces interstitials, opens menu
// adverts and prompts and sends one-time event reports. The remote configuration
// writes its values straight into the settings below.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mission/AdvertLink.h"
#include "platform/core/Registry.h"

namespace rl {
class Texture;
}

class AdManager : public rl::Component, public AdvertLink {
    RL_CLASS(AdManager, rl::Component)
public:
    static void bind(rl::ClassBuilder<AdManager>& b);

    using PageType = ::PageType;
    enum class GameCategory : int { Driving = 0, Simulation, Action, Racing, Casual, Tapping, Match3, Other };
    enum class GameResolution : int { LandScape = 0, Portrait = 1 };
    enum class RewardType : int { WelcomeGift = 0, Coins, DoubleCoins, Resume, WatchVideoAgain, fullNitro };
    enum class RewardDescType : int { WelcomeGift = 0, WatchVideo, Sharing, Rating, Notification, Other };

    using RewardVideoCallback = std::function<void(bool isRewarded)>;
    using RatePopupCallback = std::function<void()>;
    using UpgradeUnlockCallback = std::function<void()>;

    static rl::Ref<AdManager> instance;

    // ---- settings (scene values; "XML" ones are overwritten by the remote configuration) ----
    rl::GameObject* Loading = nullptr;  ///< the start scene's loading overlay
    int Game_Category = int(GameCategory::Action);
    int Game_Resolution = int(GameResolution::LandScape);
    float menuAdDelay = 1;  ///< seconds between opening the menu-advert page and showing its picture
    std::string AllCommonUrl;
    std::string MenuAdUrl;
    std::vector<int> RatingPopInLevels, SharingPopInLevels, Watchvideoupgradelevelcomplete;
    std::string ShareUrl = "https://ridgeline.example/s";
    /// The maker's pages: the settings of that name (ServiceSettings), read when created.
    std::string Privacypolicyurl;
    std::string Termofserviceurl;
    float PopUpDelayTime = 1;
    int WelcomeGiftReward = 500;
    std::string RateDesc, ShareDesc;
    std::vector<int> AdInPages{1, 0, 0, 4, 0, 6};
    std::vector<int> MenuAdInPages{1, 0, 0, 0, 0};
    int AdsStartFromSession = 2;
    int IsMoreGamesOn = 0;
    std::vector<int> RotationAdsList{1}, RotationVideoAdsList{1};
    int AdDelay = 90;
    int AdStartdelay = 60;
    float LcAdDelay = 0, LfAdDelay = 0, PreLfAdDelay = 0, LsAdDelay = 0, UpgradeAdDelay = 0;
    int RateCoins = 100, ShareCoins = 100;
    int RewardToWatchAnotherVideo = 250;
    std::string MgLink, ExitLink;
    int DailyRewardStartFromSessionCount = 2;
    int PlayServicesStartFrom = 2;
    int IsMenuAdOnlyOnce = 1;
    std::string PhpEventUrl;
    std::string GameName = "Ridgeline";
    rl::Transform* Canvasobj = nullptr;
    /// The page-triggered interstitial, switched on when an interstitial is due.
    rl::GameObject* Interstitialtrigger = nullptr;
    /// The app-open loading bar, switched on when the app comes back to the foreground.
    rl::GameObject* Appopenbar = nullptr;
    // Pages of the maker (settings).
    std::string DeveloperPageUrl = "market://details?id=com.ridgeline.games";
    std::string FacebookPageUrl = "https://www.facebook.com/ridgelinegame";
    std::string YoutubeChannelUrl = "https://www.youtube.com/@ridgelinegame";
    std::string TwitterPageUrl = "https://twitter.com/ridgelinegame";
    std::string InstagramPageUrl = "https://www.instagram.com/ridgelinegame";

    // ---- state (per run) ----
    int SessionCount = 0;
    float LastAdShownTime = -90;
    int AdIndexAtRAdsList = -1, AdIndexAtVideoRAdsList = -1;
    int RotationAdCheckCount = 0, RotationVideoAdCheckCount = 0;
    int VideoRewardCoins = 0;
    RewardType VideoRewardType = RewardType::WelcomeGift;
    RewardVideoCallback RewardSuccessEvent;
    RatePopupCallback RateSuccessEvent;
    UpgradeUnlockCallback UpgradeSuccessEvent;
    std::vector<std::shared_ptr<rl::Texture>> MenuAdTextures;
    std::vector<std::string> MenuAdImgLink, MenuAdLinkTo;
    int CurrentMenuAdIndex = -1;
    std::vector<std::shared_ptr<rl::Texture>> MgImgList;
    std::vector<std::string> MgImgLinkList, MgLinkToList;
    bool IsMenuAdOpenedInMenu = false, IsMenuAdOpenedInLvlSelection = false, IsMenuAdOpenedInUpgrade = false,
         IsMenuAdOpenedInLC = false, IsMenuAdOpenedInLF = false;
    bool IsMenuLoaded = false;
    bool IsMenuadloaded = false;
    bool Sessionpopupopened = false;
    bool isPopUpOpened = false;
    std::string CurrentPageName;
    std::vector<rl::GameObject*> Allpopups;

    // ---- AdvertLink: called by the game's pages ----
    void RunActions(PageType CurrentPage, int LvlNo, int score) override;
    void ShowRatePopWithCallback(int LvlNo, std::function<void()> SuccessCallback) override;
    void CheckUpgradeUnlockPopup(int LvlNo, std::function<void()> SuccessCallback) override;
    void ShowMoreGames() override;
    void ShowRewarded(std::function<void()> onEarned) override;
    void ShowFakeLoading(bool InterShow) override;
    /// A page announcement by number for mission 1, for scene bindings.
    void AnnouncePage(int page);
    void ShowAchievements() {}
    void ShowLeaderBoards() {}
    void SubmitScore(int) {}
    void UnlockAchievements(int) {}
    void Privacypolicybuttonfunction() override;
    void Termsofserviceuttonfunction() override;
    static bool isWifi_OR_Data_Availble();

    // ---- the service layer ----
    void LoadFirstScene();
    rl::Routine OpenMenuScene(float waitTime, bool IsFromXml);
    void SetInitialAdIndex(bool IsGotXmlData);
    void SetCurrentMenuAdIndex();
    void RatePopupCheckDone();
    void UpgradeUnlockPopupCheckDone();
    void ShowRatePopUp();
    void ShowSharePopUp();
    void Opensessionbasedpopups();
    void ShowAd();
    void RequestAd();
    void RequestAdWithDelay();
    void RequestRewardVideo();
    void setNextInterstitialAdIndex();
    void setNextVideoAdIndex();
    bool CheckAndDisplayRatePopUp(int LvlNo);
    bool CheckAndDisplayPopUp(int LvlNo);
    void ShowRewardVideo(int coins, RewardType type);
    void ShowRewardVideoWithCallback(RewardVideoCallback SuccessCallback);
    void VideoWatchedSuccessfully(bool isRewarded);
    rl::Routine AddCoinsWithDelay(float waitTime, int coins, RewardDescType TypeofDesc);
    rl::Routine PassEvent(std::string Buttonref);
    void FacebookShare(int rewardCoins);
    void ShareIT();
    void YoutubeSubscribe(int rewardCoins);
    void TwitterFollow(int rewardCoins);
    void FBLike(int rewardCoins);
    void InstagramFollow(int rewardCoins);
    void ShowSocialBtns();
    void HideSocialBtns();
    void ShowLCMoreGames();
    void HideLCMoreGames();
    void ShowToast(std::string msg);
    static void CloseAllactivepopups();
    static bool Checkanyactivepopupmethod();

    /// The one-time event report: sent when its marker is not yet stored.
    void OneTimeEvent(const std::string& name, const std::string& marker);
    /// The last page announced (the exit prompt listens on the menu page only).
    PageType currentPage() const { return m_page; }
    /// The start-up steps have run (after the splash movie).
    bool startedUp() const { return m_startedUp; }
    /// The picture currently on the menu-advert page, or null.
    std::shared_ptr<rl::Texture> menuAdPicture() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onDestroy() override;

private:
    void startUp();
    void menuAdvertStep(int slot, bool& shownFlag, bool alwaysSetFlag);
    void socialFollow(const std::string& url, const char* usedKey, int rewardCoins);
    bool m_startedUp = false;
    std::uint64_t m_resumes = 0;
    int m_sceneCallback = -1;
    PageType m_page = PageType::PauseReset;
};
