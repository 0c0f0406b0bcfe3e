// A mission HUD's worth of UI (about 60 elements, a dozen labels): what building
// its geometry, hit-testing a touch and a full frame of the event system cost.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/AllocCounter.h"
#include "platform/input/Input.h"
#include "platform/ui/UI.h"

using namespace rl;

// Heap allocations, to report how many a steady frame makes.
using rlbench::g_allocs;

namespace {
// Builds 48 items in a grid of 8 by 6. The remainder of i / 4 picks the kind: filled image,
// button, image with a label, or plain image, 12 of each. The 12 labels are objects of their own,
// which makes 60 elements under the canvas.
struct Hud {
    World world;
    GameObject* fire = nullptr;
    std::vector<Text*> labels;
    Hud() {
        ui::registerClasses();
        EngineConfig cfg;
        cfg.headless = true;
        ui::install(world, cfg);
        // Same size as the canvas's reference resolution, so the layout needs no scaling and sizes
        // below can be read as pixels.
        ui::setScreenSizeOverride({1280, 720});
        GameObject* root = world.createObject("HUD");
        auto* c = root->addComponent<Canvas>();
        c->referenceResolution = {1280, 720};
        for (int i = 0; i < 48; ++i) {
            GameObject* o = world.createObject("Item" + std::to_string(i), &root->transform());
            auto* rt = o->addComponent<RectTransform>();
            // Equal anchors pin the item to one point. Item 41 is in column 1, row 5, so it starts
            // at x = 1280 / 8 = 160 and y = 720 * 5 / 6 = 600. Cells are 160 by 120 and items 140
            // by 100, so neighbours do not overlap.
            rt->anchorMin = rt->anchorMax = {float(i % 8) / 8, float(i / 8) / 6};
            rt->pivot = {0, 0};
            rt->sizeDelta = {140, 100};
            auto* img = o->addComponent<Image>();
            if (i % 4 == 0) {
                img->type = Image::Filled;
                img->setFillAmount(0.37f);
            }
            if (i % 4 == 1) o->addComponent<Button>();
            if (i % 4 == 2) {
                GameObject* t = world.createObject("Label", &o->transform());
                auto* trt = t->addComponent<RectTransform>();
                // Anchors at opposite corners with a zero sizeDelta stretch the label over its
                // whole item.
                trt->anchorMin = {0, 0};
                trt->anchorMax = {1, 1};
                trt->sizeDelta = {0, 0};
                auto* text = t->addComponent<Text>();
                text->setText("Kills 3 / 12");
                text->fontSize = 22;
                // Keeps the label out of hit tests, so a touch there meets the image beneath.
                text->raycastTarget = false;
                labels.push_back(text);
            }
            // 41 % 4 is 1, so this item has a Button.
            if (i == 41) fire = o;
        }
        world.tick(1.0f / 60);
    }
};
}  // namespace

static void BM_HudGeometry(benchmark::State& state) {
    Hud hud;
    // One draw before timing, so first-time work is not measured.
    hud.world.system<UISystem>()->draw();
    long before = g_allocs;
    for (auto _ : state) hud.world.system<UISystem>()->draw();
    state.counters["allocs/frame"] = double(g_allocs - before) / double(state.iterations());
}
BENCHMARK(BM_HudGeometry);

static void BM_HudRaycast(benchmark::State& state) {
    Hud hud;
    Vec2 p = ui::centerOf(hud.fire);
    for (auto _ : state) benchmark::DoNotOptimize(ui::raycastAll(p));
}
BENCHMARK(BM_HudRaycast);

// One frame with one finger dragging and one resting: input, events and HUD geometry.
static void BM_HudFrameWithTwoTouches(benchmark::State& state) {
    Hud hud;
    Input::injectTouchDown(0, {100, 100});
    Input::injectTouchDown(1, ui::centerOf(hud.fire));
    // Handles both touch-downs before the loop, which then sees only a moving finger and a resting
    // one.
    hud.world.tick(1.0f / 60);
    float x = 100;
    long before = g_allocs;
    for (auto _ : state) {
        // The finger steps 3 pixels a frame from 100 and jumps back once past 1200, so it moves
        // every frame and stays on the 1280-wide screen.
        x = x > 1200 ? 100 : x + 3;
        Input::injectTouchMove(0, {x, 120});
        hud.world.tick(1.0f / 60);
        hud.world.system<UISystem>()->draw();
    }
    state.counters["allocs/frame"] = double(g_allocs - before) / double(state.iterations());
}
BENCHMARK(BM_HudFrameWithTwoTouches);

BENCHMARK_MAIN();
