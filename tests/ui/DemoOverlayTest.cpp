/*
 * Builds the demo overlay in a test world and uses it as a player would: a tap on the fire button,
 * a slider change and a drag of the stick. Touches are injected and take effect as frames run, so
 * each action is followed by frames before its result is read.
 */
#include "UiFixture.h"
#include "app/demo/DemoOverlay.h"

using namespace rl;
using uitest::UiWorld;

TEST_F(UiWorld, DemoOverlayCountsShotsShowsTheSliderAndMovesTheStick) {
    ui::setScreenSizeOverride({1280, 720});
    demo::registerOverlayClasses();
    GameObject* o = world.createObject("Overlay");
    auto* overlay = o->addComponent<DemoOverlay>();
    frame();

    GameObject* fire = o->transform().find("FireButton")->gameObject();
    EXPECT_TRUE(ui::click(fire));
    frame();
    frame();
    EXPECT_EQ(overlay->shots(), 1);
    EXPECT_EQ(overlay->shotText->text(), "Shots: 1");

    overlay->slider->setValue(7.4f);
    EXPECT_EQ(overlay->sliderText->text(), "Sensitivity: 7");

    for (int i = 0; i < 60; ++i) frame();  // one second of a five-second ring
    EXPECT_NEAR(overlay->ring->fillAmount(), 0.8f, 0.03f);

    Vec2 centre = ui::centerOf(o->transform().find("Joystick")->gameObject());
    bool found = false;
    // Other elements may lie under the same point, so the whole list is searched for the stick.
    for (GameObject* g : ui::raycastAll(centre)) found |= g->name() == "Joystick";
    ASSERT_TRUE(found);
    Input::injectTouchDown(2, centre);
    frame();
    Input::injectTouchMove(2, centre + Vec2{600, 0});  // far off the stick to the right
    frame();
    auto* stick = o->transform().find("Joystick")->gameObject()->getComponent<DemoJoystick>();
    // The finger is 600 units away, yet the value stops at 1.
    EXPECT_NEAR(stick->value.x, 1, 1e-4f);
    EXPECT_GT(stick->knob->anchoredPosition().x, 50);
    Input::injectTouchUp(2, centre + Vec2{600, 0});
    frame();
    EXPECT_EQ(stick->knob->anchoredPosition(), (Vec2{0, 0}));
}
