#pragma once

#include "web/gl/DrawState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Everything a frame asks of GL, recorded in call order for the renderer to issue at once: one
// vertex array and one list of triangles for all the frame's immediate-mode primitives, cut into
// as few draws as the state allows, with the clears, viewports, pass-through capabilities and
// texture deletions between them. glBegin/glVertex/glEnd only append here; a new draw starts only
// where the state a triangle needs differs from the draw before it (another texture, texturing or
// lighting switched, a light or material changed) or where another command came between, so one
// frame is one upload and a few dozen draws. Strips, fans and quads become triangles, each given
// by the vertex that completes it, with GL's winding.
//
// Each list has a fixed capacity. What goes beyond it is dropped whole (the rest of a primitive
// whose vertices do not fit, a triangle whose indices or draw do not fit, a command), so what is
// kept always draws correctly; dropped() counts it and the first drop is reported on stderr.
class VertexBatcher {
public:
    // One vertex as the shaders take it: position and normal in eye space.
    struct Vertex {
        float position[3];
        float normal[3];
        float colour[4];
        float texCoord[2];
    };

    // Indices are 16 bits, WebGL 1's own index type, which needs no extension, and half the bytes
    // of 32-bit ones to upload every frame: a frame holds no more vertices than they can name.
    using Index = std::uint16_t;

    struct Draw {
        DrawState state;
        std::uint32_t firstIndex = 0; // into indices()
        std::uint32_t indexCount = 0;
    };

    struct Command {
        enum class Kind : std::uint8_t { Draw, Clear, Viewport, Capability, DeleteTexture };
        Kind kind = Kind::Draw;
        // Draw: the index into draws(); Clear: GL's mask of buffers; Capability: GL's name for it;
        // DeleteTexture: the renderer's handle.
        std::uint32_t value = 0;
        bool enabled = false;                   // Capability
        std::array<std::int32_t, 4> viewport{}; // Viewport: x, y, width, height
        std::array<float, 4> clearColour{};     // Clear: the colour GL held when it was asked
    };

    // GL's primitive modes that the batcher draws; any other mode records nothing.
    static constexpr std::uint32_t kTriangles = 0x0004;
    static constexpr std::uint32_t kTriangleStrip = 0x0005;
    static constexpr std::uint32_t kTriangleFan = 0x0006;
    static constexpr std::uint32_t kQuads = 0x0007;

    // The game's heaviest frame, measured over bench/game.txt's 3600 frames of steady fire with
    // all 25 orb slots and 23 tunnel bands full and the scripted games in docs/screenshots, run
    // natively through this subset: 29,316 vertices, 82,260 indices (27,420 triangles), 46 draws
    // and 47 commands. Each capacity leaves about twice that.
    static constexpr std::size_t kMaxVertices = 65536;
    static constexpr std::size_t kMaxIndices = 3 * 49152;
    static constexpr std::size_t kMaxDraws = 128;
    static constexpr std::size_t kMaxCommands = 160;
    static_assert(kMaxVertices - 1 <= std::numeric_limits<Index>::max());

    // The state for the triangles that follow, until the next call.
    void setState(const DrawState& state);
    void begin(std::uint32_t mode);
    void vertex(const Vertex& vertex);
    void end();

    // Commands recorded between the draws, taking effect exactly where they were recorded.
    void clear(std::uint32_t mask, const std::array<float, 4>& colour);
    void viewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    void capability(std::uint32_t name, bool enabled);
    // The texture may still be drawn with by the draws recorded before this.
    void deleteTexture(std::uint32_t handle);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<Index>& indices() const { return indices_; }
    // Draws with no triangles are never kept.
    const std::vector<Draw>& draws() const { return draws_; }
    // Every draw and every other command, in the order they were recorded.
    const std::vector<Command>& commands() const { return commands_; }
    bool empty() const { return commands_.empty(); }
    // Forgets the recorded frame, once it is drawn; the state stays.
    void reset();

    // Vertices, triangles and commands dropped for want of room, since the batcher was made.
    std::uint64_t dropped() const { return dropped_; }

private:
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    bool record(const Command& command);
    void drop(const char* what, std::size_t capacity);

    std::vector<Vertex> vertices_;
    std::vector<Index> indices_;
    std::vector<Draw> draws_;
    std::vector<Command> commands_;
    DrawState state_;
    bool stateOpen_ = true; // the next triangle starts a draw of its own
    std::uint32_t mode_ = 0;
    bool inPrimitive_ = false;
    bool primitiveDropped_ = false;    // the rest of this primitive has no room
    std::uint32_t primitiveFirst_ = 0; // index of the primitive's first vertex
    std::uint32_t primitiveCount_ = 0; // vertices so far
    std::uint64_t dropped_ = 0;
};
