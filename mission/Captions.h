#pragma once
// Captions for what is heard but may not be seen: gunfire and shouts from
// outside the view (with the side they come from), the rifle reloading. Shown
// at the bottom of the mission's screen while the captions setting is on; each
// line stays `Holdseconds` of real time, a repeated line stays on from its last
// time, and at most `kLines` show at once (the oldest goes first).
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class Text;
}

class Captions : public rl::Component {
    RL_CLASS(Captions, rl::Component)
public:
    static void bind(rl::ClassBuilder<Captions>& b);
    static rl::Ref<Captions> Obj;
    static constexpr int kLines = 3;

    rl::Text* Captiontext = nullptr;
    rl::GameObject* Captionpanel = nullptr;  ///< backing shown while any line is up
    float Holdseconds = 2.5f;

    /// Shows `line` when captions are on and a caption box exists; else nothing.
    static void Say(const std::string& line);
    /// A sound `what` ("Gunfire") made at `where`: captioned only when the point is
    /// outside the main camera's view, with its side ("Gunfire from the left").
    static void Heard(const std::string& what, rl::Vec3 where);
    /// "left", "right" or "behind" for a point outside the view of a camera at `eye`
    /// looking along `forward` (with `right` its right); "" inside a cone of
    /// `halfAngle` degrees.
    static std::string Side(rl::Vec3 eye, rl::Vec3 forward, rl::Vec3 right, rl::Vec3 where, float halfAngle);

    /// The lines on screen now, oldest first.
    std::vector<std::string> Lines() const;

    void awake() override;
    void onDestroy() override;
    void update() override;

private:
    struct Line {
        std::string text;
        double until = 0;  // real seconds
    };
    void add(const std::string& line);
    void show();
    std::vector<Line> m_lines;
};
