/*
 * Works out, as a bitmask of the enum's bits, which lighting uniforms a draw must send by
 * comparing each value the program last received with the one the draw wants. It returns every bit
 * when nothing is held yet or when lighting comes back on.
 */
#include "web/gl/LightingUniforms.h"

std::uint32_t LightingUniforms::toSend(const DrawState* held, const DrawState& wanted) {
    if (held == nullptr) {
        return kAll;
    }
    // The switch bit is set on any change, in either direction.
    std::uint32_t send = held->lighting != wanted.lighting ? kLighting : 0u;
    // With lighting off, the switch bit is the most that is returned, even when other lighting
    // values differ.
    if (!wanted.lighting) {
        return send;
    }
    if (!held->lighting) {
        return kAll; // nothing but the switch went up while lighting was off
    }
    const auto sendIf = [&send](bool differs, std::uint32_t uniform) {
        if (differs) {
            send |= uniform;
        }
    };
    const VertexLighting::Material& was = held->material;
    const VertexLighting::Material& now = wanted.material;
    sendIf(held->colourMaterial != wanted.colourMaterial, kColourMaterial);
    sendIf(held->sceneAmbient != wanted.sceneAmbient, kSceneAmbient);
    sendIf(was.ambient != now.ambient, kMaterialAmbient);
    sendIf(was.diffuse != now.diffuse, kMaterialDiffuse);
    sendIf(was.specular != now.specular, kMaterialSpecular);
    sendIf(was.emission != now.emission, kMaterialEmission);
    sendIf(was.shininess != now.shininess, kShininess);
    sendIf(held->lights != wanted.lights, kLights);
    return send;
}
