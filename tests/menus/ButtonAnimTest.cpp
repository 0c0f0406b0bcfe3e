// The buttons' pop-in and press feedback, on objects made in the menu scene.
#include "MenuFixture.h"
#include "menus/Buttonanim.h"
#include "platform/input/Input.h"
#include "platform/tween/Tween.h"
#include "platform/ui/EventSystem.h"

using rltest::MenuScene;

namespace {
using ButtonAnim = MenuScene;
}

TEST_F(ButtonAnim, APopInIsFlatForItsDelayThenGrowsPastItsSizeAndSettles) {
    rl::GameObject* b = world().createObject("Popbutton");
    // The component is added while the object is off, so the pop-in begins with the
    // setActive(true) below.
    b->setActive(false);
    b->transform().setLocalScale({1, 1, 1});
    b->addComponent<Buttonanim>();  // the default delay: 1 s
    b->setActive(true);
    float biggest = 0;
    // 100 frames are about 1.67 s: the 1 s delay and then time to grow and settle.
    for (int frame = 1; frame <= 100; ++frame) {
        world().tick(1.0f / 60);
        const float t = float(frame) / 60, x = b->transform().localScale().x;
        // Stops just short of 1 s, so rounding at the frame where the delay ends cannot matter;
        // frame 59, at 0.983 s, is the last one checked.
        if (t < 0.99f) {
            EXPECT_EQ(x, 0.0f) << t;
        }
        EXPECT_EQ(b->transform().localScale().z, 1.0f) << "depth is left alone";
        biggest = std::max(biggest, x);
    }
    EXPECT_GT(biggest, 1.02f) << "it overshoots before it settles";
    EXPECT_NEAR(b->transform().localScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(b->transform().localScale().y, 1.0f, 1e-4f);

    // Hidden half-way through its next pop-in: back at full size, nothing left running.
    b->setActive(false);
    // One frame in, the scale is still 0 from the delay, so hiding must put back the full size
    // itself.
    b->setActive(true);
    world().tick(1.0f / 60);
    b->setActive(false);
    EXPECT_EQ(b->transform().localScale().x, 1.0f);
    EXPECT_EQ(rl::tween::count(b), 0);
}

TEST_F(ButtonAnim, APressShrinksToThreeQuartersAndTheReleaseBouncesBack) {
    rl::GameObject* b = world().createObject("Pressbutton");
    b->transform().setLocalScale({1.2f, 1.2f, 1});
    auto* press = b->addComponent<UIButtonClickAnimation>();
    // The component takes note of the object's scale when it is added; this is the size that a
    // release or a switch-off returns to.
    EXPECT_EQ(press->scalevalues.x, 1.2f);
    press->onPointerDown(rl::PointerEvent{});
    // 1.2 * 0.75 = 0.9, and no frame has to pass. Unlike the pop-in, a press shrinks the depth
    // too.
    EXPECT_NEAR(b->transform().localScale().x, 0.9f, 1e-5f) << "three quarters at once";
    EXPECT_NEAR(b->transform().localScale().z, 0.75f, 1e-5f);
    press->onPointerUp(rl::PointerEvent{});
    step(0.5f);
    EXPECT_NEAR(b->transform().localScale().x, 1.2f, 1e-4f);
    EXPECT_NEAR(b->transform().localScale().z, 1.0f, 1e-4f);

    // Switched off mid-press: its own size again.
    press->onPointerDown(rl::PointerEvent{});
    b->setActive(false);
    EXPECT_NEAR(b->transform().localScale().x, 1.2f, 1e-5f);
    EXPECT_EQ(rl::tween::count(b), 0);
}
