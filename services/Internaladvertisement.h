#pragma once
// The cross-promotion panel over the mission result page: one of the maker's
// other games, its picture from the menu-advert document, its store page on a tap.
// It hides itself rather than show a picture that has not arrived.
#include <string>
#include <vector>

#include "platform/core/Registry.h"

namespace rl {
class RawImage;
}

class Internaladvertisement : public rl::Component {
    RL_CLASS(Internaladvertisement, rl::Component)
public:
    static void bind(rl::ClassBuilder<Internaladvertisement>& b);
    static rl::Ref<Internaladvertisement> instance;

    enum class Games : int { Game1 = 0, Game2, Game3, Game4, Game5 };

    rl::GameObject* Panel = nullptr;  ///< shown or hidden as a whole
    rl::RawImage* Gameimage = nullptr;
    Games Advertisementgames = Games::Game1;
    std::vector<std::string> Gamenavigationlinks{5, "market://details?id=com.ridgeline.games"};
    int Gameindexvalue = 0;

    /// The result page shows: promote `game` (Game1 on the complete page, Game2 on the failed one).
    void ShowFor(Games game);
    void Hide();
    void Refresh();
    void Clicked();

    void awake() override;
    void onDestroy() override;
};
