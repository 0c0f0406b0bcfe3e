// The advert manager's small services: video rewards, delayed cash, event
// reports, sharing and following, toasts and the cross-promotion panels.
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/net/Net.h"
#include "platform/store/Prefs.h"
#include "services/AdManager.h"
#include "services/IAPCallbacksHandler.h"
#include "services/MoreGamesHandler.h"
#include "services/SocialBtnsController.h"
#include "services/WebViewController.h"

// Only stores the amount and kind in the object's fields. VideoWatchedSuccessfully passes neither
// of them on, just the rewarded flag.
void AdManager::ShowRewardVideo(int coins, RewardType type) {
    rl::logInfo("------------ ShowRewardVideo Ad ----------- AdIndexAtVideoRAdsList=", AdIndexAtVideoRAdsList);
    VideoRewardCoins = coins;
    VideoRewardType = type;
}

// Holds one callback at a time: a second call before a result arrives replaces the first callback,
// which is then not called.
void AdManager::ShowRewardVideoWithCallback(RewardVideoCallback SuccessCallback) {
    rl::logInfo("------------ ShowRewardVideoWithCallback Ad ----------- AdIndexAtVideoRAdsList=",
                AdIndexAtVideoRAdsList);
    RewardSuccessEvent = std::move(SuccessCallback);
}

void AdManager::VideoWatchedSuccessfully(bool isRewarded) {
    if (RewardSuccessEvent) {
        // The callback is taken out and the member cleared before the call, so it runs once and
        // may itself register a new callback without losing it afterwards. The explicit null is
        // needed because a moved-from std::function is not guaranteed to be empty.
        auto cb = std::move(RewardSuccessEvent);
        RewardSuccessEvent = nullptr;
        cb(isRewarded);
        return;
    }
    // Reached only when no callback was waiting, so one result goes to the callback or to this
    // handler, never to both.
    IAPCallbacksHandler::VideoRewardCallback(isRewarded);
}

rl::Routine AdManager::AddCoinsWithDelay(float waitTime, int coins, RewardDescType TypeofDesc) {
    co_await rl::WaitSeconds{waitTime};
    IAPCallbacksHandler::AddCoins(coins, TypeofDesc, RewardType::Coins);
}

namespace {
// The report page reads both values between single quotes; each value is
// percent-encoded, so no event or game name can end the quotes or add a parameter.
std::string eventAddress(const std::string& endpoint, const std::string& event, const std::string& game) {
    std::string url = endpoint;
    // Picks the joint by what the endpoint already holds: "report" gets '?', "report?v=1" gets
    // '&', and "report?" or "report?v=1&" gets nothing. back() needs no empty check, because this
    // branch is reached only when a '?' was found.
    if (url.find('?') == std::string::npos)
        url += '?';
    else if (url.back() != '?' && url.back() != '&')
        url += '&';
    return url + "passedValue='" + rl::net::urlEncode(event) + "'&gameName='" + rl::net::urlEncode(game) + "'";
}
}  // namespace

// The name is taken by value because the routine suspends while the request runs, and a reference
// could outlive the caller's string. An empty report address ends the routine before any request
// is made.
rl::Routine AdManager::PassEvent(std::string Buttonref) {
    if (PhpEventUrl.empty()) {
        rl::logInfo("Event ", Buttonref, " not reported: no report address is set");
        co_return;
    }
    const std::string url = eventAddress(PhpEventUrl, Buttonref, GameName);
    rl::logInfo("-------FinalUrl=", url);
    rl::net::RequestOptions opts;
    opts.connectTimeoutMs = 5000;
    opts.totalTimeoutMs = 10000;
    opts.maxBytes = 16 * 1024;  // the answer is never read
    rl::net::Request req = rl::net::get(url, opts);
    co_await rl::net::waitFor(req);
    rl::logInfo("---- URL Hit Successfully");
}

void AdManager::FacebookShare(int rewardCoins) {
    WebViewController* bridge = WebViewController::instance.get();
    // Coins depend on the bridge existing and reporting that the share page opened; the null test
    // comes first, so a missing bridge takes the same error path.
    if (!bridge || !bridge->FacebookShare(ShareUrl)) {
        rl::logError("AdManager: the share page could not be opened");
        return;
    }
    if (rewardCoins > 0) startRoutine(AddCoinsWithDelay(2, rewardCoins, RewardDescType::Sharing));
}

void AdManager::ShareIT() {
    if (WebViewController* bridge = WebViewController::instance.get()) bridge->ShareIt(int(RewardDescType::Sharing));
}

// Shared by the four follow buttons, which differ only in address and key. The key is stored
// whatever the reward is; a reward of zero or less starts no coin routine, and a positive one is
// added after two seconds.
void AdManager::socialFollow(const std::string& url, const char* usedKey, int rewardCoins) {
    rl::device::openURL(url);
    rl::prefs::setString(usedKey, "true");
    if (rewardCoins > 0) startRoutine(AddCoinsWithDelay(2, rewardCoins, RewardDescType::Sharing));
}

void AdManager::FBLike(int rewardCoins) { socialFollow(FacebookPageUrl, "FacebookUsed", rewardCoins); }
void AdManager::YoutubeSubscribe(int rewardCoins) { socialFollow(YoutubeChannelUrl, "YoutubeUsed", rewardCoins); }
void AdManager::TwitterFollow(int rewardCoins) { socialFollow(TwitterPageUrl, "TwitterUsed", rewardCoins); }
void AdManager::InstagramFollow(int rewardCoins) { socialFollow(InstagramPageUrl, "InstagramUsed", rewardCoins); }

// The panel calls below look up their controller each time and do nothing while its instance is
// null.
void AdManager::ShowSocialBtns() {
    if (SocialBtnsController* p = SocialBtnsController::instance.get()) p->Open();
}
void AdManager::HideSocialBtns() {
    if (SocialBtnsController* p = SocialBtnsController::instance.get()) p->Close();
}
void AdManager::ShowLCMoreGames() {
    if (MoreGamesHandler* p = MoreGamesHandler::instance.get()) p->Open();
}
void AdManager::HideLCMoreGames() {
    if (MoreGamesHandler* p = MoreGamesHandler::instance.get()) p->Close();
}

void AdManager::ShowToast(std::string msg) {
    if (WebViewController* bridge = WebViewController::instance.get()) bridge->ShowToastMsg(msg);
}
