#pragma once
// A headless world with input and the event system, and builders for UI objects.
#include <gtest/gtest.h>

#include "platform/Modules.h"
#include "platform/core/EngineConfig.h"
#include "platform/input/Input.h"
#include "platform/ui/UI.h"

namespace uitest {

struct UiWorld : ::testing::Test {
    rl::World world;
    void SetUp() override {
        rl::modules::registerClasses();
        rl::EngineConfig cfg;
        cfg.headless = true;
        rl::modules::install(world, cfg);
        rl::ui::setScreenSizeOverride({800, 600});
    }
    void TearDown() override { rl::ui::setScreenSizeOverride({0, 0}); }
    void frame() { world.tick(1.0f / 60); }

    rl::Canvas* canvas(const char* name = "Canvas", int sortOrder = 0) {
        rl::GameObject* o = world.createObject(name);
        auto* c = o->addComponent<rl::Canvas>();
        c->sortOrder = sortOrder;
        return c;
    }
    /// A rectangle of `size` units with its pivot placed at `pos` (anchored to the parent's bottom-left).
    rl::GameObject* rect(rl::GameObject* parent, const char* name, rl::Vec2 pos, rl::Vec2 size,
                         rl::Vec2 pivot = {0, 0}) {
        rl::GameObject* o = world.createObject(name, &parent->transform());
        auto* rt = o->addComponent<rl::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = pivot;
        rt->sizeDelta = size;
        rt->setAnchoredPosition(pos);
        return o;
    }
    rl::Image* image(rl::GameObject* parent, const char* name, rl::Vec2 pos, rl::Vec2 size) {
        return rect(parent, name, pos, size)->addComponent<rl::Image>();
    }
};

}  // namespace uitest
