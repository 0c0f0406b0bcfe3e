/*
 * Fetches two XML documents and writes their settings into the advert manager. start launches one
 * routine for each; the routine waits for its request, keeps the parsed document and passes its
 * root node to the matching Read method. Reading the menu adverts starts the pictures: advert
 * picture 0 first and the others once it has arrived, while the more-games pictures load one after
 * another until their list can be built. m_fetching counts the requests in flight over all of
 * these routines. Either document may arrive first, and both paths ask mayHandOver before opening
 * the menu scene.
 */
#include "services/XMLLoadHandler.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/net/Net.h"
#include "platform/store/Prefs.h"
#include "services/AdManager.h"
#include "services/AdvertContract.h"
#include "services/MenuAdPageHandler.h"
#include "services/MoreGamesHandler.h"
#include "services/WebViewController.h"
#include "services/WelcomePageHandler.h"

namespace {
// start launches the routines by these names, so they must match the names registered in bind.
const rl::NameId kLoadAllCommonXMLId = rl::intern("LoadAllCommonXML");
const rl::NameId kLoadMenuAdXMLId = rl::intern("LoadMenuAdXML");
}  // namespace

rl::Ref<XMLLoadHandler> XMLLoadHandler::Instance;

void XMLLoadHandler::bind(rl::ClassBuilder<XMLLoadHandler>& b) {
    b.routine("LoadAllCommonXML", &XMLLoadHandler::LoadAllCommonXML);
    b.routine("LoadMenuAdXML", &XMLLoadHandler::LoadMenuAdXML);
}

rl::net::RequestOptions& XMLLoadHandler::documentOptions() {
    // One static object is handed out by reference, so a limit changed by a caller holds for later
    // document requests too.
    static rl::net::RequestOptions o = [] {
        rl::net::RequestOptions d;
        d.connectTimeoutMs = 5000;
        d.totalTimeoutMs = 15000;
        d.maxBytes = 256 * 1024;
        d.maxRedirects = 3;
        return d;
    }();
    return o;
}

rl::net::RequestOptions& XMLLoadHandler::pictureOptions() {
    static rl::net::RequestOptions o = [] {
        rl::net::RequestOptions d;
        d.connectTimeoutMs = 5000;
        d.totalTimeoutMs = 20000;
        // 4 shifted left by 20 is 4 * 1,048,576 = 4,194,304 bytes.
        d.maxBytes = 4u << 20;
        d.maxRedirects = 3;
        d.maxPictureSide = 2048;
        return d;
    }();
    return o;
}

void XMLLoadHandler::awake() { Instance = this; }

void XMLLoadHandler::onDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void XMLLoadHandler::start() {
    IsXmlDataLoaded = false;
    startRoutine(kLoadAllCommonXMLId);
    startRoutine(kLoadMenuAdXMLId);
}

namespace {
// One document: fetched, parsed, and handed to `apply` with its root (empty when
// the document could not be read).
struct Fetch {
    const char* startLine;
    const char* rootName;
};
}  // namespace

rl::Routine XMLLoadHandler::LoadAllCommonXML() {
    AdManager* m = AdManager::instance.get();
    if (!m || m->AllCommonUrl.empty()) {
        rl::logInfo("No configuration host set; the built-in settings stay");
        co_return;
    }
    if (!AdManager::isWifi_OR_Data_Availble()) {
        rl::logInfo("No Internet Connection to get XML data");
        co_return;
    }
    rl::logInfo("------------------------XML Reader Start");
    ++m_fetching;
    rl::net::Request req = rl::net::get(m->AllCommonUrl, documentOptions());
    co_await rl::net::waitFor(req);
    // The count drops straight after the wait, ahead of the error return, so a failed request does
    // not leave it raised.
    --m_fetching;
    if (!req->ok()) {
        rl::logInfo("---------- error DoSomething");
        rl::logWarning("Configuration ", m->AllCommonUrl, " not read: ", req->error());
        co_return;
    }
    rl::logInfo("implement code");
    // The document goes into a member, not a local, so it stays alongside MainNode after the
    // routine has ended.
    m_commonDoc = rl::XmlDocument::parse(req->text());
    // A parse error is logged but does not end the routine; whether a GameData root was found
    // decides if anything is read.
    if (!m_commonDoc.ok()) rl::logError("----------------Error loading :\n", m_commonDoc.error());
    rl::logInfo("------------------------ loaded");
    MainNode = m_commonDoc.root("GameData");
    if (MainNode) ReadAllCommonXmlData();
}

// Takes the same steps as LoadAllCommonXML but runs beside it, so the common settings may or may
// not be in place when this document is read.
rl::Routine XMLLoadHandler::LoadMenuAdXML() {
    AdManager* m = AdManager::instance.get();
    if (!m || m->MenuAdUrl.empty()) co_return;
    if (!AdManager::isWifi_OR_Data_Availble()) {
        rl::logInfo("No Internet Connection to get XML data");
        co_return;
    }
    rl::logInfo("------------------------MenuAdXML Reader Start");
    ++m_fetching;
    rl::net::Request req = rl::net::get(m->MenuAdUrl, documentOptions());
    co_await rl::net::waitFor(req);
    --m_fetching;
    if (!req->ok()) {
        rl::logInfo("---------- error DoSomething");
        rl::logWarning("Menu adverts ", m->MenuAdUrl, " not read: ", req->error());
        co_return;
    }
    rl::logInfo("implement code");
    m_menuAdDoc = rl::XmlDocument::parse(req->text());
    if (!m_menuAdDoc.ok()) rl::logError("----------------Error loading :\n", m_menuAdDoc.error());
    rl::logInfo("------------------------ loaded");
    MainMenuAdNode = m_menuAdDoc.root("games");
    if (MainMenuAdNode) ReadMenuAdXmlData();
}

bool XMLLoadHandler::mayHandOver() const {
    WelcomePageHandler* w = WelcomePageHandler::instance.get();
    // A missing welcome page counts as closed, but a missing preference counts as "false", so the
    // configuration does not open the menu scene until the gift flag has been stored.
    return !(w && w->isOpen()) && rl::prefs::getString("IsGotWelcomeGift", "false") == "true";
}

void XMLLoadHandler::ReadAllCommonXmlData() {
    AdManager* m = AdManager::instance.get();
    if (!m) return;
    rl::logInfo("---------- ReadingXmlData ------------");
    // The settings start as a copy of the manager's current values, so whatever the reader leaves
    // untouched is written back unchanged.
    services::CommonSettings s;
    s.RatingPopInLevels = m->RatingPopInLevels;
    s.SharingPopInLevels = m->SharingPopInLevels;
    s.Watchvideoupgradelevelcomplete = m->Watchvideoupgradelevelcomplete;
    s.RateCoins = m->RateCoins;
    s.ShareCoins = m->ShareCoins;
    s.RotationAdsList = m->RotationAdsList;
    s.RotationVideoAdsList = m->RotationVideoAdsList;
    s.RateDesc = m->RateDesc;
    s.ShareDesc = m->ShareDesc;
    s.LcAdDelay = m->LcAdDelay;
    s.LfAdDelay = m->LfAdDelay;
    s.PreLfAdDelay = m->PreLfAdDelay;
    s.LsAdDelay = m->LsAdDelay;
    s.UpgradeAdDelay = m->UpgradeAdDelay;
    s.AdDelay = m->AdDelay;
    s.AdStartdelay = m->AdStartdelay;
    s.ShareUrl = m->ShareUrl;
    s.AdInPages = m->AdInPages;
    s.MenuAdInPages = m->MenuAdInPages;
    s.AdsStartFromSession = m->AdsStartFromSession;
    s.IsMoreGamesOn = m->IsMoreGamesOn;
    s.IsMenuAdOnlyOnce = m->IsMenuAdOnlyOnce;
    const services::ReadResult r = services::readCommonConfig(MainNode, s);
    m->RatingPopInLevels = s.RatingPopInLevels;
    m->SharingPopInLevels = s.SharingPopInLevels;
    m->Watchvideoupgradelevelcomplete = s.Watchvideoupgradelevelcomplete;
    m->RateCoins = s.RateCoins;
    m->ShareCoins = s.ShareCoins;
    m->RotationAdsList = s.RotationAdsList;
    m->RotationVideoAdsList = s.RotationVideoAdsList;
    m->RateDesc = s.RateDesc;
    m->ShareDesc = s.ShareDesc;
    m->LcAdDelay = s.LcAdDelay;
    m->LfAdDelay = s.LfAdDelay;
    m->PreLfAdDelay = s.PreLfAdDelay;
    m->LsAdDelay = s.LsAdDelay;
    m->UpgradeAdDelay = s.UpgradeAdDelay;
    m->AdDelay = services::AdvertContract::clampAdDelay(s.AdDelay);
    m->AdStartdelay = services::AdvertContract::clampAdStartDelay(s.AdStartdelay);
    // This must follow the clamp, because it uses the clamped value: an AdDelay of 30 gives -30,
    // so at time 0 a full delay has already passed.
    if (r.delaysRead) m->LastAdShownTime = -float(m->AdDelay);
    m->ShareUrl = s.ShareUrl;
    m->AdInPages = s.AdInPages;
    m->MenuAdInPages = s.MenuAdInPages;
    m->AdsStartFromSession = s.AdsStartFromSession;
    m->IsMoreGamesOn = s.IsMoreGamesOn;
    m->IsMenuAdOnlyOnce = s.IsMenuAdOnlyOnce;
    // Value 0 opens the menu scene here, with no picture to wait for; value 1 is left to
    // LoadMenuAd, which opens it once picture 0 is in. The test stands before the completeness
    // check, so a document that breaks off later still gets this far.
    if (r.menuAdInPagesRead && mayHandOver() && m->MenuAdInPages[0] == 0) {
        rl::logError("xml load handler call menuscene medu ad disabled case");
        m->startRoutine(m->OpenMenuScene(0, true));
    }
    // The values written above stay after a partial read, but the advert index is not set and
    // IsXmlDataLoaded remains false.
    if (!r.complete) {
        rl::logError("Configuration reading stopped at ", r.stoppedAt, "; later settings keep their values");
        return;
    }
    m->SetInitialAdIndex(true);
    IsXmlDataLoaded = true;
}

bool XMLLoadHandler::IsFoundInList(const std::string& Url) const {
    AdManager* m = AdManager::instance.get();
    const bool found =
        services::isFoundInList(Url, m ? m->MenuAdLinkTo : std::vector<std::string>{}, rl::device::appIdentifier());
    // Only a link naming this very application is worth the warning; a link found for another
    // reason passes silently.
    if (found && Url.find(rl::device::appIdentifier()) != std::string::npos)
        rl::logWarning("----------found same identifier");
    return found;
}

void XMLLoadHandler::ReadMenuAdXmlData() {
    AdManager* m = AdManager::instance.get();
    if (!m) return;
    // The old adverts are dropped before reading, so pictures from an earlier read cannot be
    // paired with new links.
    m->MenuAdImgLink.clear();
    m->MenuAdLinkTo.clear();
    m->MenuAdTextures.clear();
    services::MenuAdSettings s;
    s.MgLink = m->MgLink;
    s.ExitLink = m->ExitLink;
    s.MgImgLinkList = m->MgImgLinkList;
    s.MgLinkToList = m->MgLinkToList;
    const services::ReadResult r =
        services::readMenuAdConfig(MainMenuAdNode, rl::device::appIdentifier(),
                                   m->Game_Resolution == int(AdManager::GameResolution::LandScape), s);
    m->MenuAdImgLink = s.MenuAdImgLink;
    m->MenuAdLinkTo = s.MenuAdLinkTo;
    m->MgLink = s.MgLink;
    m->ExitLink = s.ExitLink;
    // After a partial read the links are kept, but MenuAdTextures stays empty and no download
    // starts.
    if (!r.complete) {
        rl::logError("Menu-advert reading stopped at ", r.stoppedAt, "; no advert pictures this run");
        return;
    }
    m_menuAdRead = true;
    if (s.hasMoreGames) {
        MoreGamesNode = MainMenuAdNode.child("moregames");
        m->MgImgLinkList = s.MgImgLinkList;
        m->MgLinkToList = s.MgLinkToList;
        // One empty slot per link lets DownloadImg store by index, and a null slot tells
        // IsFoundMGLink that the picture has not arrived.
        m->MgImgList.assign(m->MgImgLinkList.size(), nullptr);
        NextMGIndex = 0;
        // Only entry 0 is started here; each DownloadImg starts the next one.
        if (!m->MgImgLinkList.empty()) startRoutine(DownloadImg(m->MgImgLinkList[0], 0));
    }
    if (WebViewController* bridge = WebViewController::instance.get()) bridge->PreloadPages(m->ExitLink, m->MgLink);
    // The slots must exist before LoadMenuAd runs, since it drops a picture whose index lies
    // beyond them.
    m->MenuAdTextures.assign(m->MenuAdImgLink.size(), nullptr);
    if (!m->MenuAdImgLink.empty() && !m->MenuAdImgLink[0].empty()) startRoutine(LoadMenuAd(0));
}

rl::Routine XMLLoadHandler::LoadMenuAd(int Index) {
    AdManager* m = AdManager::instance.get();
    if (!m || Index < 0 || Index >= int(m->MenuAdImgLink.size())) co_return;
    rl::logInfo("---- LoadMenuAd Index=", Index);
    ++m_fetching;
    rl::net::Request req = rl::net::getPicture(m->MenuAdImgLink[std::size_t(Index)], pictureOptions());
    co_await rl::net::waitFor(req);
    --m_fetching;
    // The manager may have been destroyed during the wait, so the earlier pointer is not used
    // again.
    m = AdManager::instance.get();
    if (!m) co_return;
    if (!req->ok()) {
        rl::logInfo("menuAd not loaded=", req->error());
        co_return;
    }
    rl::logInfo("------------- MenuAdDownloaded Index=", Index, ":::MenuadinPages=", m->MenuAdInPages[0]);
    if (Index >= int(m->MenuAdTextures.size())) co_return;  // the document was read again meanwhile
    m->MenuAdTextures[std::size_t(Index)] = req->toTexture();
    // Only picture 0 goes on to the page, the menu scene and the remaining downloads; if it fails,
    // the routine has already returned and the others are not requested.
    if (Index != 0) co_return;
    if (MenuAdPageHandler* page = MenuAdPageHandler::instance.get()) page->SetPicture(m->MenuAdTextures[0]);
    m->SetCurrentMenuAdIndex();
    if (mayHandOver() && m->MenuAdInPages[0] == 1) m->startRoutine(m->OpenMenuScene(0, true));
    for (int i = 1; i < int(m->MenuAdImgLink.size()); ++i) startRoutine(LoadMenuAd(i));
}

int XMLLoadHandler::IsFoundMGLink(int Index) const {
    AdManager* m = AdManager::instance.get();
    if (!m || Index < 0 || Index >= int(m->MgImgLinkList.size())) return -1;
    // Looks for another entry with the same link whose picture is already in. For links A, B, A,
    // entry 2 gives 0 once picture 0 has loaded, while entry 0 gives -1 because slot 2 is still
    // null.
    for (std::size_t i = 0; i < m->MgImgLinkList.size() && i < m->MgImgList.size(); ++i)
        if (int(i) != Index && m->MgImgLinkList[i] == m->MgImgLinkList[std::size_t(Index)] && m->MgImgList[i])
            return int(i);
    return -1;
}

// The address is taken by value because the routine outlives the call that starts it, and the
// manager's list may change meanwhile.
rl::Routine XMLLoadHandler::DownloadImg(std::string url, int Index) {
    AdManager* m = AdManager::instance.get();
    if (!m) co_return;
    const int same = IsFoundMGLink(Index);
    // This member is read again after the wait, so the chain relies on being the only one running.
    NextMGIndex = Index + 1;
    if (same >= 0) {
        if (Index < int(m->MgImgList.size())) m->MgImgList[std::size_t(Index)] = m->MgImgList[std::size_t(same)];
        if (NextMGIndex < int(m->MgImgLinkList.size()))
            startRoutine(DownloadImg(m->MgImgLinkList[std::size_t(NextMGIndex)], NextMGIndex));
        else
            buildMoreGamesList();  // the last entry reused a picture: the list is complete all the same
        co_return;
    }
    ++m_fetching;
    rl::net::Request req = rl::net::getPicture(url, pictureOptions());
    co_await rl::net::waitFor(req);
    --m_fetching;
    m = AdManager::instance.get();
    if (!m) co_return;
    // A failed picture leaves its slot null and the chain carries on, so one bad link does not
    // hold up the list.
    if (!req->ok())
        rl::logError("XMLLoadHandler DownloadImg error 1111=", req->error());
    else if (Index < int(m->MgImgList.size()))
        m->MgImgList[std::size_t(Index)] = req->toTexture();
    if (NextMGIndex < int(m->MgImgLinkList.size())) {
        startRoutine(DownloadImg(m->MgImgLinkList[std::size_t(NextMGIndex)], NextMGIndex));
        co_return;
    }
    buildMoreGamesList();
}

void XMLLoadHandler::buildMoreGamesList() {
    AdManager* m = AdManager::instance.get();
    MoreGamesHandler* list = MoreGamesHandler::instance.get();
    // The list is built once only, and its size is the number of links, so entries whose picture
    // failed are counted too.
    if (m && list && !list->IsCreatedMGList) list->CreateMGList(int(m->MgImgLinkList.size()));
}
