// The code examples that engine headers show compile here, and each must read
// exactly as in its header, so an example cannot drift from the API it shows.
// An example is the first run of "//   " lines in the header's opening comment;
// here it stands between "// example: <header>" and "// end of example".
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Asset.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/net/Net.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"

namespace {

// example: platform/core/Registry.h
class Foo : public rl::Component {
    RL_CLASS(Foo, rl::Component)
public:
    static void bind(rl::ClassBuilder<Foo>& b) {
        b.field("speed", &Foo::speed);
        b.method<&Foo::Jumpnow>("Jumpnow");
    }
    float speed = 1;
    void Jumpnow();
};
// end of example

void Foo::Jumpnow() { speed = 2; }

std::shared_ptr<rl::AnimatorController> animatorExample(std::shared_ptr<rl::AnimationClip> idleClip,
                                                        std::shared_ptr<rl::AnimationClip> walkClip) {
    // example: platform/anim/AnimatorController.h
    auto c = std::make_shared<rl::AnimatorController>();
    c->addParameter("Walk", rl::AnimatorParameterType::Trigger);
    auto& base = c->addLayer("Base");
    base.addState("Idle", idleClip);
    base.addState("Walk", walkClip);
    base.addTransition("Any", "Walk").when(rl::ConditionMode::Trigger, "Walk").fade(0.2f);
    base.addTransition("Walk", "Idle").withExitTime(0.9f);
    // end of example
    return c;
}

std::shared_ptr<rl::AnimationClip> clipExample() {
    // example: platform/anim/AnimationClip.h
    auto walk = std::make_shared<rl::AnimationClip>("walk");
    walk->setLoop(true);
    walk->addRotationKey("LeftUpperLeg", 0.0f, rl::fromEuler(-30, 0, 0));
    walk->addRotationKey("LeftUpperLeg", 0.5f, rl::fromEuler(30, 0, 0));
    walk->addEvent(0.25f, "Footstep");
    rl::assets::put("anim/walk", walk);
    // end of example
    return walk;
}

bool physicsExample(rl::World& world, const rl::EngineConfig& config, rl::Vec3 origin, rl::Vec3 dir) {
    // example: platform/physics/Physics.h
    rl::physics::registerClasses();
    rl::physics::install(world, config);  // adds the PhysicsWorld system
    rl::RaycastHit hit;
    const bool struck = rl::Physics::raycast(origin, dir, hit, 1000, rl::layerBit(10));
    // end of example
    return struck;
}

void tweenExample(rl::GameObject* button, rl::GameObject* panel) {
    // example: platform/tween/Tween.h
    rl::tween::scaleFrom(button, {0, 0, 1}, 0.5f, 0.2f, rl::tween::Ease::OutBack);
    auto slide = rl::tween::moveFrom(panel, {0, 1000, 0}, 0.4f, 0, rl::tween::Ease::Spring);
    slide.onComplete([button] { button->setActive(true); });
    // end of example
}

class Door : public rl::Component {
    RL_CLASS(Door, rl::Component)
public:
    bool unlocked = false;
    int swings = 0;
    rl::net::Request req;
    rl::Routine openSlowly();
    rl::Routine swing() {
        ++swings;
        co_return;
    }
    rl::Routine fetch() {
        // example: platform/net/Net.h
        co_await rl::net::waitFor(req);
        // end of example
    }
};

// example: platform/core/Routine.h
rl::Routine Door::openSlowly() {
    co_await rl::WaitSeconds{0.5f};  // seconds of game time; stands still while paused
    co_await rl::NextFrame{};        // resumes at the next frame's routine point
    co_await rl::WaitUntil{[this] { return unlocked; }};
    co_await startRoutine(swing());  // waits until another routine ends
}
// end of example

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(std::string(RL_SOURCE_DIR) + "/" + path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a);
}

/// The header's example, each line without its comment mark and indentation.
std::vector<std::string> headerExample(const std::string& header) {
    std::vector<std::string> out;
    for (const std::string& l : readLines(header)) {
        if (l.rfind("//   ", 0) == 0)
            out.push_back(l.substr(5));
        else if (!out.empty())
            break;
    }
    return out;
}

/// The example's lines in this file, without the indentation of the first.
std::vector<std::string> compiledExample(const std::string& header) {
    std::vector<std::string> out;
    bool in = false;
    std::size_t indent = 0;
    for (const std::string& l : readLines("tests/docs/HeaderExamplesTest.cpp")) {
        if (trimmed(l) == "// example: " + header) {
            in = true;
            indent = l.find('/');
            continue;
        }
        if (in && trimmed(l) == "// end of example") break;
        if (in) out.push_back(l.size() >= indent ? l.substr(indent) : trimmed(l));
    }
    return out;
}

TEST(HeaderExamples, CompileAndReadAsInTheirHeaders) {
    for (const char* header :
         {"platform/core/Registry.h", "platform/anim/AnimatorController.h", "platform/anim/AnimationClip.h",
          "platform/physics/Physics.h", "platform/tween/Tween.h", "platform/net/Net.h", "platform/core/Routine.h"}) {
        const std::vector<std::string> shown = headerExample(header);
        ASSERT_FALSE(shown.empty()) << header << " shows no example";
        EXPECT_EQ(shown, compiledExample(header)) << header << ": the example here and in the header differ";
    }
}

TEST(HeaderExamples, TheyWork) {
    rl::registerClass<Foo>();
    Foo f;
    ASSERT_TRUE(rl::registry::call(&f, rl::intern("Jumpnow"), rl::Arg::none()));
    EXPECT_EQ(f.speed, 2);
    auto c = animatorExample(nullptr, nullptr);
    ASSERT_EQ(c->layers().size(), 1u);
    const auto walk = clipExample();
    EXPECT_EQ(walk, rl::assets::load<rl::AnimationClip>("anim/walk"));

    rl::World world;
    rl::EngineConfig config;
    EXPECT_FALSE(physicsExample(world, config, {0, 0, 0}, {0, 0, 1})) << "an empty world";
    EXPECT_NE(world.system<rl::PhysicsWorld>(), nullptr);

    rl::tween::install(world, config);
    rl::GameObject* button = world.createObject("Button");
    button->setActive(false);
    tweenExample(button, world.createObject("Panel"));
    for (int i = 0; i < 40; ++i) world.tick(0.02f);
    EXPECT_TRUE(button->activeSelf()) << "the panel's move ended";

    rl::registerClass<Door>();
    Door* door = world.createObject("Door")->addComponent<Door>();
    door->startRoutine(door->openSlowly());
    for (int i = 0; i < 40; ++i) world.tick(0.02f);
    EXPECT_EQ(door->swings, 0) << "still locked";
    door->unlocked = true;
    world.tick(0.02f);
    EXPECT_EQ(door->swings, 1);
    door->startRoutine(door->fetch());  // no request: waitFor resumes at once
}

}  // namespace
