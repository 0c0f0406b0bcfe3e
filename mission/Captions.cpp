/*
 * Turns sounds and spoken lines into a short list of timed captions. Heard works out which side a
 * sound came from and passes the wording to Say, which drops it when captions are off and
 * otherwise hands it to the box registered in Obj. The box keeps its lines oldest first, and its
 * text and backing are rebuilt whenever that list changes.
 */
#include "mission/Captions.h"

#include <algorithm>
#include <cmath>

#include "mission/Gamesettings.h"
#include "platform/core/World.h"
#include "platform/render/Render.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

rl::Ref<Captions> Captions::Obj;

void Captions::bind(rl::ClassBuilder<Captions>& b) {
    b.field("Captiontext", &Captions::Captiontext);
    b.field("Captionpanel", &Captions::Captionpanel);
    b.field("Holdseconds", &Captions::Holdseconds);
}

void Captions::awake() {
    Obj = this;
    // With no lines yet, this clears the text and hides the backing.
    show();
}

void Captions::onDestroy() {
    // Cleared only if it still points here, so a newer box that has taken over stays registered.
    if (Obj.get() == this) Obj = nullptr;
}

void Captions::Say(const std::string& line) {
    if (!Gamesettings::on(Gamesettings::Captions)) return;
    if (Captions* c = Obj.get()) c->add(line);
}

// Expects forward and right to be flat unit vectors, so height drops out of both products. A point
// 10 ahead and 10 to the right is at 45 degrees: "right" for a half-angle of 40, "" for 50.
std::string Captions::Side(rl::Vec3 eye, rl::Vec3 forward, rl::Vec3 right, rl::Vec3 where, float halfAngle) {
    const rl::Vec3 d = where - eye;
    const float ahead = rl::dot(d, forward), side = rl::dot(d, right);
    if (ahead == 0 && side == 0) return {};
    // Degrees off the view's axis in the ground plane, + to the right.
    const float angle = std::atan2(side, ahead) * 57.29578f;
    if (std::fabs(angle) <= halfAngle) return {};
    if (std::fabs(angle) > 135) return "behind";
    return angle > 0 ? "right" : "left";
}

void Captions::Heard(const std::string& what, rl::Vec3 where) {
    if (!Gamesettings::on(Gamesettings::Captions) || !Obj) return;
    rl::Camera* cam = rl::Camera::main();
    if (!cam) return;
    const rl::Transform& t = cam->transform();
    // Flattened onto the ground: a shot from a roof above is still "ahead".
    rl::Vec3 f = t.forward(), r = t.right();
    f.y = 0;
    r.y = 0;
    // A camera looking straight up or down has no direction along the ground, and normalizing a
    // near-zero vector would give a meaningless side.
    if (f.length() < 1e-4f || r.length() < 1e-4f) return;
    f = f.normalized();
    r = r.normalized();
    // Half the view's width: the horizontal half-angle of the camera's field of view.
    const rl::Vec2 screen = rl::ui::screenSize();
    const float aspect = screen.y > 0 ? screen.x / screen.y : 16.0f / 9.0f;
    const float halfV = cam->fieldOfView * 0.5f * 0.01745329f;
    // The field of view is vertical, so it is widened through the tangent: 60 degrees at 16:9
    // gives a horizontal half-angle of about 45.7.
    const float halfH = std::atan(std::tan(halfV) * aspect) * 57.29578f;
    const std::string side = Side(t.position(), f, r, where, halfH);
    if (side.empty()) return;
    Say(side == "behind" ? what + " behind you" : what + " from the " + side);
}

void Captions::add(const std::string& line) {
    const double until = rl::Time::unscaledTime() + Holdseconds;
    auto same = std::find_if(m_lines.begin(), m_lines.end(), [&](const Line& l) { return l.text == line; });
    // A repeated line is removed and added again at the end, so it gets a fresh time and never
    // shows twice.
    if (same != m_lines.end()) m_lines.erase(same);
    m_lines.push_back({line, until});
    // One line is added per call, so dropping one is enough to stay within kLines.
    if (int(m_lines.size()) > kLines) m_lines.erase(m_lines.begin());
    show();
}

std::vector<std::string> Captions::Lines() const {
    std::vector<std::string> out;
    for (const Line& l : m_lines) out.push_back(l.text);
    return out;
}

void Captions::update() {
    if (m_lines.empty()) return;
    const double now = rl::Time::unscaledTime();
    const auto n = m_lines.size();
    std::erase_if(m_lines, [&](const Line& l) { return l.until <= now; });
    // Redrawn only when a line has expired, not on every frame.
    if (m_lines.size() != n) show();
}

void Captions::show() {
    std::string text;
    for (const Line& l : m_lines) {
        if (!text.empty()) text += '\n';
        text += "[" + l.text + "]";
    }
    if (Captiontext) Captiontext->setText(text);
    if (!Captionpanel) return;
    Captionpanel->setActive(!m_lines.empty());
    // The backing grows with the lines, from the bottom up.
    if (rl::RectTransform* rt = Captionpanel->getComponent<rl::RectTransform>()) {
        const float line = Captiontext ? float(Captiontext->fontSize) * 1.3f : 32;
        // Three lines at font size 20 give 16 + 3 × 26 = 94.
        rt->sizeDelta.y = 16 + line * float(std::max<std::size_t>(1, m_lines.size()));
    }
}
