// Reading the remote configuration documents: every failure stops the reading at
// its item, with the items before it applied and the ones after it untouched.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/Xml.h"
#include "services/ConfigReader.h"

using services::CommonSettings;
using services::MenuAdSettings;

namespace {

// The reader gets this id and is expected to drop adverts whose link names it, so it has to equal
// the id written into the linkto values below. It is also the tag name of the per-app element in
// the second half of the menu-advert test.
const char* kApp = "com.ridgeline.sniper";

// Every item of the common document, each on its own line so a case can replace one.
std::string common(const std::string& replaceLine = {}, const std::string& with = {}) {
    std::string doc = R"(<GameData>
<PopUpLvls RateInLvls="3_6_10" ShareInLvls="4" Unlockupgradevideo="2_5"/>
<Coins RateCoins="150" ShareCoins="75"/>
<AdType RotationType="0_2_0" RotationRewardType="1"/>
<Desc RateDesc="Rate us!" ShareDesc="Share us!"/>
<Addelay lcaddelay="1.5" lfaddelay="2" prelfdelay="0.5" upldelay="2.5" Addelay="120" AdStartdelay="45"/>
<shareLink urlFB="https://ridgeline.example/share"/>
<AdIn pages="1_2" MenuAdInPages="1_1_0_1" startFrom="3" moregames="1" IsMenuAdOnlyOnce="0"/>
<Notification onesignal="1_2"/>
</GameData>)";
    if (!replaceLine.empty()) {
        // The tag is matched as a prefix from its opening bracket, so "Addelay" finds the element
        // and not the attribute of the same name. A name that isn't in the document gives npos,
        // and replace then throws std::out_of_range, so a misspelt case can't quietly test the
        // unchanged document.
        const auto at = doc.find("<" + replaceLine);
        const auto end = doc.find('\n', at);
        // The range stops before the newline, so an empty replacement leaves a blank line between
        // two elements and the document is still well formed. The root's closing tag has no
        // newline after it and is not meant to be replaced this way.
        doc.replace(at, end - at, with);
    }
    return doc;
}

// Fills s in place: settings the reading doesn't reach keep what the caller passed in, which is
// why the tests hand over a fresh CommonSettings. The parsed document stays in a local until the
// reader returns, so a root that refers into it remains valid. Text that fails to parse isn't
// caught here; the cases below expect it to come back as a stop at "GameData".
services::ReadResult read(const std::string& text, CommonSettings& s) {
    rl::XmlDocument d = rl::XmlDocument::parse(text);
    return services::readCommonConfig(d.root("GameData"), s);
}

}  // namespace

TEST(ConfigReader, AGoodCommonDocumentFillsEverySetting) {
    CommonSettings s;
    const services::ReadResult r = read(common(), s);
    ASSERT_TRUE(r.complete) << r.stoppedAt;
    EXPECT_EQ(s.RatingPopInLevels, (std::vector<int>{3, 6, 10}));
    EXPECT_EQ(s.SharingPopInLevels, (std::vector<int>{4}));
    EXPECT_EQ(s.Watchvideoupgradelevelcomplete, (std::vector<int>{2, 5}));
    EXPECT_EQ(s.RateCoins, 150);
    EXPECT_EQ(s.RotationAdsList, (std::vector<int>{0, 2, 0}));
    EXPECT_EQ(s.RateDesc, "Rate us!");
    EXPECT_FLOAT_EQ(s.LsAdDelay, 2.5f) << "upldelay sets the selection page's delay";
    EXPECT_FLOAT_EQ(s.UpgradeAdDelay, 2.5f) << "and the upgrade page's";
    EXPECT_EQ(s.AdDelay, 120);
    // A short list overlays the front of the six slots instead of replacing the list: "1_2" sets
    // slots 0 and 1, and the defaults 0, 4, 0, 6 remain behind them. The next check follows the
    // same rule, with four values given for five slots.
    EXPECT_EQ(s.AdInPages, (std::vector<int>{1, 2, 0, 4, 0, 6})) << "slots not given keep their values";
    EXPECT_EQ(s.MenuAdInPages, (std::vector<int>{1, 1, 0, 1, 0}));
    EXPECT_TRUE(r.menuAdInPagesRead);
    EXPECT_EQ(s.AdsStartFromSession, 3);
    EXPECT_EQ(s.IsMoreGamesOn, 1);
    EXPECT_EQ(s.IsMenuAdOnlyOnce, 0);
}

// Each case breaks one item; the reading stops there. `before` checks an item read
// earlier (applied), `after` one that comes later (left at its default).
TEST(ConfigReader, MalformedItemsStopTheReadingWhereTheyAre) {
    struct Case {
        const char* what;
        std::string doc;
        const char* stoppedAt;  // the start of ReadResult::stoppedAt
        std::function<bool(const CommonSettings&)> before, after;
    };
    // Defaults are compared through an untouched object, not through literals, so changing a
    // default doesn't break the cases. The lambdas copy it, so each check carries its own
    // defaults.
    const CommonSettings d;  // defaults
    auto coinsDefault = [d](const CommonSettings& s) { return s.RateCoins == d.RateCoins; };
    auto rateListRead = [](const CommonSettings& s) { return s.RatingPopInLevels == std::vector<int>{3, 6, 10}; };
    auto pagesDefault = [d](const CommonSettings& s) { return s.AdInPages == d.AdInPages; };
    auto delaysRead = [](const CommonSettings& s) { return s.AdDelay == 120; };
    // Two rules show up across the table. Reading goes attribute by attribute: with Addelay too
    // large, upldelay from the same tag is already applied (LsAdDelay is 1) while AdStartdelay is
    // not. A failing list still changes its target: "" leaves it empty, "3__6" leaves {3}, and
    // seven page slots write six before stopping. Text that is not well formed applies nothing, so
    // the half document keeps the default coins although its Coins element is intact.
    const Case cases[] = {
        {"empty list", common("PopUpLvls", R"(<PopUpLvls RateInLvls="" ShareInLvls="4" Unlockupgradevideo="2"/>)"),
         "PopUpLvls/RateInLvls", [](const CommonSettings& s) { return s.RatingPopInLevels.empty(); }, coinsDefault},
        {"two underscores keep the parts before",
         common("PopUpLvls", R"(<PopUpLvls RateInLvls="3__6" ShareInLvls="4" Unlockupgradevideo="2"/>)"),
         "PopUpLvls/RateInLvls", [](const CommonSettings& s) { return s.RatingPopInLevels == std::vector<int>{3}; },
         coinsDefault},
        {"a letter in a list",
         common("PopUpLvls", R"(<PopUpLvls RateInLvls="3_6_10" ShareInLvls="4x" Unlockupgradevideo="2"/>)"),
         "PopUpLvls/ShareInLvls", rateListRead, coinsDefault},
        {"missing required attribute", common("Coins", R"(<Coins RateCoins="150"/>)"), "Coins/ShareCoins",
         [](const CommonSettings& s) { return s.RateCoins == 150; },
         [d](const CommonSettings& s) { return s.RotationAdsList == d.RotationAdsList; }},
        {"missing element", common("Desc", ""), "Desc",
         [](const CommonSettings& s) { return s.RotationAdsList.size() == 3; },
         [d](const CommonSettings& s) { return s.AdDelay == d.AdDelay; }},
        {"integer past 32 bits",
         common(
             "Addelay",
             R"(<Addelay lcaddelay="1" lfaddelay="1" prelfdelay="1" upldelay="1" Addelay="99999999999" AdStartdelay="1"/>)"),
         "Addelay/Addelay", [](const CommonSettings& s) { return s.LsAdDelay == 1.0f; },
         [d](const CommonSettings& s) { return s.AdStartdelay == d.AdStartdelay; }},
        {"number that is not finite",
         common("Addelay",
                R"(<Addelay lcaddelay="nan" lfaddelay="1" prelfdelay="1" upldelay="1" Addelay="9" AdStartdelay="1"/>)"),
         "Addelay/lcaddelay", rateListRead, [d](const CommonSettings& s) { return s.LcAdDelay == d.LcAdDelay; }},
        {"seven page slots write six", common("AdIn", R"(<AdIn pages="9_9_9_9_9_9_9" startFrom="3"/>)"),
         "AdIn/pages: more than 6", [](const CommonSettings& s) { return s.AdInPages == std::vector<int>(6, 9); },
         [d](const CommonSettings& s) { return s.AdsStartFromSession == d.AdsStartFromSession; }},
        {"six menu-advert slots", common("AdIn", R"(<AdIn pages="1" MenuAdInPages="0_0_0_0_0_0" startFrom="3"/>)"),
         "AdIn/MenuAdInPages: more than 5", delaysRead,
         [d](const CommonSettings& s) { return s.AdsStartFromSession == d.AdsStartFromSession; }},
        {"bad optional switch", common("AdIn", R"(<AdIn pages="1" startFrom="3" moregames="on"/>)"), "AdIn/moregames",
         [](const CommonSettings& s) { return s.AdsStartFromSession == 3; },
         [d](const CommonSettings& s) { return s.IsMoreGamesOn == d.IsMoreGamesOn; }},
        {"bad notification list", common("Notification", R"(<Notification onesignal="a"/>)"), "Notification/onesignal",
         [](const CommonSettings& s) { return s.IsMenuAdOnlyOnce == 0; }, [](const CommonSettings&) { return true; }},
        {"not XML at all", "this is not <xml", "GameData", [](const CommonSettings&) { return true; }, pagesDefault},
        {"wrong root", "<Game><PopUpLvls/></Game>", "GameData", [](const CommonSettings&) { return true; },
         pagesDefault},
        {"cut off half-way", common().substr(0, common().find("<Desc")), "GameData",
         [](const CommonSettings&) { return true; }, coinsDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh settings for each case, since a value applied by an earlier case could otherwise
        // satisfy this one's `before` or spoil its `after`.
        CommonSettings s;
        const services::ReadResult r = read(c.doc, s);
        EXPECT_FALSE(r.complete);
        // rfind with position 0 can only match at the very start, so it returns 0 for a prefix and
        // npos otherwise. Comparing the prefix lets a case name just the item, or, as with
        // "AdIn/pages: more than 6", the reason too.
        EXPECT_EQ(r.stoppedAt.rfind(c.stoppedAt, 0), 0u) << r.stoppedAt;
        EXPECT_TRUE(c.before(s));
        EXPECT_TRUE(c.after(s));
    }
}

TEST(ConfigReader, OptionalItemsMayBeLeftOut) {
    CommonSettings s;
    std::string doc = common("AdIn", R"(<AdIn pages="1_0_3" startFrom="1"/>)");
    // Cuts from the Notification tag up to the closing root tag, so the element goes while the
    // document stays well formed. Both positions are looked up before erase changes the string.
    doc.erase(doc.find("<Notification"), doc.find("</GameData>") - doc.find("<Notification"));
    const services::ReadResult r = read(doc, s);
    ASSERT_TRUE(r.complete) << r.stoppedAt;
    // The reading is complete and yet this flag is false: it tells a list that was left out from
    // one given with the default values, which the settings alone can't show.
    EXPECT_FALSE(r.menuAdInPagesRead);
    EXPECT_EQ(s.MenuAdInPages, CommonSettings{}.MenuAdInPages);
    // "1_0_3" writes three slots, the explicit 0 included; a zero counts as a given value. The 3
    // replaces the default 0 in slot 2, and slots 3 to 5 keep 4, 0, 6.
    EXPECT_EQ(s.AdInPages, (std::vector<int>{1, 0, 3, 4, 0, 6}));
}

TEST(ConfigReader, ValueSyntax) {
    int i = 0;
    float f = 0;
    std::vector<int> l;
    // Spaces around a number are accepted, while a space inside it, as in "4 2" below, is refused.
    // The && makes the parse run before i is compared.
    EXPECT_TRUE(services::parseInt(" 42 ", i) && i == 42);
    EXPECT_TRUE(services::parseInt("-7", i) && i == -7);
    // 2147483648 is one more than the largest 32-bit int, so it has to be refused and not wrapped
    // to a negative number.
    for (const char* bad : {"", "4 2", "0x10", "1.5", "2147483648", "+", "--1"})
        EXPECT_FALSE(services::parseInt(bad, i)) << bad;
    EXPECT_TRUE(services::parseNumber("2.5", f) && f == 2.5f);
    // The accepted syntax is narrower than that of the C library's strtof, which takes "inf",
    // "nan" and "1e3". Here exponents are refused even when complete, as is a decimal comma.
    for (const char* bad : {"", "inf", "nan", "1e", "2,5", "1e3"}) EXPECT_FALSE(services::parseNumber(bad, f)) << bad;
    EXPECT_TRUE(services::parseList("3_5_8", l));
    EXPECT_EQ(l, (std::vector<int>{3, 5, 8}));
    // l is reused on purpose from here on. "3_" fails on the empty part after the underscore but
    // keeps the 3 read before it. "_3" fails on its first part, and the list ends up empty, which
    // shows that the {3} of the previous call is cleared before parsing.
    EXPECT_FALSE(services::parseList("3_", l));
    EXPECT_EQ(l, (std::vector<int>{3}));
    EXPECT_FALSE(services::parseList("_3", l));
    EXPECT_TRUE(l.empty());
}

namespace {
// Builds the document in a fixed order: the app's own element, the common links, the landscape
// adverts, an empty Portrait, then more games. `landscape` is only the attribute text of its tag,
// while `own` and `moregames` are whole elements or nothing.
std::string menuAds(const std::string& landscape, const std::string& moregames = {}, const std::string& own = {}) {
    return "<games>" + own +
           R"(<common MgLink="https://ridgeline.example/more" exitLink="https://ridgeline.example/exit"/>)" +
           "<LandScape " + landscape + "/><Portrait/>" + moregames + "</games>";
}
services::ReadResult readAds(const std::string& text, MenuAdSettings& s, bool landscape = true) {
    rl::XmlDocument d = rl::XmlDocument::parse(text);
    return services::readMenuAdConfig(d.root("games"), kApp, landscape, s);
}
}  // namespace

TEST(ConfigReader, MenuAdvertsLeaveOutThisAppAndRepeatedTargets) {
    MenuAdSettings s;
    // Four entries, two survivors. Entry 2 links to this app. Entry 3 has a new picture but the
    // target of entry 1, so repeats are judged by link and not by picture. There is no mimg4, and
    // entry 5 is still read, so a gap in the numbering doesn't end the list.
    const services::ReadResult r = readAds(menuAds(R"(mimg1="http://h/a.png" linkto1="market://details?id=com.other.one"
                   mimg2="http://h/self.png" linkto2="market://details?id=com.ridgeline.sniper"
                   mimg3="http://h/b.png" linkto3="market://details?id=com.other.one"
                   mimg5="http://h/c.png" linkto5="market://details?id=com.other.two")"),
                                           s);
    ASSERT_TRUE(r.complete) << r.stoppedAt;
    EXPECT_EQ(s.MenuAdImgLink, (std::vector<std::string>{"http://h/a.png", "http://h/c.png"}));
    EXPECT_EQ(s.MgLink, "https://ridgeline.example/more");
    EXPECT_EQ(s.ExitLink, "https://ridgeline.example/exit");
    EXPECT_FALSE(s.hasMoreGames);

    // An element for this app comes first and its links win over "common".
    MenuAdSettings own;
    ASSERT_TRUE(
        readAds(
            menuAds(
                R"(mimg1="http://h/a.png" linkto1="x")", "",
                R"(<com.ridgeline.sniper mimg="http://h/own.png" linkto="y" MgLink="http://m" exitLink="http://e"/>)"),
            own)
            .complete);
    EXPECT_EQ(own.MenuAdImgLink, (std::vector<std::string>{"http://h/own.png", "http://h/a.png"}));
    EXPECT_EQ(own.MgLink, "http://m");
}

TEST(ConfigReader, MenuAdvertFailures) {
    struct Case {
        const char* what;
        std::string doc;
        bool landscape;
        std::size_t adverts;  // listed before the reading stopped
    } cases[] = {
        {"a picture without its link", menuAds(R"(mimg1="http://h/a.png" linkto1="a" mimg2="http://h/b.png")"), true,
         1},
        {"no element for the orientation", "<games><common MgLink=\"m\" exitLink=\"e\"/><LandScape/></games>", false,
         0},
        {"no link element at all", "<games><LandScape mimg1=\"http://h/a.png\" linkto1=\"a\"/></games>", true, 1},
        {"not XML", "<games><LandScape", true, 0},
    };
    // The counts show the order of work. A picture without its link stops the reading after the
    // first complete pair, so 1 remains. With neither a common nor a per-app element the advert is
    // still listed, because adverts are gathered before the missing links stop the reading. Asking
    // for portrait when only LandScape exists lists nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuAdSettings s;
        EXPECT_FALSE(readAds(c.doc, s, c.landscape).complete);
        EXPECT_EQ(s.MenuAdImgLink.size(), c.adverts);
    }
}

TEST(ConfigReader, MoreGamesSkipMissingLinksAndThisApp) {
    MenuAdSettings s;
    // Entry 2 points to this app, so its picture and its link are both left out and the two lists
    // stay in step. The landscape element has no adverts at all, and the reading still counts as
    // complete.
    ASSERT_TRUE(readAds(menuAds("", R"(<moregames mgImgLink1="http://h/1.png" mgLinkto1="market://details?id=com.a"
                                    mgImgLink2="http://h/2.png" mgLinkto2="market://details?id=com.ridgeline.sniper"
                                    mgImgLink3="http://h/3.png" mgLinkto3="market://details?id=com.c"/>)"),
                        s)
                    .complete);
    EXPECT_TRUE(s.hasMoreGames);
    EXPECT_EQ(s.MgImgLinkList, (std::vector<std::string>{"http://h/1.png", "http://h/3.png"}));
    EXPECT_EQ(s.MgLinkToList, (std::vector<std::string>{"market://details?id=com.a", "market://details?id=com.c"}));

    // A missing link is skipped: the later links move up onto earlier pictures.
    MenuAdSettings gap;
    ASSERT_TRUE(
        readAds(menuAds("", R"(<moregames mgImgLink1="http://h/1.png" mgImgLink2="http://h/2.png" mgLinkto2="L2"/>)"),
                gap)
            .complete);
    // Two pictures but one link: the lists may differ in length, so an index that is valid for the
    // pictures may lie past the end of the links. L2, given for picture 2, now sits at index 0.
    EXPECT_EQ(gap.MgImgLinkList.size(), 2u);
    EXPECT_EQ(gap.MgLinkToList, (std::vector<std::string>{"L2"}));
}
