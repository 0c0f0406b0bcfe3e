// The scripted soldier's state machine: hits and head shots, the alert chain,
// the look-out for fallen comrades, the last kill, and its hide points.
#include <gtest/gtest.h>

#include "Range.h"
#include "enemies/AIplayercontrol.h"
#include "enemies/Hitvocabulary.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "player/playercontroller.h"

using namespace rltest;

namespace {
// Builds a guard with its feet at the given point. The body box covers heights 0.2 to 1.8 and
// reaches 0.15 forward, so the eye at 0.3 looks out from in front of it. The hide container exists
// even with zero points, which gives an empty container and not a null one. The fields are set
// before the caller's first tick, which starts the guard.
AIplayercontrol* guard(Range& r, const char* name, rl::Vec3 at, int hidePoints = 1) {
    rl::GameObject* o = r.world.createObject(name);
    o->transform().setPosition(at);
    rl::GameObject* body = r.world.createObject("Body", &o->transform());
    body->setLayer(hitvocab::kEnemyLayer);
    body->transform().setLocalPosition({0, 1, 0});
    body->addComponent<rl::BoxCollider>()->setSize({0.5f, 1.6f, 0.3f});
    rl::GameObject* eye = r.world.createObject("Eye", &o->transform());
    eye->transform().setLocalPosition({0, 1.6f, 0.3f});
    rl::GameObject* hides = r.world.createObject("Hides");
    for (int i = 0; i < hidePoints; ++i) r.world.createObject("Hide", &hides->transform());
    auto* c = o->addComponent<AIplayercontrol>();
    c->CheckAIplayerstatus = eye;
    c->Hidepointcontainer = &hides->transform();
    return c;
}
}  // namespace

TEST(ScriptedSoldier, BodyHitsAndHeadShotsByTheTable) {
    struct Case {
        const char* what;
        int bodyHits, headShots;
        bool dead;
        int posture;
    } cases[] = {
        {"one body hit crouches it to fire", 1, 0, false, 2},
        {"nine body hits leave it alive", 9, 0, false, 2},
        {"the tenth body hit kills", 10, 0, true, 2},
        {"a head shot kills at once", 0, 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Range r;
        // Must follow the Range constructor, which sets 100. The guards add themselves to the
        // target when they start, so two guards make it 2.
        UIcontrol::Leveltarget = 0;
        AIplayercontrol* s = guard(r, "Guard", {0, 0, 20});
        guard(r, "Other", {200, 0, 20});  // keeps the target above one kill
        r.tick();
        // These calls stand in for the messages of the ray firer. Nine body hits leave the guard
        // alive and the tenth kills it, while one head shot is enough.
        for (int i = 0; i < c.bodyHits; ++i) s->CheckHealth();
        for (int i = 0; i < c.headShots; ++i) s->CheckHeadShot();
        EXPECT_EQ(s->IsDead, c.dead);
        EXPECT_EQ(s->shootingtype, c.posture);
        if (!c.dead) {
            EXPECT_EQ(s->Currentstate, AIplayercontrol::Shoot);
        }
        EXPECT_EQ(UIcontrol::Noofenemieskilled, c.dead ? 1 : 0);
        s->CheckHeadShot();
        // The extra head shot kills a guard that was still alive, giving one kill, and must not
        // raise the count for one already dead. Both paths end at 1.
        EXPECT_EQ(UIcontrol::Noofenemieskilled, c.dead ? 1 : int(s->IsDead)) << "a death counts once";
    }
}

TEST(ScriptedSoldier, AnAlertPassesToOneNeighbourAndTheLookOutSeesTheFallen) {
    Range r;
    UIcontrol::Leveltarget = 0;
    AIplayercontrol* a = guard(r, "A", {0, 0, 30});
    AIplayercontrol* b = guard(r, "B", {3, 0, 30});
    // A hundred units behind A, twice the 50-unit reach of the alert.
    AIplayercontrol* far = guard(r, "Far", {0, 0, 130});
    r.tick();
    EXPECT_EQ(UIcontrol::Leveltarget, 3) << "scripted soldiers count into the target";
    a->Alertplayernow();
    EXPECT_TRUE(a->IsAttacked);
    EXPECT_EQ(a->Currentstate, AIplayercontrol::Shoot);
    EXPECT_FALSE(far->IsAttacked) << "beyond 50 units";
    // A's own collider may be the first found: then the alert goes no further.
    const bool passed = b->IsAttacked;
    a->Alertplayernow();
    EXPECT_EQ(b->IsAttacked, passed) << "an alerted soldier ignores further alerts";

    // The look-out: a dead comrade 3 units straight ahead alerts within a second.
    Range r2;
    // The new Range put the target back to 100, so it is cleared again before these three guards
    // start.
    UIcontrol::Leveltarget = 0;
    UIcontrol::Noofenemieskilled = 0;
    AIplayercontrol* watcher = guard(r2, "Watcher", {0, 0, 40});
    AIplayercontrol* fallen = guard(r2, "Fallen", {0, 0, 43});
    // Stands far from the other two and adds one to the target, which keeps a single kill from
    // completing it.
    guard(r2, "Spare", {300, 0, 0});
    r2.tick();
    fallen->CheckHeadShot();
    ASSERT_TRUE(fallen->IsDead);
    // Slightly over a second, which leaves room for one full interval of the look-out.
    r2.run(1.1f);
    EXPECT_TRUE(watcher->IsAttacked);
}

TEST(ScriptedSoldier, TheLastKillEndsTheMissionAndHidePointsAreCapped) {
    Range r;
    UIcontrol::Leveltarget = 0;
    // In place before the first tick, because the hide-point warnings are logged as the guards
    // start.
    rl::LogCapture log;
    AIplayercontrol* crowded = guard(r, "Crowded", {0, 0, 20}, 5);
    AIplayercontrol* bare = guard(r, "Bare", {10, 0, 20}, 0);
    r.tick();
    // Five points were offered and three are kept, with one warning. The check on the last index
    // shows that the third slot is really filled.
    EXPECT_EQ(crowded->Hidepoints.size(), 3u);
    EXPECT_NE(crowded->Hidepoints[2], nullptr);
    EXPECT_EQ(log.count(rl::LogLevel::Warning, "first three"), 1);
    EXPECT_EQ(log.count(rl::LogLevel::Warning, "no hide point"), 1);
    // Hiding without a hide point: it crouches where it stands and fires again.
    bare->Currentstate = AIplayercontrol::Hide;
    r.run(bare->Hidetime + 0.1f);
    EXPECT_EQ(bare->Currentstate, AIplayercontrol::Shoot);
    crowded->CheckHeadShot();
    bare->CheckHeadShot();
    // Two guards and two kills: the second head shot is the one that reaches the target.
    EXPECT_EQ(UIcontrol::Noofenemieskilled, UIcontrol::Leveltarget);
    EXPECT_FALSE(r.body->Finalbulletnow) << "no final-bullet camera here: the death completes";
}
