/*
 * Runs the player's body controller in a small mission world and checks walking, jumping,
 * footsteps, damage, death, weapon choice, animation and the mini map. The fixture builds the
 * player switched off, fills in its references and then activates it, so the controller starts
 * with everything in place. Tests steer it through the stick's vector, injected keys and static
 * flags, advance time with step and seconds, and read back position, sound, images and animator
 * state. The static flags are shared across tests and are therefore reset around each one.
 */
#include <cmath>

#include "PlayerFixture.h"
#include "menus/Upgradepage.h"
#include "mission/UIcontrol.h"
#include "platform/anim/Animator.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Graphic.h"
#include "player/CameraControllesAssaults.h"
#include "player/Virtualjoystick.h"
#include "player/playercontroller.h"
#include "player/raycastfire.h"

using namespace playertest;

namespace {

// Builds the sound in memory, so no audio file is needed: 0.1 s at 44100 samples per second gives
// 4410 samples of a constant 0.2.
std::shared_ptr<rl::AudioClip> beep(float seconds = 0.1f) {
    return rl::AudioClip::fromSamples(std::vector<float>(std::size_t(44100 * seconds), 0.2f), 1, 44100, "beep");
}

void setShooting(bool on) { raycastfire::IsShooting = on; }

struct Body : MissionWorld {
    rl::GameObject* player = nullptr;
    playercontroller* body = nullptr;
    rl::CharacterController* cc = nullptr;
    Virtualjoystick* stick = nullptr;
    rl::GameObject* cam = nullptr;
    UIcontrol* ui = nullptr;
    rl::Image* health = nullptr;
    rl::Image* blood = nullptr;
    std::shared_ptr<rl::Sprite> level[3] = {std::make_shared<rl::Sprite>(), std::make_shared<rl::Sprite>(),
                                            std::make_shared<rl::Sprite>()};

    void SetUp() override {
        MissionWorld::SetUp();
        // These are statics and would otherwise carry over from an earlier test; a leftover crouch
        // or shooting flag would halve the walking speed.
        UIcontrol::CheckCrouch = UIcontrol::CheckJump = false;
        Upgradepage::Gunindexvalue = 0;
        setShooting(false);
    }
    void TearDown() override {
        setShooting(false);
        UIcontrol::CheckJump = false;
        MissionWorld::TearDown();
    }

    // Pages start hidden, so a test that later finds one active knows that the code under test
    // opened it.
    rl::GameObject* page(const char* name) {
        rl::GameObject* o = world.createObject(name);
        o->setActive(false);
        return o;
    }
    void makeMission() {
        rl::GameObject* o = world.createObject("Mission");
        // Kept off while the references are filled in and switched on at the end, so UIcontrol
        // does not become active with half of them unset.
        o->setActive(false);
        ui = o->addComponent<UIcontrol>();
        ui->Resumepageset = page("Resume");
        ui->Levelcompleteset = page("Result");
        ui->Allcontrols = world.createObject("Controls");
        ui->Mapset = world.createObject("MiniMap");
        health = world.createObject("Health")->addComponent<rl::Image>();
        blood = page("Blood")->addComponent<rl::Image>();
        ui->Healthvalue = health;
        ui->Hiteffect = blood;
        ui->Bloodlevel1 = level[0];
        ui->Bloodlevel2 = level[1];
        ui->Bloodlevel3 = level[2];
        o->setActive(true);
    }
    /// The body as the mission scene builds it: configured while inactive, then switched on.
    void makePlayer(rl::Vec3 feet = {0, 0.2f, 0}, float cameraYaw = 0, std::vector<rl::GameObject*> guns = {},
                    std::vector<int> damage = {}) {
        player = world.createObject("Player");
        player->setActive(false);
        player->setTag("Player");
        player->transform().setPosition(feet + rl::Vec3{0, 1, 0});
        cc = player->addComponent<rl::CharacterController>();
        body = player->addComponent<playercontroller>();
        cam = world.createObject("Camera", &player->transform());
        // The yaw goes on the camera and not on the player, so a test can tell which of the two
        // sets the walking direction.
        cam->transform().setLocalEulerAngles({0, cameraYaw, 0});
        stick = world.createObject("Stick")->addComponent<Virtualjoystick>();
        body->mycamera = cam;
        body->_Joystickinput = stick;
        body->Allguns = std::move(guns);
        body->WeaponDamagevalues = std::move(damage);
        body->myAudioSource = player->addComponent<rl::AudioSource>();
        // With automatic playback off, a source that is playing means the controller started a
        // footstep.
        body->myAudioSource->playOnAwake = false;
        body->footSounds = {beep()};
        player->setActive(true);
    }
    float x() const { return player->transform().position().x; }
    rl::Vec3 pos() const { return player->transform().position(); }
};

// Full speed is 8, scaled by the stick's deflection and halved by crouching or by shooting: half
// deflection while crouched gives 8 x 0.5 x 0.5 = 2.
TEST_F(Body, GroundSpeedFollowsDeflectionCrouchAndShooting) {
    struct Case {
        const char* what;
        float deflection;
        bool crouch, shooting;
        float expected;  // units/s
    } cases[] = {
        {"running", 1, false, false, 8}, {"running, half", 0.5f, false, false, 4},
        {"crouched", 1, true, false, 4}, {"crouched, half", 0.5f, true, false, 2},
        {"shooting", 1, false, true, 4}, {"shooting, half", 0.5f, false, true, 2},
    };
    floor();
    makePlayer();
    seconds(1);  // land and settle
    ASSERT_TRUE(cc->isGrounded() || std::fabs(pos().y - 1) < 0.2f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIcontrol::CheckCrouch = c.crouch;
        setShooting(c.shooting);
        stick->inputvector = {c.deflection, 0, 0};
        // The change of speed is kept out of the measurement, which then covers one second, so the
        // distance equals the speed.
        seconds(0.2f);  // reach the new speed
        const rl::Vec3 a = pos();
        seconds(1);
        const rl::Vec3 b = pos();
        EXPECT_NEAR(b.x - a.x, c.expected, 0.15f);
        EXPECT_NEAR(b.z - a.z, 0, 0.05f) << "the stick's x walks to the camera's right";
    }
}

TEST_F(Body, ForwardIsTheCameraYawAndKeysWalkWhenTheStickRests) {
    floor();
    makePlayer({0, 0.2f, 0}, 90);
    seconds(1);
    stick->inputvector = {0, 0, 1};
    rl::Vec3 a = pos();
    seconds(1);
    EXPECT_NEAR(pos().x - a.x, 8, 0.15f) << "camera turned right: forward is +x";
    EXPECT_NEAR(pos().z - a.z, 0, 0.05f);

    stick->inputvector = {};
    seconds(0.5f);
    a = pos();
    rl::Input::injectKeyDown(rl::Key::W);
    seconds(1);
    rl::Input::injectKeyUp(rl::Key::W);
    // The limit is 4 and not 8 because the keyboard input may take time to build up.
    EXPECT_GT(pos().x - a.x, 4) << "W walks forward through the stick's keyboard fallback";
}

TEST_F(Body, HeldJumpJumpsAgainOnlyAfterTheLockOut) {
    floor();
    makePlayer();
    UIcontrol::CheckJump = true;
    // Each landing is stored as the time of the last airborne step before ground contact, because
    // the waiting time is measured from there.
    std::vector<double> jumps, landings;
    bool airborne = false;
    double lastAir = 0;
    for (int i = 0; i < int(6 / kStep); ++i) {
        step();
        const double t = rl::Time::time();
        // An exact comparison works because the jump assigns jumpHeight to the vertical speed.
        if (body->moveDirection.y == body->jumpHeight) jumps.push_back(t);
        const bool air = !cc->isGrounded();
        if (air) lastAir = t;
        if (airborne && !air) landings.push_back(lastAir);
        airborne = air;
    }
    ASSERT_GE(jumps.size(), 3u);
    EXPECT_GT(jumps[0], 1.2) << "no jump before the first lock-out ends";
    for (std::size_t i = 1; i < jumps.size(); ++i) {
        // The last airborne step of the previous jump restarts the lock-out.
        double landed = 0;
        // Landings are in time order, so the last one before this jump is what remains after the
        // loop.
        for (double l : landings)
            if (l < jumps[i]) landed = l;
        EXPECT_GE(jumps[i] - landed, 1.5 - 1e-4) << "jump " << i;
        // The lower bound shows that the wait of 1.5 s is kept, the upper one that a held button
        // jumps again within two steps of its end.
        EXPECT_LE(jumps[i] - landed, 1.5 + 2 * kStep + 1e-4) << "jump " << i << " comes as soon as allowed";
    }
}

TEST_F(Body, FootstepsOnlyWhileWalking) {
    floor();
    makePlayer();
    seconds(1);
    int playing = 0;
    for (int i = 0; i < int(5 / kStep); ++i) {
        step();
        playing += body->myAudioSource->isPlaying();
    }
    EXPECT_EQ(playing, 0) << "standing still plays no footsteps";
    stick->inputvector = {1, 0, 0};
    for (int i = 0; i < int(2 / kStep); ++i) {
        step();
        // Goes on adding to the same counter, which the check above has shown to be zero, so
        // whatever it holds now comes from walking.
        playing += body->myAudioSource->isPlaying();
    }
    EXPECT_GT(playing, 0);
    EXPECT_GE(body->myAudioSource->pitch, 0.98f);
    EXPECT_LE(body->myAudioSource->pitch, 1.08f);
}

TEST_F(Body, FootstepsFollowTheDistanceWalked) {
    // Keys ramp the walk up from a crawl: the steps come by distance, one as the
    // body sets off and one every stride, not one and then seconds of silence.
    floor();
    makePlayer();
    seconds(1);
    int steps = 0;
    bool was = false;
    const rl::Vec3 from = pos();
    for (int i = 0; i < int(3 / kStep); ++i) {
        const float t = float(i) * kStep;
        stick->inputvector = {std::min(1.0f, 0.05f + t), 0, 0};
        step();
        const bool now = body->myAudioSource->isPlaying();
        // Counts the change from silent to playing, so a sound lasting several steps is one
        // footstep. This needs the 0.1 s beep to end before the next stride begins.
        steps += now && !was;
        was = now;
    }
    const float walked = (pos() - from).length();
    // The deflection climbs from 0.05 to 1 in 0.95 s and then stays there, which at 8 units/s
    // makes about 20 units in three seconds.
    EXPECT_GT(walked, 15);
    EXPECT_NEAR(float(steps), 1 + walked / playercontroller::kStride, 1.0f) << walked << " units walked";
}

// The bar shows health out of 100. Three cases sit at the edges of the picture change: 61 left
// still shows the first blood level, 60 the second, and 30 the third.
TEST_F(Body, DamageFillsTheBarAndDarkensTheBlood) {
    struct Case {
        std::vector<float> hits;
        float fill;
        int blood;  // 0..2
    } cases[] = {{{30}, 0.7f, 0}, {{30, 30}, 0.4f, 1}, {{30, 30, 30}, 0.1f, 2},
                 {{40}, 0.6f, 1}, {{70}, 0.3f, 2},     {{39}, 0.61f, 0}};
    makeMission();
    makePlayer();
    for (const Case& c : cases) {
        body->hitpoints = 100;
        // Hidden again for each case, so the check that it is active proves that this case's hits
        // showed it.
        blood->gameObject()->setActive(false);
        for (float h : c.hits) body->DamagePlayer(h);
        SCOPED_TRACE(testing::Message() << "health " << body->hitpoints);
        EXPECT_NEAR(health->fillAmount(), c.fill, 1e-5f);
        EXPECT_EQ(blood->sprite, level[c.blood]);
        EXPECT_TRUE(blood->gameObject()->activeSelf());
        EXPECT_FALSE(body->IsDead);
    }
}

TEST_F(Body, TwoDeathsOfferTheResumeAndTheThirdFails) {
    makeMission();
    makePlayer();
    rl::LogCapture log;
    for (int death = 1; death <= 3; ++death) {
        SCOPED_TRACE(testing::Message() << "death " << death);
        // Three hits of 30 leave 10 health and the fourth takes it to -20. That value is then used
        // to show that a fifth hit changes nothing.
        body->DamagePlayer(30);
        body->DamagePlayer(30);
        body->DamagePlayer(30);
        EXPECT_FALSE(body->IsDead);
        body->DamagePlayer(30);
        EXPECT_TRUE(body->IsDead);
        EXPECT_EQ(ui->Resumecount, death);
        EXPECT_EQ(health->fillAmount(), 0.0f);
        body->DamagePlayer(30);
        EXPECT_EQ(body->hitpoints, -20) << "a dead player takes no damage";
        EXPECT_EQ(ui->Resumepageset->activeSelf(), death < 3);
        EXPECT_EQ(ui->Levelcompleteset->activeSelf(), death == 3);
        if (death < 3) ui->Resumegame();
        // Resuming gives back 50 health. After the third death there is no resume, so the value
        // stays at -20.
        EXPECT_EQ(body->hitpoints, death < 3 ? 50.0f : -20.0f);
        // Back to full, so that four hits are needed again in the next round.
        body->hitpoints = 100;
    }
    // Each round also hits the player once after death, so a count of three shows that dying is
    // handled once per death.
    EXPECT_EQ(log.count("Dead now..."), 3);
}

TEST_F(Body, FinalBulletStartsOnceAndEndsDamage) {
    makeMission();
    makePlayer();
    auto* look = cam->addComponent<CameraControllesAssaults>();
    body->Finalset = world.createObject("Finalset");
    body->Finalset->setActive(false);
    // Lets the controller run a step before the final bullet is called, as it would have during a
    // mission.
    step();

    body->Enablefinalbulletnow();
    EXPECT_TRUE(body->Finalbulletnow);
    EXPECT_TRUE(body->Finalset->activeSelf());
    EXPECT_TRUE(look->Ignorenow);
    EXPECT_FALSE(look->enabled());
    EXPECT_EQ(ui->Allcontrols->transform().localScale(), rl::Vec3::zero());
    EXPECT_FALSE(ui->Mapset->activeSelf());

    // Undo what the first call did: a second call must not redo any of it.
    body->Finalset->setActive(false);
    ui->Allcontrols->transform().setLocalScale(rl::Vec3::one());
    ui->Mapset->setActive(true);
    body->Enablefinalbulletnow();
    EXPECT_FALSE(body->Finalset->activeSelf());
    EXPECT_EQ(ui->Allcontrols->transform().localScale(), rl::Vec3::one());
    EXPECT_TRUE(ui->Mapset->activeSelf());

    // Far more than the 100 health, so any damage that got through would kill the player.
    body->DamagePlayer(500);
    EXPECT_EQ(body->hitpoints, 100);
    EXPECT_FALSE(body->IsDead);
}

TEST_F(Body, ChosenGunIsSwitchedOnAndAnIndexPastTheTablesIsRefused) {
    struct Case {
        int gun;
        int active;  // -1 = none
        int damage;
    } cases[] = {{1, 1, 20}, {0, 0, 10}, {29, -1, 0}, {-1, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gun " << c.gun);
        std::vector<rl::GameObject*> guns;
        for (int i = 0; i < 3; ++i) {
            guns.push_back(world.createObject("Gun" + std::to_string(i)));
            guns.back()->setActive(false);
        }
        // The index has to be set before makePlayer, because activating the player is what reads
        // it.
        Upgradepage::Gunindexvalue = c.gun;
        rl::LogCapture log;
        makePlayer({}, 0, guns, {10, 20, 30});
        for (int i = 0; i < 3; ++i) EXPECT_EQ(guns[std::size_t(i)]->activeSelf(), i == c.active);
        EXPECT_EQ(body->Assignweapondamagevalue, c.damage);
        // An index outside the tables gives two errors and leaves all guns off with a damage of 0.
        // The capture is created anew for each case, so counts do not add up.
        EXPECT_EQ(log.count(rl::LogLevel::Error), c.active < 0 ? 2 : 0);
        world.destroy(player);
        step();
    }
}

TEST_F(Body, BuiltInAnimatorsBobTheGunAndLowerTheCamera) {
    floor();
    rl::LogCapture log;
    makePlayer();
    // makePlayer has already switched the player on, so it is turned off again while the rigs are
    // attached. No controllers are assigned here; the checks below expect the body to have
    // supplied its built-in ones.
    player->setActive(false);
    rl::GameObject* root = world.createObject("WeaponRoot", &cam->transform());
    auto* weapon = root->addComponent<rl::Animator>();
    rl::GameObject* bob = world.createObject(playercontroller::kBobPath, &root->transform());
    rl::GameObject* rig = world.createObject("CameraRig", &player->transform());
    body->Playercamanim = rig->addComponent<rl::Animator>();
    rl::GameObject* crouch = world.createObject(playercontroller::kCrouchPath, &rig->transform());
    world.createObject(playercontroller::kShakePath, &crouch->transform());
    body->weaponRoot = root;
    player->setActive(true);
    seconds(1);
    ASSERT_EQ(weapon->controller(), playercontroller::weaponRootController());
    ASSERT_EQ(body->Playercamanim->controller(), playercontroller::cameraRigController());
    EXPECT_TRUE(weapon->getBool("grounded"));
    EXPECT_TRUE(weapon->isInState("Idle"));
    stick->inputvector = {0, 0, 1};
    seconds(1.5f);
    EXPECT_TRUE(weapon->isInState("Walk"));
    EXPECT_GT(weapon->getFloat("speed"), 4);
    float sway = 0;
    for (int i = 0; i < 40; ++i) {
        step();
        // Takes the largest offset over 40 steps, since a single sample could fall where the swing
        // passes through zero.
        sway = std::max(sway, std::fabs(bob->transform().localPosition().x));
    }
    EXPECT_GT(sway, 0.005f) << "walking sways the gun";

    UIcontrol::CheckJump = true;
    bool airborne = false;
    for (int i = 0; i < int(2 / kStep) && !airborne; ++i) {
        step();
        // The next state counts too, so a jump is noticed while the blend into "Air" is still
        // running. Two seconds leave time for the wait before the first jump.
        airborne = weapon->isInState("Air") || weapon->nextStateName() == "Air";
    }
    EXPECT_TRUE(airborne);
    UIcontrol::CheckJump = false;

    body->Playercamanim->setTrigger("Crouchmode");
    seconds(1);
    EXPECT_NEAR(crouch->transform().localPosition().y, playercontroller::kCrouchEyeHeight, 1e-3f);
    body->Playercamanim->setTrigger("Normalmode");
    seconds(1);
    EXPECT_NEAR(crouch->transform().localPosition().y, playercontroller::kEyeHeight, 1e-3f);
    EXPECT_EQ(log.count("Animator"), 0) << "every parameter the body and the HUD set exists";
}

TEST_F(Body, WalkInModeSpeedsTheWalkOnTheSpot) {
    floor();
    makePlayer();
    rl::GameObject* root = world.createObject("WeaponRoot", &player->transform());
    auto* weapon = root->addComponent<rl::Animator>();
    weapon->setController(playercontroller::weaponRootController());
    body->weaponRoot = root;
    body->mb_AutoMove = true;
    seconds(1);
    // Read after a full second, so the drop onto the floor at the start is not taken for walking.
    const rl::Vec3 a = pos();
    int steps = 0;
    for (int i = 0; i < int(2 / kStep); ++i) {
        step();
        steps += body->myAudioSource->isPlaying();
        EXPECT_TRUE(cc->enabled()) << "the capsule stays on in walk-in mode";
    }
    EXPECT_GE(body->_walkspeed, 8);
    // Growth is added per step until 8 is reached, so the final value can pass 8 by less than one
    // step's worth, kStep x 4.5.
    EXPECT_LT(body->_walkspeed, 8 + kStep * 4.5f) << "it stops growing once past 8";
    EXPECT_GT(weapon->getFloat("speed"), 6);
    EXPECT_GT(steps, 0) << "footsteps on the spot";
    EXPECT_NEAR((pos() - a).length(), 0, 0.01f) << "walk-in mode moves nothing by itself";
}

TEST_F(Body, MiniMapFollowsThePlayerFromAbove) {
    floor();
    makePlayer({5, 0.2f, -3}, 30);
    body->MapCamera = world.createObject("MapCamera", &player->transform());
    body->Mapset = world.createObject("MapIcon", &player->transform());
    // The map camera is detached from the player during this step; as a child it would be moved by
    // its parent as well.
    step();
    EXPECT_EQ(body->MapCamera->transform().parent(), nullptr) << "detached at start";
    stick->inputvector = {0, 0, 1};
    seconds(0.5f);
    const rl::Vec3 p = pos();
    const rl::Vec3 m = body->MapCamera->transform().position();
    EXPECT_NEAR(m.x, p.x, 1e-4f);
    EXPECT_NEAR(m.z, p.z, 1e-4f);
    // Compared exactly: the height is a fixed constant and not an offset from the player's own
    // height.
    EXPECT_EQ(m.y, playercontroller::kMapCameraHeight);
    EXPECT_NEAR((body->Mapset->transform().position() - p).length(), 0, 1e-4f);
    const rl::Vec3 look = body->MapCamera->transform().forward();
    EXPECT_NEAR(look.y, -1, 1e-4f) << "looks straight down";
    const rl::Vec3 up = body->MapCamera->transform().up();
    // Seen from above, the camera's up vector is the top of the map, and atan2 of its x and z
    // gives the heading. At a yaw of 30 it is (0.5, 0, 0.866), which comes back as 30 degrees.
    EXPECT_NEAR(std::atan2(up.x, up.z) * 180 / 3.14159265f, 30, 0.01f) << "the map turns with the camera's yaw";
}

}  // namespace
