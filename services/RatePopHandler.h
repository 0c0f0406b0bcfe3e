#pragma once
// The rating prompt: five stars; four or five lead to the store page, fewer end
// with a thank-you. Closing it always releases the continuation the mission-complete
// page waits for.
#include <atomic>
#include <functional>
#include <vector>

#include "platform/core/Registry.h"

namespace rl {
class Text;
}

class RatePopHandler : public rl::Component {
    RL_CLASS(RatePopHandler, rl::Component)
public:
    static void bind(rl::ClassBuilder<RatePopHandler>& b);
    static rl::Ref<RatePopHandler> instance;

    rl::GameObject* Root = nullptr;
    rl::GameObject* PopUp = nullptr;
    std::vector<rl::GameObject*> FillStars;  ///< lit star pictures, star 1 first
    rl::GameObject* RateBtn = nullptr;
    rl::GameObject* ThankYouBtn = nullptr;
    rl::Text* Desc = nullptr;

    /// Listeners told when the player has rated or thanked. Subscribing and
    /// unsubscribing swap the whole list in one atomic step, so a listener may be
    /// added from any thread.
    using Handler = std::function<void()>;
    static int subscribeRateSuccess(Handler h);  ///< returns a token for unsubscribing
    static void unsubscribeRateSuccess(int token);
    static int rateSuccessListeners();

    void Open();
    void StarClick(int StarCount);
    void RateClick();
    void ThankYouClick();
    void Close();
    bool isOpen() const;

    void awake() override;
    void onDestroy() override;

private:
    static void raiseRateSuccess();
};
