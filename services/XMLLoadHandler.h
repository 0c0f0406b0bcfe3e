#pragma once
// The remote configuration: on every launch the common document and the
// menu-advert document of the game's category are fetched side by side from the
// configuration host and written into the advert manager; then the menu-advert
// and more-games pictures are fetched. Nothing is cached: offline, or with no
// host set, the game runs on its built-in defaults.
#include <string>

#include "platform/core/Registry.h"
#include "platform/net/Net.h"
#include "platform/net/Xml.h"
#include "services/ConfigReader.h"

class XMLLoadHandler : public rl::Component {
    RL_CLASS(XMLLoadHandler, rl::Component)
public:
    static void bind(rl::ClassBuilder<XMLLoadHandler>& b);
    static rl::Ref<XMLLoadHandler> Instance;

    // Limits of what is fetched (tests shorten the times).
    static rl::net::RequestOptions& documentOptions();  ///< 256 KiB, 5 s to connect, 15 s in all
    static rl::net::RequestOptions& pictureOptions();   ///< 4 MiB, 2048 px a side, 20 s in all

    rl::XmlNode MainNode;
    rl::XmlNode MainMenuAdNode;
    rl::XmlNode MoreGamesNode;
    bool IsXmlDataLoaded = false;
    int NextMGIndex = 0;

    rl::Routine LoadAllCommonXML();
    rl::Routine LoadMenuAdXML();
    void ReadAllCommonXmlData();
    void ReadMenuAdXmlData();
    bool IsFoundInList(const std::string& Url) const;
    rl::Routine LoadMenuAd(int Index);
    rl::Routine DownloadImg(std::string url, int Index);
    int IsFoundMGLink(int Index) const;

    /// The menu-advert document was read to its end.
    bool menuAdDataLoaded() const { return m_menuAdRead; }
    /// Routines still fetching something.
    int fetching() const { return m_fetching; }

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    bool mayHandOver() const;
    void buildMoreGamesList();
    rl::XmlDocument m_commonDoc, m_menuAdDoc;
    bool m_menuAdRead = false;
    int m_fetching = 0;
};
