/*
 * Turns two XML documents into settings structs, checking each value as it goes. Both read
 * functions drive a Reader, which records the first failure in the ReadResult and turns its later
 * reading calls into no-ops, so most steps can follow one another without a check. The parse
 * functions below do the text conversion. Callers must look at the result's flags, because a pass
 * that stopped early has already changed part of the settings.
 */
#include "services/ConfigReader.h"

#include <charconv>
#include <cmath>

#include "platform/net/Xml.h"

namespace services {

namespace {
// The result is a view into the caller's text, not a copy, so it is valid just as long as that
// text. Text of nothing but blanks gives an empty view, which the number parsers reject.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// One reading pass: each step names its item, and the first failure ends the pass.
class Reader {
public:
    // Keeps a reference to the caller's result, which must outlive the Reader.
    explicit Reader(ReadResult& r) : m_r(r) {}
    bool failed() const { return !m_r.stoppedAt.empty(); }
    // A non-empty stoppedAt is itself the failure flag, so the message must never be empty. The
    // first message stays, and the constant false lets callers write "return fail(...)".
    bool fail(std::string what) {
        if (!failed()) m_r.stoppedAt = std::move(what);
        return false;
    }
    /// The required child element.
    rl::XmlNode element(const rl::XmlNode& root, const char* name) {
        // After a failure this hands out an empty node; the reads that follow on it return early
        // and never inspect it.
        if (failed()) return {};
        rl::XmlNode n = root.child(name);
        if (!n) fail(std::string(name) + ": missing");
        return n;
    }
    /// A required attribute's text.
    bool text(const rl::XmlNode& el, const char* attr, std::string& out) {
        if (failed()) return false;
        if (!el.hasAttribute(attr)) return fail(el.name() + "/" + attr + ": missing");
        out = el.attribute(attr);
        return true;
    }
    // The value goes through a local, so a bad or missing attribute leaves the old setting in
    // place.
    bool integer(const rl::XmlNode& el, const char* attr, int& out) {
        std::string t;
        if (!text(el, attr, t)) return false;
        int v = 0;
        if (!parseInt(t, v)) return fail(el.name() + "/" + attr + ": not a whole number: " + t.substr(0, 40));
        out = v;
        return true;
    }
    bool number(const rl::XmlNode& el, const char* attr, float& out) {
        std::string t;
        if (!text(el, attr, t)) return false;
        float v = 0;
        if (!parseNumber(t, v)) return fail(el.name() + "/" + attr + ": not a number: " + t.substr(0, 40));
        out = v;
        return true;
    }
    // Unlike integer and number, this parses straight into the target: "3_x" leaves {3} there. A
    // missing attribute fails before the parse and leaves the old list whole.
    bool list(const rl::XmlNode& el, const char* attr, std::vector<int>& out) {
        std::string t;
        if (!text(el, attr, t)) return false;
        if (!parseList(t, out))
            return fail(el.name() + "/" + attr + ": not a list of whole numbers: " + t.substr(0, 40));
        return true;
    }
    /// Writes the list's parts into `slots` from slot 0 on; more than `slots` holds is an error.
    bool slots(const rl::XmlNode& el, const char* attr, std::vector<int>& slots) {
        std::vector<int> parts;
        const bool ok = list(el, attr, parts);
        // Copying comes before the checks, so a failed list still delivers its good start: "7_8_x"
        // over {1,0,0,4,0,6} gives {7,8,0,4,0,6} and then fails. A shorter valid list likewise
        // leaves the remaining slots as they were.
        for (std::size_t i = 0; i < parts.size() && i < slots.size(); ++i) slots[i] = parts[i];
        if (!ok) return false;
        if (parts.size() > slots.size())
            return fail(el.name() + "/" + attr + ": more than " + std::to_string(slots.size()) + " values");
        return true;
    }

private:
    ReadResult& m_r;
};
}  // namespace

bool parseInt(std::string_view text, int& out) {
    std::string_view s = trim(text);
    // std::from_chars does not accept a leading plus, so it is dropped here to let "+5" read as 5.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    // Comparing p with the end rejects trailing characters such as "12a"; ec catches text without
    // digits and values out of range, such as 2147483648.
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    out = v;
    return true;
}

bool parseNumber(std::string_view text, float& out) {
    std::string_view s = trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    float v = 0;
    // With the fixed format "1e3" stops at the e and is refused by the end check. from_chars does
    // accept "inf" and "nan", hence the isfinite test.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseList(std::string_view text, std::vector<int>& out) {
    out.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('_', start);
        int v = 0;
        // The piece between separators must be a whole number by itself: "1_0_4" gives {1,0,4},
        // while "1__2" and "1_" both fail with {1} kept, and empty text fails at once.
        if (!parseInt(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), v))
            return false;
        out.push_back(v);
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

// The order of the reads is part of the behaviour: a bad item shields everything below it from
// change, so moving a line alters which settings survive a faulty document.
ReadResult readCommonConfig(const rl::XmlNode& root, CommonSettings& s) {
    ReadResult r;
    Reader rd(r);
    if (!root) {
        rd.fail("GameData: missing");
        return r;
    }
    rl::XmlNode e = rd.element(root, "PopUpLvls");
    rd.list(e, "RateInLvls", s.RatingPopInLevels);
    rd.list(e, "ShareInLvls", s.SharingPopInLevels);
    rd.list(e, "Unlockupgradevideo", s.Watchvideoupgradelevelcomplete);
    e = rd.element(root, "Coins");
    rd.integer(e, "RateCoins", s.RateCoins);
    rd.integer(e, "ShareCoins", s.ShareCoins);
    e = rd.element(root, "AdType");
    rd.list(e, "RotationType", s.RotationAdsList);
    rd.list(e, "RotationRewardType", s.RotationVideoAdsList);
    e = rd.element(root, "Desc");
    rd.text(e, "RateDesc", s.RateDesc);
    rd.text(e, "ShareDesc", s.ShareDesc);
    e = rd.element(root, "Addelay");
    rd.number(e, "lcaddelay", s.LcAdDelay);
    rd.number(e, "lfaddelay", s.LfAdDelay);
    rd.number(e, "prelfdelay", s.PreLfAdDelay);
    // Read into a temporary so that both delays change together, or neither does.
    if (float upl = 0; rd.number(e, "upldelay", upl)) s.LsAdDelay = s.UpgradeAdDelay = upl;
    rd.integer(e, "Addelay", s.AdDelay);
    rd.integer(e, "AdStartdelay", s.AdStartdelay);
    if (rd.failed()) return r;
    // Set once everything up to here has been read, and it stays true even if a later item fails,
    // so it can be true while complete is false.
    r.delaysRead = true;
    e = rd.element(root, "shareLink");
    rd.text(e, "urlFB", s.ShareUrl);
    e = rd.element(root, "AdIn");
    rd.slots(e, "pages", s.AdInPages);
    // Asking hasAttribute first is what makes this item optional; slots alone would report a
    // missing attribute as a failure.
    if (!rd.failed() && e.hasAttribute("MenuAdInPages")) {
        if (rd.slots(e, "MenuAdInPages", s.MenuAdInPages)) r.menuAdInPagesRead = true;
    }
    rd.integer(e, "startFrom", s.AdsStartFromSession);
    if (!rd.failed() && e.hasAttribute("moregames")) rd.integer(e, "moregames", s.IsMoreGamesOn);
    if (!rd.failed() && e.hasAttribute("IsMenuAdOnlyOnce")) rd.integer(e, "IsMenuAdOnlyOnce", s.IsMenuAdOnlyOnce);
    if (rd.failed()) return r;
    // The list is parsed and thrown away, but a malformed one still leaves complete false.
    if (rl::XmlNode n = root.child("Notification"); n && n.hasAttribute("onesignal")) {
        std::vector<int> ignored;
        rd.list(n, "onesignal", ignored);
    }
    r.complete = !rd.failed();
    return r;
}

// The second test looks for url inside the listed entries, not the reverse, so a url that merely
// extends a listed one is not a match. An empty url matches as soon as the list has an entry.
bool isFoundInList(const std::string& url, const std::vector<std::string>& listed, std::string_view appId) {
    if (!appId.empty() && url.find(appId) != std::string::npos) return true;
    for (const std::string& l : listed)
        if (l.find(url) != std::string::npos) return true;
    return false;
}

ReadResult readMenuAdConfig(const rl::XmlNode& root, std::string_view appId, bool landscape, MenuAdSettings& s) {
    ReadResult r;
    Reader rd(r);
    // Emptied before the root is checked, so even a missing document clears the adverts, while the
    // other settings keep their values.
    s.MenuAdImgLink.clear();
    s.MenuAdLinkTo.clear();
    if (!root) {
        rd.fail("games: missing");
        return r;
    }
    rl::XmlNode linkEl = root.child(appId);
    if (linkEl) {
        const std::string link = linkEl.attribute("linkto");
        // The list was emptied above, so at this point the test can reject just a link that
        // contains appId.
        if (!isFoundInList(link, s.MenuAdLinkTo, appId)) {
            s.MenuAdImgLink.push_back(linkEl.attribute("mimg"));
            s.MenuAdLinkTo.push_back(link);
        }
    } else {
        // The fallback supplies the links read further down, not an advert. Its absence is
        // reported after the orientation adverts are read, so those are still kept.
        linkEl = root.child("common");
    }
    rl::XmlNode orient = rd.element(root, landscape ? "LandScape" : "Portrait");
    for (int i = 1; i <= 9 && !rd.failed(); ++i) {
        const std::string imgAttr = "mimg" + std::to_string(i), linkAttr = "linkto" + std::to_string(i);
        // Gaps in the numbering are fine: mimg1 and mimg3 without mimg2 give two adverts. A
        // picture without its link, however, ends the pass.
        if (!orient.hasAttribute(imgAttr)) continue;
        std::string link;
        if (!rd.text(orient, linkAttr.c_str(), link)) break;
        if (!isFoundInList(link, s.MenuAdLinkTo, appId)) {
            // Picture and link are pushed as a pair, so the same index in both lists means the
            // same advert.
            s.MenuAdImgLink.push_back(orient.attribute(imgAttr));
            s.MenuAdLinkTo.push_back(link);
        }
    }
    if (rd.failed()) return r;
    if (!linkEl) {
        rd.fail("common: missing (and no element for " + std::string(appId) + ")");
        return r;
    }
    rd.text(linkEl, "MgLink", s.MgLink);
    rd.text(linkEl, "exitLink", s.ExitLink);
    if (rd.failed()) return r;
    if (rl::XmlNode mg = root.child("moregames")) {
        s.hasMoreGames = true;
        // Cleared inside the branch, so a document without this element leaves the earlier lists
        // in place.
        s.MgImgLinkList.clear();
        for (int i = 1; i <= 10; ++i)
            if (std::string a = "mgImgLink" + std::to_string(i); mg.hasAttribute(a))
                s.MgImgLinkList.push_back(mg.attribute(a));
        s.MgLinkToList.clear();
        for (std::size_t i = 1; i <= s.MgImgLinkList.size(); ++i)
            if (std::string a = "mgLinkto" + std::to_string(i); mg.hasAttribute(a))
                s.MgLinkToList.push_back(mg.attribute(a));
        // Entries that promote this very app go, with the picture at the same place.
        for (std::size_t i = 0; i < s.MgLinkToList.size();) {
            // The index stays put after an erase because the next entry slides into its place:
            // when entry 1 of three goes, the old entry 2 is tested next at index 1.
            if (!appId.empty() && s.MgLinkToList[i].find(appId) != std::string::npos) {
                s.MgLinkToList.erase(s.MgLinkToList.begin() + std::ptrdiff_t(i));
                if (i < s.MgImgLinkList.size()) s.MgImgLinkList.erase(s.MgImgLinkList.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
    }
    r.complete = true;
    return r;
}

}  // namespace services
