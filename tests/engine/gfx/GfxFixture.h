#pragma once
// Pictures in a test: a headless OpenGL ES context, a world built in code, a small portrait
// target (108 x 192, a tenth of the reference screen) and pixel reads, y up from the bottom.
#include <gtest/gtest.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/World.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Headless.h"
#include "engine/look/Camera.h"
#include "engine/scene/Object.h"

struct GfxFixture : ::testing::Test {
    static constexpr glm::ivec2 kSize{108, 192};

    engine::gfx::HeadlessContext context;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::gfx::Graphics> graphics;
    std::unique_ptr<engine::gfx::RenderTarget> target;
    std::vector<std::uint8_t> pixels;  // of the last render, top row first

    void SetUp() override {
        std::string error;
        if (!context.create(error)) GTEST_SKIP() << "no headless OpenGL ES: " << error;
        world = std::make_unique<engine::World>();
        world->input.setScreenSize(glm::vec2(kSize));
        graphics = std::make_unique<engine::gfx::Graphics>();
        ASSERT_TRUE(graphics->ok()) << graphics->error();
        graphics->loadFont(engine::gfx::Graphics::defaultFontPath());
        target = std::make_unique<engine::gfx::RenderTarget>();
        ASSERT_TRUE(target->create(kSize));
    }
    void TearDown() override {
        target.reset();
        graphics.reset();
        world.reset();
    }

    // A camera at `at` looking along +z (the way the run goes).
    engine::Camera& camera(glm::vec3 at = {0.f, 0.f, -5.f}, float fov = 60.f) {
        engine::Object& o = world->scene.create("camera");
        o.node().setLocalPosition(at);
        auto& c = o.add<engine::Camera>();
        c.fieldOfView = fov;
        return c;
    }

    void render() {
        target->bind();
        graphics->draw(*world, kSize);
        pixels = target->read();
    }

    // Colour at pixel (x, y), y up from the bottom, 0..1.
    glm::vec3 at(int x, int y) const {
        const auto i =
            (static_cast<std::size_t>(kSize.y - 1 - y) * kSize.x + static_cast<std::size_t>(x)) * 4;
        return glm::vec3(pixels[i], pixels[i + 1], pixels[i + 2]) / 255.f;
    }
    glm::vec3 atFraction(float fx, float fy) const {
        return at(static_cast<int>(fx * (kSize.x - 1)), static_cast<int>(fy * (kSize.y - 1)));
    }
    // Pixels of the last render close to `c` inside the rectangle [x0, x1) x [y0, y1).
    int count(glm::vec3 c, float tolerance, int x0 = 0, int y0 = 0, int x1 = kSize.x,
              int y1 = kSize.y) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (glm::length(at(x, y) - c) < tolerance) ++n;
        return n;
    }
};
