/*
 * Tests LightingUniforms::toSend, which compares the state the previous draw left (held, or null
 * when there was none) with the state the next draw wants and returns a bitmask of the uniform
 * groups to upload. Each case starts both states from lit(), applies its change to one or both,
 * and checks the mask.
 */
#include "web/gl/LightingUniforms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using U = LightingUniforms;

// The shared baseline: lighting on with light 0 enabled, so every case's change is measured
// against a lit scene.
DrawState lit() {
    DrawState state;
    state.lighting = true;
    state.lights[0].enabled = true;
    return state;
}

// What a draw sends after the draw before it: the uniforms whose values changed, everything on
// the first draw and when lighting comes back on (while it was off nothing but the switch went
// up), only the switch when it goes off.
struct Case {
    std::string what;
    // Mutates held to set up what the draw before left, wanted to set up the next draw, or both.
    std::function<void(DrawState& held, DrawState& wanted)> change;
    std::uint32_t expected;
};

TEST(LightingUniformsTest, SendsWhatChangedSinceTheDrawBefore) {
    const std::vector<Case> cases = {
        {"nothing changed", [](DrawState&, DrawState&) {}, 0},
        {"the ship's specular, alpha only",
         [](DrawState&, DrawState& wanted) { wanted.material.specular[3] = 0.0f; },
         U::kMaterialSpecular},
        {"ambient and emission",
         [](DrawState&, DrawState& wanted) {
             wanted.material.ambient[0] = 0.5f;
             wanted.material.emission[1] = 0.5f;
         },
         U::kMaterialAmbient | U::kMaterialEmission},
        {"diffuse", [](DrawState&, DrawState& wanted) { wanted.material.diffuse[2] = 0.1f; },
         U::kMaterialDiffuse},
        {"shininess", [](DrawState&, DrawState& wanted) { wanted.material.shininess = 8.0f; },
         U::kShininess},
        {"scene ambient", [](DrawState&, DrawState& wanted) { wanted.sceneAmbient[0] = 0.0f; },
         U::kSceneAmbient},
        {"colour material", [](DrawState&, DrawState& wanted) { wanted.colourMaterial = true; },
         U::kColourMaterial},
        {"a light moved",
         [](DrawState&, DrawState& wanted) { wanted.lights[1].position[0] = 2.0f; }, U::kLights},
        {"a light switched on",
         [](DrawState&, DrawState& wanted) { wanted.lights[2].enabled = true; }, U::kLights},
        {"lighting switched off, material changed too",
         [](DrawState&, DrawState& wanted) {
             // Only kLighting is expected although shininess changed too: while lighting is off,
             // the material is not sent.
             wanted.lighting = false;
             wanted.material.shininess = 8.0f;
         },
         U::kLighting},
        {"lighting back on, nothing else changed",
         [](DrawState& held, DrawState&) { held.lighting = false; }, U::kAll},
        {"off before and still off, material changed",
         [](DrawState& held, DrawState& wanted) {
             // Both draws unlit: the diffuse change gives 0.
             held.lighting = false;
             wanted.lighting = false;
             wanted.material.diffuse[0] = 0.0f;
         },
         0},
        {"texture, fog and projection are not lighting",
         [](DrawState&, DrawState& wanted) {
             // These fields live in DrawState but outside the lighting mask, so changing them
             // gives 0.
             wanted.texturing = true;
             wanted.texture = 3;
             wanted.fog = true;
             wanted.projection[0] = 2.0f;
         },
         0},
    };
    for (const Case& c : cases) {
        // Fresh copies per case, so one case's change never carries into the next.
        DrawState held = lit();
        DrawState wanted = lit();
        c.change(held, wanted);
        EXPECT_EQ(LightingUniforms::toSend(&held, wanted), c.expected) << c.what;
    }
}

TEST(LightingUniformsTest, TheFirstDrawSendsEverything) {
    // A null held state means no earlier draw, so everything goes up, lit or not.
    EXPECT_EQ(LightingUniforms::toSend(nullptr, lit()), U::kAll);
    DrawState unlit;
    EXPECT_EQ(LightingUniforms::toSend(nullptr, unlit), U::kAll);
}

} // namespace
