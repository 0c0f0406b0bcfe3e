#pragma once
// The game's side of the host bridge: toasts, the more-games and exit pages, the
// share sheet, and the call-backs the host makes by method name (OpenLink,
// ExitApp, WebViewClosed). Its object must be named "WebViewController".
#include <string>

#include "platform/core/Registry.h"

class WebViewController : public rl::Component {
    RL_CLASS(WebViewController, rl::Component)
public:
    static void bind(rl::ClassBuilder<WebViewController>& b);
    static rl::Ref<WebViewController> instance;

    bool showWebView = false;
    bool showExitView = false;

    void ShowToastMsg(std::string msg);
    void ShowMoreGames();
    void PreloadPages(const std::string& exitLink, const std::string& moreGamesLink);
    /// The back key while a bridge page may show: closes it, or shows the exit page.
    void BackKey();
    bool FacebookShare(const std::string& url);
    bool ShareIt(int descriptionCode);

    // Call-backs from the host.
    void OpenLink(std::string str);
    void ExitApp(std::string str);
    void WebViewClosed(std::string str);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
};
