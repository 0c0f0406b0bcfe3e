/*
 * Builds a small scene with a renderer, a camera and black surroundings, in which a test places
 * boxes and then checks pixel colours or draw calls per pass. Nothing here ticks the world, so the
 * test does that itself between changing the scene and reading the result. The look and camera
 * pointers let it adjust the setup first.
 */
#pragma once
// A real GL frame through SDL's offscreen driver, small (160 x 120) so each test stays
// quick: a solid black camera five units behind the origin, no fog, no ambient light.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/Render.h"

namespace rltest {

struct RenderFrame : ::testing::Test {
    void SetUp() override {
        rl::render::registerClasses();
        rl::EngineConfig cfg;
        cfg.headless = false;
        cfg.vsync = false;
        cfg.width = 160;
        cfg.height = 120;
        rs = rl::render::install(world, cfg);
        // A fatal failure here leaves look and cam null, and GoogleTest then skips the test body.
        ASSERT_FALSE(rs->headless()) << "no GL context: run with SDL_VIDEODRIVER=offscreen";
        look = world.createObject("look")->addComponent<rl::RenderSettings>();
        look->fog = false;
        look->ambient = {0, 0, 0, 1};
        rl::GameObject* c = world.createObject("cam");
        c->transform().setPosition({0, 0, -5});
        cam = c->addComponent<rl::Camera>();
        cam->clearFlags = rl::ClearFlags::SolidColor;
        cam->backgroundColor = {0, 0, 0, 1};
    }
    rl::MeshRenderer* box(rl::Vec3 pos, rl::Color c, bool lit = false, int layer = 0, float size = 1) {
        rl::GameObject* g = world.createObject("box");
        g->setLayer(layer);
        g->transform().setPosition(pos);
        auto* r = g->addComponent<rl::MeshRenderer>();
        r->mesh = rl::Mesh::box({size, size, size});
        r->setMaterial(rl::Material::make(c, lit));
        return r;
    }
    std::array<int, 3> pixel(int x, int y) {
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(rl::render::readPixels(px, w, h));
        // EXPECT_TRUE does not end the function, so an empty buffer is caught before indexing; -1
        // matches no real byte.
        if (px.empty()) return {-1, -1, -1};
        // Four bytes per pixel, row by row: at width 160, (80, 60) starts at (60 * 160 + 80) * 4 =
        // 38720.
        const std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
    std::array<int, 3> centre() { return pixel(80, 60); }
    int calls(rl::RenderPass p) const { return rs->stats().passCalls[std::size_t(p)]; }

    rl::World world;
    rl::RenderSystem* rs = nullptr;
    rl::RenderSettings* look = nullptr;
    rl::Camera* cam = nullptr;
};

}  // namespace rltest
