/*
 * Checks how Poolmanager hands out effect and bullet copies: it creates new ones up to a limit per
 * kind, then reuses the first inactive one, and returns null when all are busy. A caller marks a
 * copy busy or free through its active flag, which is what the tests toggle. A new copy takes its
 * template's active state, whereas a reused one is switched on by Getobj. Unknown kinds, missing
 * templates and destroyed copies are covered as well.
 */
#include <gtest/gtest.h>

#include "Range.h"
#include "platform/core/Log.h"

using namespace rltest;

TEST(Pool, GrowsToItsLimitThenReusesTheFirstInactiveCopy) {
    struct Case {
        int kind;
        const char* what;
    } cases[] = {{Poolmanager::Rifle, "rifle bullets"},
                 {Poolmanager::Hit, "hit effects"},
                 {Poolmanager::Explosion2, "second explosions"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Range r;
        rl::GameObject* tpl = r.world.createObject("Template");  // an active template
        switch (c.kind) {
            case Poolmanager::Rifle:
                r.pool->BulletRifle = tpl;
                break;
            case Poolmanager::Hit:
                r.pool->Hiteffect = tpl;
                break;
            default:
                r.pool->Expolosion2 = tpl;
                break;
        }
        const int limit = Poolmanager::kLimits[std::size_t(c.kind)];
        std::vector<rl::GameObject*> got;
        for (int i = 0; i < limit; ++i) {
            rl::GameObject* o = r.pool->Getobj(c.kind);
            // Stops the test on null, because the next line uses the pointer.
            ASSERT_NE(o, nullptr);
            EXPECT_TRUE(o->activeSelf()) << "a new copy has its template's state";
            got.push_back(o);
            o->setActive(false);  // free again at once: below the limit the pool still creates
        }
        EXPECT_EQ(int(r.pool->list(c.kind)->size()), limit);
        // Every copy was freed at once, so a pool that reused early would have returned got[0]
        // again. Distinct objects prove that it kept creating.
        for (int i = 1; i < limit; ++i) EXPECT_NE(got[std::size_t(i)], got[0]);

        // Slots 0 and 2 are busy, which makes slot 1 the first free one. Activating only slot 0
        // would not tell list order from other choices as clearly.
        got[2]->setActive(true);
        got[0]->setActive(true);
        rl::GameObject* reused = r.pool->Getobj(c.kind);
        EXPECT_EQ(reused, got[1]) << "first inactive in list order";
        EXPECT_TRUE(reused->activeSelf()) << "a reused copy comes out switched on";
        EXPECT_EQ(int(r.pool->list(c.kind)->size()), limit) << "the list no longer grows";
    }
}

TEST(Pool, InactiveTemplatesGiveInactiveCopiesAndABusyPoolGivesNothing) {
    Range r;
    rl::GameObject* tpl = r.world.createObject("Impact");
    tpl->setActive(false);
    r.pool->Hiteffect = tpl;
    for (int i = 0; i < 10; ++i) {
        rl::GameObject* o = r.pool->GetHiteffectobj();
        ASSERT_NE(o, nullptr);
        EXPECT_FALSE(o->activeSelf());
        // The copy arrived inactive, so the caller has to switch it on or the pool would still see
        // it as free once full.
        o->setActive(true);
    }
    EXPECT_EQ(r.pool->GetHiteffectobj(), nullptr) << "all ten busy";
    r.pool->Hiteffectpool[4]->setActive(false);
    EXPECT_EQ(r.pool->GetHiteffectobj(), r.pool->Hiteffectpool[4].get());
}

TEST(Pool, RefusesUnknownKindsAndMissingTemplates) {
    Range r;
    rl::LogCapture log;
    // The two values lie just outside the valid range, one on either side, and each logs its own
    // error.
    EXPECT_EQ(r.pool->Getobj(-1), nullptr);
    EXPECT_EQ(r.pool->Getobj(Poolmanager::KindCount), nullptr);
    EXPECT_EQ(log.count(rl::LogLevel::Error, "no pool of kind"), 2);
    // This kind is valid but has no template here, so the request returns null, logs one error and
    // adds no empty entry to the list.
    EXPECT_EQ(r.pool->GetGrande1obj(), nullptr);
    EXPECT_EQ(log.count(rl::LogLevel::Error, "grenade 1 template is not set"), 1);
    EXPECT_TRUE(r.pool->Granade1pool.empty());
}

TEST(Pool, CopiesDestroyedElsewhereAreSkipped) {
    Range r;
    rl::GameObject* tpl = r.world.createObject("Flash");
    r.pool->Muzzleflsheffect = tpl;
    // The template is active, so the twenty copies come out active and count as busy.
    for (int i = 0; i < 20; ++i) r.pool->GetMuzzleeffectobj();
    rl::GameObject* first = r.pool->Muzzleeffectpool[0].get();
    // Switched off before it is destroyed, slot 0 would be the first choice if the pool did not
    // check that the object still exists. The request must pass over it and return slot 1.
    first->setActive(false);
    r.world.destroy(first);
    r.tick();
    r.pool->Muzzleeffectpool[1]->setActive(false);
    EXPECT_EQ(r.pool->GetMuzzleeffectobj(), r.pool->Muzzleeffectpool[1].get());
}
