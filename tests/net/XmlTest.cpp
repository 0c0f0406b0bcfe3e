/*
 * Checks the XML reader on a small configuration, on things that are not there, and on malformed
 * or randomly damaged text. A document is parsed whole and its nodes are read through light
 * handles; a missing node is an empty handle that answers each read with an empty value, so calls
 * can be chained without checks in between.
 */
#include <gtest/gtest.h>

#include "platform/net/Xml.h"

using namespace rl;

namespace {

const char* kConfig = R"(<?xml version="1.0" encoding="utf-8"?>
<GameData>
  <PopUpLvls RateInLvls="3_5_8" ShareInLvls="4" Unlockupgradevideo=""/>
  <Coins RateCoins="500" ShareCoins="250"/>
  <Desc RateDesc="Rate &amp; win" ShareDesc="Share"/>
  <item n="1"/><item n="2"/><other/><item n="3"/>
  <note>plain <![CDATA[text]]></note>
</GameData>)";

TEST(Xml, ReadsChildrenAndAttributesByName) {
    XmlDocument doc = XmlDocument::parse(kConfig);
    ASSERT_TRUE(doc.ok()) << doc.error();
    XmlNode root = doc.root("GameData");
    ASSERT_TRUE(root);
    EXPECT_EQ(root.name(), "GameData");
    EXPECT_EQ(root.child("PopUpLvls").attribute("RateInLvls"), "3_5_8");
    EXPECT_TRUE(root.child("PopUpLvls").hasAttribute("Unlockupgradevideo"));
    EXPECT_EQ(root.child("PopUpLvls").attribute("Unlockupgradevideo"), "");
    EXPECT_FALSE(root.child("Coins").hasAttribute("ratecoins"));  // names are case-sensitive
    EXPECT_EQ(root.child("Desc").attribute("RateDesc"), "Rate & win");
    // text() leaves out the CDATA part that follows and keeps the trailing space.
    EXPECT_EQ(root.child("note").text(), "plain ");

    auto items = root.children("item");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].attribute("n"), "3");
    // Counts children of all names: PopUpLvls, Coins, Desc, three item, other and note.
    EXPECT_EQ(root.children().size(), 8u);
    EXPECT_EQ(items[0].parent(), root);
}

TEST(Xml, MissingThingsReadAsEmpty) {
    XmlDocument doc = XmlDocument::parse(kConfig);
    XmlNode missing = doc.root().child("Addelay");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.attribute("lcaddelay"), "");
    EXPECT_FALSE(missing.hasAttribute("lcaddelay"));
    EXPECT_FALSE(missing.child("x"));
    EXPECT_TRUE(missing.children().empty());
    EXPECT_EQ(missing.name(), "");
    // With a name, root() also checks the root element and gives an empty handle when it differs.
    EXPECT_FALSE(doc.root("games"));  // a document with another root
}

TEST(Xml, HandlesStayValidWhenTheDocumentMoves) {
    XmlDocument doc = XmlDocument::parse(kConfig);
    XmlNode coins = doc.root().child("Coins");
    XmlDocument moved = std::move(doc);
    // The handle was taken before the move, so moving a document must not relocate its nodes.
    EXPECT_EQ(coins.attribute("ShareCoins"), "250");
    EXPECT_EQ(moved.root().child("Coins"), coins);
}

TEST(Xml, MalformedDocumentsFailWithoutAPartialTree) {
    // Covers input with no element at all, tags left open or closed in the wrong order, broken
    // attribute quoting and stray text after the root.
    const char* cases[] = {
        "",
        "   ",
        "just text",
        "<GameData>",
        "<GameData><Coins RateCoins=\"5\"></GameData>",
        "<GameData><Coins RateCoins=5/></GameData>",
        "<GameData><Coins RateCoins=\"5/></GameData>",
        "<GameData></games>",
        "<?xml version=\"1.0\"?>",
        "<!-- only a comment -->",
        "<GameData><Coins RateCoins=\"5\"/></GameData><second/>x",
        "<GameData>&#xFFFFFFFF;<a b=\"\x01\"/",
        "\xff\xfe\x00<\x00G",
        "<a><b><c><d><e><f></e></f></d></c></b></a>",
    };
    for (const char* text : cases) {
        XmlDocument doc = XmlDocument::parse(text);
        EXPECT_FALSE(doc.ok()) << "'" << text << "'";
        EXPECT_FALSE(doc.error().empty()) << text;
        EXPECT_FALSE(doc.root()) << text;
        // Even a whole chain of reads on a failed document ends in an empty string.
        EXPECT_EQ(doc.root().child("Coins").attribute("RateCoins"), "") << text;
    }
}

TEST(Xml, DamagedDocumentsNeverCrashTheReader) {
    std::string good = kConfig;
    // The fixed start value makes all 2000 rounds repeatable. It is carried on from round to
    // round, so the damage keeps changing.
    unsigned seed = 7;
    for (int round = 0; round < 2000; ++round) {
        std::string t = good;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            std::size_t at = (seed >> 8) % t.size();
            // Multiplier and increment are both odd, so the lowest bit flips at each step and the
            // two kinds of damage alternate: one character overwritten, then up to 7 erased.
            if (seed & 1)
                t[at] = "<>/=\"'& x\0"[(seed >> 4) % 10];
            else
                t.erase(at, (seed >> 12) % 8);
        }
        XmlDocument doc = XmlDocument::parse(t);
        XmlNode root = doc.root();
        // Success and a usable root go together; a document is never ok without a root, nor failed
        // with one.
        EXPECT_EQ(doc.ok(), root.valid());
        // Reading through a damaged or missing tree stays safe.
        (void)root.child("Coins").attribute("RateCoins");
        for (XmlNode n : root.children()) (void)n.attributeNames();
    }
}

TEST(Xml, CustomEntitiesAreNotExpanded) {
    // A hostile document may declare entities that grow exponentially when expanded.
    const char* text =
        "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<x v=\"&b;\">&b;</x>";
    XmlDocument doc = XmlDocument::parse(text);
    // Refusing the document is fine too. Fully expanded, the attribute would hold 7 x 10 = 70
    // characters, while the bare reference has 3, so a limit of 16 tells them apart.
    if (doc.ok()) {
        EXPECT_LT(doc.root().attribute("v").size(), 16u);
    }
}

}  // namespace
