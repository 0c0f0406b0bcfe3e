#pragma once
// A practice target for the range in each level set. It answers the ray
// firer's messages the way a soldier or the helicopter would, so every path of
// the hit vocabulary shows in play: "CheckHeadShot" and "CheckHealth" log a line
// and knock the target flat, and a practice dummy with a health part falls when
// its health runs out ("Braindied"). After Standupdelay seconds it stands up
// again, with its health refilled.
#include <string>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

class Practicetarget : public rl::Component {
    RL_CLASS(Practicetarget, rl::Component)
public:
    static void bind(rl::ClassBuilder<Practicetarget>& b);

    std::string Label = "target";  ///< names the target in its log lines
    float Standupdelay = 3;        ///< seconds of game time lying down
    float Dummyhealth = 100;       ///< health a practice dummy gets back when it stands up

    void awake() override;
    void CheckHeadShot();
    void CheckHealth();
    void Braindied();
    void Standup();

    bool down() const { return m_down; }
    int hits() const { return m_hits; }

private:
    enum Hit { Headshot = 0, Bodyhit = 1, Dummydown = 2 };
    void knockDown(Hit how);
    rl::Quat m_upright;
    std::string m_lines[3];  // the log line of each kind of hit, written at awake so a hit formats nothing
    bool m_down = false;
    int m_hits = 0;
};
