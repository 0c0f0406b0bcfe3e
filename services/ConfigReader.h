#pragma once
// Reading the two remote configuration documents into plain settings. The
// reading of a document stops at the first item that is missing (when required)
// or does not parse; what was read before it keeps its new value (a list being
// filled keeps the entries parsed so far) and everything after keeps its old one.
//
// Value syntax: an integer is a decimal 32-bit number, a number a finite decimal,
// a list integers joined by '_' with no empty element. Names are case-sensitive.
#include <string>
#include <string_view>
#include <vector>

namespace rl {
class XmlNode;
}

namespace services {

/// What the common document ("allcomman.xml") tunes.
struct CommonSettings {
    std::vector<int> RatingPopInLevels, SharingPopInLevels, Watchvideoupgradelevelcomplete;
    int RateCoins = 0, ShareCoins = 0;
    std::vector<int> RotationAdsList{1}, RotationVideoAdsList{1};
    std::string RateDesc, ShareDesc;
    float LcAdDelay = 0, LfAdDelay = 0, PreLfAdDelay = 0, LsAdDelay = 0, UpgradeAdDelay = 0;
    int AdDelay = 90, AdStartdelay = 60;
    std::string ShareUrl;
    std::vector<int> AdInPages{1, 0, 0, 4, 0, 6};
    std::vector<int> MenuAdInPages{1, 0, 0, 0, 0};
    int AdsStartFromSession = 2;
    int IsMoreGamesOn = 0;
    int IsMenuAdOnlyOnce = 1;
};

struct ReadResult {
    bool complete = false;           ///< read to its end
    std::string stoppedAt;           ///< "Element/attribute: why" when not complete
    bool delaysRead = false;         ///< the "Addelay" item was read (the pacing clock restarts)
    bool menuAdInPagesRead = false;  ///< "MenuAdInPages" was given and read
};

/// Reads the common document's root "GameData" into `s`.
ReadResult readCommonConfig(const rl::XmlNode& root, CommonSettings& s);

/// What the menu-advert document ("Action.xml" and the like) gives.
struct MenuAdSettings {
    std::vector<std::string> MenuAdImgLink, MenuAdLinkTo;
    std::string MgLink, ExitLink;
    bool hasMoreGames = false;
    std::vector<std::string> MgImgLinkList, MgLinkToList;
};

/// True when `url` names this very app, or a listed target already contains it:
/// such an advert is left out.
bool isFoundInList(const std::string& url, const std::vector<std::string>& listed, std::string_view appId);

/// Reads the menu-advert document's root "games" into `s` for the app `appId`.
ReadResult readMenuAdConfig(const rl::XmlNode& root, std::string_view appId, bool landscape, MenuAdSettings& s);

/// Parsers of the value syntax (false for anything else).
bool parseInt(std::string_view text, int& out);
bool parseNumber(std::string_view text, float& out);
/// Fills `out` (emptied first) with the parts of a list; on a bad part it keeps
/// the parts before it and answers false.
bool parseList(std::string_view text, std::vector<int>& out);

}  // namespace services
