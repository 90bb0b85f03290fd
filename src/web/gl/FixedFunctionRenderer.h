#pragma once

#include "web/gl/DrawState.h"
#include "web/gl/MipmapChain.h"
#include "web/gl/VertexBatcher.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Draws a frame's batched vertices on WebGL with one shader program that does what OpenGL 1.1's
// fixed function does for the game: per-vertex lighting with point lights, colour material,
// specular highlights for an infinite viewer, texturing with GL_MODULATE and fog by eye depth.
// Each frame's vertices and triangles go up in one upload; each draw sets only the uniforms that
// differ from the draw before. The only file of the web build that calls WebGL, and apart from
// making a texture and the clear that starts a frame, it does so only in draw(): the frame's
// draws reach WebGL at one point.
class FixedFunctionRenderer {
public:
    // Compiles the program and makes the buffers; call once, with the game's context current.
    // False, with the driver's reason in `error`, when the shaders do not compile or link: nothing
    // could be drawn, so the game must not start.
    bool init(std::string& error);
    // A texture with every level of `chain`, in `format` (GL_RGB or GL_RGBA): its handle.
    // A new texture object cannot change what any recorded draw shows, so it is made at once.
    std::uint32_t createTexture(const MipmapChain& chain, std::uint32_t format);
    // Issues the frame's commands in the order they were recorded.
    void draw(const VertexBatcher& batcher);
    // Clears at once, with GL's mask of buffers and the clear colour GL held when asked.
    void clear(std::uint32_t mask, const std::array<float, 4>& colour);

private:
    struct TextureParameters {
        std::uint32_t handle;
        std::uint32_t minFilter, magFilter, wrapS, wrapT;
    };
    struct Uniforms {
        int projection, lighting, colourMaterial, sceneAmbient;
        int materialAmbient, materialDiffuse, materialSpecular, materialEmission, shininess;
        int lightEnabled, lightPosition, lightAmbient, lightDiffuse, lightSpecular;
        int texturing, texture, fog, fogMode, fogDensity, fogStart, fogEnd, fogColour;
    };

    void deleteTexture(std::uint32_t handle);
    void apply(const DrawState& state);
    // All of them when `all`, else those that differ from the draw before.
    void applyLighting(const DrawState& state, bool all);
    void bindTexture(const DrawState& state);

    std::uint32_t program_ = 0;
    std::uint32_t vertexBuffer_ = 0;
    std::uint32_t indexBuffer_ = 0;
    Uniforms uniforms_{};
    DrawState applied_;
    bool appliedValid_ = false; // applied_ is what the program and GL hold
    std::uint32_t boundTexture_ = 0;
    std::array<float, 4> clearColour_{}; // WebGL's, and GL's, to start with
    std::vector<TextureParameters> textures_;
};
