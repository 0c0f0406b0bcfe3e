/*
 * Drives genericShooter frame by frame through firing, reloading, running dry, the player's death
 * and aiming. The Rifle fixture adds cameras, sounds and a switched-off gun to a Range, so that a
 * test can set rounds and clips before activate starts the gun. Shots are counted as rays cast by
 * the firer that the gun points to. Input comes from the static UIcontrol flags or injected keys,
 * or a test calls the gun directly. Most timing uses steps of 0.125 s, which floats hold exactly.
 */
#include <gtest/gtest.h>

#include "Range.h"
#include "mission/UIcontrol.h"
#include "platform/anim/Animation.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "player/CameraControllesAssaults.h"
#include "player/genericShooter.h"
#include "player/playercontroller.h"

using namespace rltest;

namespace {

std::shared_ptr<rl::AnimationClip> clip(const char* name, float length) {
    auto c = std::make_shared<rl::AnimationClip>(name);
    c->setLength(length);
    return c;
}
// Makes a mono clip at 8000 samples a second, so 2 s gives 16000 samples. The name is what the
// audio history records, and the dry-rifle test searches for it.
std::shared_ptr<rl::AudioClip> sound(const char* name, float seconds) {
    return rl::AudioClip::fromSamples(std::vector<float>(std::size_t(seconds * 8000), 0.1f), 1, 8000, name);
}

struct Rifle : Range {
    genericShooter* gun = nullptr;
    rl::Camera* cam = nullptr;
    rl::Camera* weaponCam = nullptr;
    rl::MeshRenderer* barrel = nullptr;

    Rifle() {
        // The firer must exist first, since the gun takes its transform further down.
        makeFirer();
        rl::GameObject* camObj = world.createObject("Main Camera");
        cam = camObj->addComponent<rl::Camera>();
        cam->fieldOfView = 65;
        weaponCam = world.createObject("Weapon Camera")->addComponent<rl::Camera>();
        weaponCam->fieldOfView = 32;

        rl::GameObject* w = world.createObject("Sniper");
        // The gun stays off while its fields are filled in, and activate switches it on when the
        // test is ready.
        w->setActive(false);
        w->addComponent<rl::Animation>()->playAutomatically = false;
        rl::GameObject* barrelObj = world.createObject("Barrel", &w->transform());
        barrel = barrelObj->addComponent<rl::MeshRenderer>();
        gun = w->addComponent<genericShooter>();
        gun->rayfirer = &firer->transform();
        gun->Cam = cam;
        gun->weaponcamera = weaponCam;
        // The barrel stands for the gun's visible mesh, and the aiming test reads its renderer to
        // see whether the gun or the scope is shown.
        gun->GunMesh = {barrelObj};
        gun->DelayForShoot = 1;
        gun->myAudioSource = w->addComponent<rl::AudioSource>();
        // Sources that played by themselves would add sounds the gun did not ask for.
        gun->myAudioSource->playOnAwake = false;
        gun->fireAudioSource = world.createObject("Shot")->addComponent<rl::AudioSource>();
        gun->fireAudioSource->playOnAwake = false;
        gun->fireSound = sound("shot", 0.3f);
        gun->emptySound = sound("empty", 0.1f);
        gun->reloadSound = sound("reload", 2.0f);
    }
    // Runs one frame after switching on. Fire is not held yet at that point, so the frame costs no
    // round.
    void activate() {
        gun->gameObject()->setActive(true);
        tick(0.125f);
    }
    int shots() const { return firer->raysCast(); }
};

}  // namespace

TEST(SniperRifle, HoldingFireShootsOnTheFirstFrameThenOncePerCoolDown) {
    Rifle r;
    r.activate();
    UIcontrol::Enableshoot = true;
    std::vector<int> shotFrames;
    for (int f = 1; f <= 25; ++f) {
        // Comparing the ray count around one tick pins each shot to its frame. A 1 s delay is 8
        // frames of 0.125 s, hence 1, 9, 17 and 25, and four shots leave 16 of 20 rounds.
        int before = r.shots();
        r.tick(0.125f);
        if (r.shots() != before) shotFrames.push_back(f);
    }
    EXPECT_EQ(shotFrames, (std::vector<int>{1, 9, 17, 25})) << "DelayForShoot 1 s at 8 frames a second";
    EXPECT_EQ(r.gun->currentammo, 16);
    EXPECT_TRUE(raycastfire::IsShooting);
}

TEST(SniperRifle, ReloadMovesRoundsAndTheClipShrinksWithTheReserve) {
    struct Case {
        int current, reserve, clipSize;
        int wantCurrent, wantReserve, wantClip;
    } cases[] = {
        {1, 45, 20, 20, 25, 20},
        {1, 5, 20, 5, 0, 5},
        {1, 20, 20, 20, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " in the clip, " << c.reserve << " in reserve");
        Rifle r;
        r.gun->currentammo = c.current;
        r.gun->ammo = c.reserve;
        r.gun->ammoToReload = c.clipSize;
        r.activate();
        // Fires the last round, which leaves the clip empty and starts the reload within the same
        // call, as no shot animation is set here. With 45 in reserve, 20 move and 25 remain. With
        // 5, all move and the clip size drops to 5. With exactly 20, the reserve empties but the
        // size stays 20.
        r.gun->fire();
        EXPECT_TRUE(r.gun->isreloading);
        EXPECT_EQ(r.gun->currentammo, c.wantCurrent);
        EXPECT_EQ(r.gun->ammo, c.wantReserve);
        EXPECT_EQ(r.gun->ammoToReload, c.wantClip);
    }
    // Once shrunk, a refilled reserve still loads only the smaller clip.
    Rifle r;
    r.gun->currentammo = 1;
    r.gun->ammo = 5;
    r.activate();
    r.gun->fire();
    r.run(0.25f, 0.125f);
    // The first reload left 5 rounds and a clip size of 5. Although the reserve is now 100, the
    // next reload takes only 5 and leaves 95.
    r.gun->ammo = 100;
    r.gun->currentammo = 1;
    r.gun->fire();
    EXPECT_EQ(r.gun->currentammo, 5);
    EXPECT_EQ(r.gun->ammo, 95);
}

TEST(SniperRifle, ReloadWaitsForTheShotClipThenResumesWhereItWasCut) {
    Rifle r;
    r.gun->fireAnim = clip("fire", 0.25f);
    r.gun->reloadAnim = clip("reload", 2.0f);
    r.gun->currentammo = 1;
    r.gun->ammo = 40;
    r.activate();
    r.gun->fire();
    EXPECT_FALSE(r.gun->isreloading) << "the shot clip still plays";
    EXPECT_EQ(r.gun->currentammo, 0);
    // Three frames, 0.375 s, outlast the 0.25 s shot clip, so the reload has begun and its 20
    // rounds have already moved.
    r.run(0.375f, 0.125f);
    ASSERT_TRUE(r.gun->isreloading) << "reload starts once the clip player stops";
    EXPECT_EQ(r.gun->currentammo, 20);

    r.run(1.0f, 0.125f);  // halfway through the two-second clip
    rl::Animation* a = r.gun->gameObject()->getComponent<rl::Animation>();
    const float clipTime = a->state("reload")->time;
    // Read before doNormal, so that the resumed sound can be compared with where it stood.
    const float soundTime = r.gun->myAudioSource->time();
    EXPECT_NEAR(clipTime, 1.0f, 0.13f);

    r.gun->doNormal();  // readied again mid-reload
    EXPECT_TRUE(r.gun->isreloading);
    // frame holds progress as a fraction of the clip, so 0.5 would mean 1 s into the 2 s reload.
    EXPECT_NEAR(a->state("reload")->time, r.gun->frame * 2.0f, 1e-4f) << "clip continues from its sampled progress";
    EXPECT_NEAR(r.gun->myAudioSource->time(), soundTime, 0.13f) << "sound resumes where it stopped";
    EXPECT_EQ(r.gun->currentammo, 20) << "the rounds moved once";
    EXPECT_EQ(r.gun->ammo, 20);

    // About 1.75 s of the 2 s have now run, and the next half second passes the end. A reload
    // restarted by doNormal would still be going then.
    r.run(0.75f, 0.125f);
    EXPECT_TRUE(r.gun->isreloading) << "only the remaining wait runs";
    r.run(0.5f, 0.125f);
    EXPECT_FALSE(r.gun->isreloading);
    EXPECT_TRUE(r.gun->canaim);
}

TEST(SniperRifle, DryRifleRefusesShotsAndClicksOnEachPress) {
    Rifle r;
    r.gun->currentammo = 1;
    r.gun->ammo = 0;
    r.activate();
    UIcontrol::Enableshoot = true;
    // Fire is held for eight frames, but the single round allows one shot. With no reserve, no
    // reload follows.
    r.run(1.0f, 0.125f);
    EXPECT_EQ(r.shots(), 1);
    EXPECT_FALSE(r.gun->isreloading);
    EXPECT_FALSE(r.gun->canfire);
    rl::AudioSystem* audio = r.world.system<rl::AudioSystem>();
    ASSERT_NE(audio, nullptr);
    auto clicks = [&] {
        int n = 0;
        // Counts over the whole audio history, so a click made during the held second above would
        // show up in the total too.
        for (const rl::PlayRecord& p : audio->played()) n += p.clip == "empty";
        return n;
    };
    for (int press = 0; press < 2; ++press) {
        rl::Input::injectKeyDown(rl::Key::LeftControl);
        r.tick(0.125f);
        // The release between presses makes the second key down a new press and not a continued
        // hold.
        rl::Input::injectKeyUp(rl::Key::LeftControl);
        r.run(0.25f, 0.125f);
    }
    EXPECT_EQ(clicks(), 2);
    EXPECT_EQ(r.shots(), 1);
}

TEST(SniperRifle, ADeadPlayerFiresNothingUntilTheReviveEvenWithFireHeld) {
    // The resume offer after a death: a finger left on the fire button or a fire
    // key held down must not shoot until the video revives the player.
    struct Case {
        const char* name;
        rl::Key key;  // None: the on-screen fire button
    } cases[] = {{"fire button", rl::Key::None}, {"F", rl::Key::F}, {"Ctrl", rl::Key::LeftControl}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rifle r;
        r.activate();
        r.body->DamagePlayer(PlayerLink::kFullHitpoints);
        ASSERT_TRUE(r.body->IsDead);
        if (c.key == rl::Key::None)
            UIcontrol::Enableshoot = true;
        else
            rl::Input::injectKeyDown(c.key);
        // Twice the 1 s shot delay, so it is death and not the cool-down that holds the gun back.
        r.run(2.0f, 0.125f);
        EXPECT_EQ(r.shots(), 0) << "dead on the resume offer";
        EXPECT_EQ(r.gun->currentammo, 20);

        ASSERT_EQ(PlayerLink::instance, r.body);
        PlayerLink::instance->Revivenow(UIcontrol::kResumeHitpoints);
        // One frame is enough for a shot because the control is still down; no new press is needed
        // after the revive.
        r.tick(0.125f);
        EXPECT_EQ(r.shots(), 1) << "the held control fires again once revived";
        UIcontrol::Enableshoot = false;
        // Key state is static, so the key is released before the next case begins.
        if (c.key != rl::Key::None) rl::Input::injectKeyUp(c.key);
        r.tick(0.125f);
    }
}

TEST(SniperRifle, AimingZoomsBothCamerasAndSwapsTheGunForTheScopeLate) {
    Rifle r;
    r.activate();
    r.run(0.2f, 0.02f);
    ASSERT_TRUE(r.barrel->enabled());
    UIcontrol::Enablezoom = true;
    r.tick(0.02f);  // the zoom step runs before the aim step: the targets move this frame
    // Read after the first zoomed frame, so the check covers exactly one easing step. From 65 the
    // main camera would move a tenth of the way to 45, to 63; from 32 the weapon camera would move
    // 0.04 of the way to 20, to 31.52.
    const float fov = r.cam->fieldOfView, wfov = r.weaponCam->fieldOfView;
    r.tick(0.02f);
    EXPECT_NEAR(r.cam->fieldOfView, fov + (45 - fov) * 0.1f, 1e-4f);
    EXPECT_NEAR(r.weaponCam->fieldOfView, wfov + (20 - wfov) * 0.04f, 1e-4f);
    EXPECT_FLOAT_EQ(CameraControllesAssaults::_targetFieldOfView, r.cam->fieldOfView);
    EXPECT_FLOAT_EQ(r.gun->inaccuracy, r.gun->spreadAim);
    EXPECT_TRUE(r.barrel->enabled()) << "the view lags the aim by 0.05 s";
    // Only 0.04 s had run with zoom on; two more frames bring it to 0.08 s, past the 0.05 s lag.
    r.run(0.04f, 0.02f);
    EXPECT_FALSE(r.barrel->enabled());
    EXPECT_TRUE(r.gun->scoped());
    UIcontrol::Enablezoom = false;
    r.run(0.1f, 0.02f);
    EXPECT_TRUE(r.barrel->enabled());
    EXPECT_FALSE(r.gun->scoped());
}
