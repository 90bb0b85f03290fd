#pragma once

#include "web/gl/DrawState.h"

#include <cstdint>

// Which of the lighting uniforms a draw sends: only those whose values differ from what the
// program holds, each WebGL call costing the page more than the value does. While lighting is off
// only its switch goes up, so all of them go when it comes back on.
struct LightingUniforms {
    enum : std::uint32_t {
        kLighting = 1u << 0,
        kColourMaterial = 1u << 1,
        kSceneAmbient = 1u << 2,
        kMaterialAmbient = 1u << 3,
        kMaterialDiffuse = 1u << 4,
        kMaterialSpecular = 1u << 5,
        kMaterialEmission = 1u << 6,
        kShininess = 1u << 7,
        kLights = 1u << 8, // every light's switch, position and colours
        kAll = (1u << 9) - 1,
    };

    // The uniforms to send for `wanted` after the draw that set `held`, or all of them when the
    // program holds none yet (`held` null).
    static std::uint32_t toSend(const DrawState* held, const DrawState& wanted);
};
