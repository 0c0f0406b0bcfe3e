#include "enemies/brain/Braincover.h"

#include <algorithm>

#include "enemies/Hitvocabulary.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

std::vector<Coverpoint*> Coverpoint::s_all;

void Coverpoint::bind(rl::ClassBuilder<Coverpoint>&) {}

Coverpoint::~Coverpoint() { s_all.erase(std::remove(s_all.begin(), s_all.end(), this), s_all.end()); }

void Coverpoint::onEnable() {
    // A point may be in the list only once, or Findcover would weigh it twice.
    if (std::find(s_all.begin(), s_all.end(), this) == s_all.end()) s_all.push_back(this);
}

void Coverpoint::onDisable() {
    s_all.erase(std::remove(s_all.begin(), s_all.end(), this), s_all.end());
    holder = nullptr;
}

void Braincover::bind(rl::ClassBuilder<Braincover>& b) {
    b.field("Seekmethod", &Braincover::Seekmethod);
    b.field("Covermaxdistance", &Braincover::Covermaxdistance);
    b.field("Coverminprogress", &Braincover::Coverminprogress);
    b.field("Coverkeepaway", &Braincover::Coverkeepaway);
    b.field("Coverlimit", &Braincover::Coverlimit);
    b.field("Mindistancebetween", &Braincover::Mindistancebetween);
    b.method<&Braincover::Release>("Release");
}

void Braincover::Setcoverfinder(int method, float betweenCovers, float keepAwayMin, float keepAwayMax,
                                float maxDistance, float minAdvance) {
    Seekmethod = method;
    Mindistancebetween = betweenCovers;
    Coverkeepaway = keepAwayMin;
    // The limit from the enemy is never set below the soldier's own reach, even if keepAwayMax is
    // smaller.
    Coverlimit = std::max(keepAwayMax, maxDistance);
    Covermaxdistance = maxDistance;
    Coverminprogress = minAdvance;
}

Coverpoint* Braincover::Current() const { return m_current.get(); }

void Braincover::Release() {
    if (Coverpoint* c = m_current.get()) {
        // The point may have been disabled and then taken by another soldier since, so only a hold
        // that is still ours is cleared.
        if (c->holder.get() == this) c->holder = nullptr;
        m_lastCover = c->transform().position();
        m_hadCover = true;
    }
    m_current = nullptr;
}

namespace {
/// Height of a standing soldier's eye and muzzle above its cover point, units.
constexpr float kPeekHeight = 1.55f;
}  // namespace

Coverpoint* Braincover::Findcover(rl::Vec3 enemy, bool advance) {
    Release();
    const rl::Vec3 here = transform().position();
    const float hereToEnemy = rl::distance(here, enemy);
    // Cover-seeking soldiers look for cover within their own reach; a charging
    // soldier may look as far as it likes but must gain ground.
    const float reach = advance ? std::max(Covermaxdistance, 60.0f) : Covermaxdistance;
    Coverpoint* best = nullptr;
    float bestScore = 1e30f;
    for (Coverpoint* c : Coverpoint::all()) {
        if (!c || !c->isActiveAndEnabled() || c->world() != world()) continue;
        if (rl::Component* h = c->holder.get(); h && h != this) continue;
        const rl::Vec3 p = c->transform().position();
        const float fromMe = rl::distance(here, p);
        const float toEnemy = rl::distance(p, enemy);
        if (fromMe > reach || toEnemy < Coverkeepaway || toEnemy > Coverlimit + hereToEnemy) continue;
        if (advance) {
            if (hereToEnemy - toEnemy < Coverminprogress) continue;
            if (m_hadCover && rl::distance(p, m_lastCover) < std::min(Mindistancebetween, hereToEnemy * 0.5f)) continue;
        }
        // The cover must stand between the point and the enemy, so a crouched
        // soldier there is out of the enemy's line, and leave the enemy in view of
        // a soldier standing up there, or it would peek at a wall.
        const rl::Vec3 low = p + rl::Vec3{0, 0.7f, 0};
        if (!rl::Physics::linecast(low, enemy, rl::layerBit(hitvocab::kDefaultLayer))) continue;
        const rl::Vec3 standing = p + rl::Vec3{0, kPeekHeight, 0};
        if (rl::Physics::linecast(standing, enemy, rl::layerBit(hitvocab::kDefaultLayer))) continue;
        const float score = advance ? toEnemy + fromMe * 0.5f : fromMe;
        if (score < bestScore) {
            bestScore = score;
            best = c;
        }
    }
    if (best) {
        best->holder = this;
        m_current = best;
    }
    return best;
}
