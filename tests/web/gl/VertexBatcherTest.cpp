#include "web/gl/VertexBatcher.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Indices = std::vector<VertexBatcher::Index>;

VertexBatcher::Vertex at(float x) {
    return {{x, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}};
}

void primitive(VertexBatcher& batcher, std::uint32_t mode, int vertices) {
    batcher.begin(mode);
    for (int i = 0; i < vertices; ++i) {
        batcher.vertex(at(static_cast<float>(i)));
    }
    batcher.end();
}

DrawState textured(std::uint32_t texture) {
    DrawState state;
    state.lighting = true;
    state.texturing = true;
    state.texture = texture;
    return state;
}

// Each primitive becomes triangles with GL's vertices and winding; an unfinished triangle or quad
// at the end, and a mode the batcher does not draw, add no triangle.
struct AssemblyCase {
    std::string what;
    std::uint32_t mode;
    int vertices;
    Indices expected;
};

TEST(VertexBatcherTest, PrimitivesBecomeTrianglesWithTheirWinding) {
    const std::vector<AssemblyCase> cases = {
        {"strip of 5", VertexBatcher::kTriangleStrip, 5, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {"strip of 2", VertexBatcher::kTriangleStrip, 2, {}},
        {"triangles, one left over", VertexBatcher::kTriangles, 7, {0, 1, 2, 3, 4, 5}},
        {"fan of 5", VertexBatcher::kTriangleFan, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {"quads, one unfinished", VertexBatcher::kQuads, 6, {0, 1, 2, 0, 2, 3}},
        {"lines", 0x0001, 4, {}},
    };
    for (const AssemblyCase& c : cases) {
        VertexBatcher batcher;
        batcher.setState(DrawState{});
        primitive(batcher, c.mode, c.vertices);
        EXPECT_EQ(batcher.indices(), c.expected) << c.what;
        if (c.expected.empty()) {
            EXPECT_TRUE(batcher.draws().empty()) << c.what;
        } else {
            ASSERT_EQ(batcher.draws().size(), 1u) << c.what;
            EXPECT_EQ(batcher.draws()[0].indexCount, c.expected.size()) << c.what;
        }
    }
}

// Primitives after the first index their own vertices, wherever they sit in the frame's array.
TEST(VertexBatcherTest, LaterPrimitivesIndexTheirOwnVertices) {
    VertexBatcher batcher;
    batcher.setState(DrawState{});
    primitive(batcher, VertexBatcher::kTriangleStrip, 3);
    primitive(batcher, VertexBatcher::kTriangleFan, 4);
    EXPECT_EQ(batcher.vertices().size(), 7u);
    EXPECT_EQ(batcher.indices(), (Indices{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    EXPECT_EQ(batcher.vertices()[6].position[0], 3.0f);
}

// A frame's calls as the game makes them: tunnel bands with the wall texture, orbs of two looks,
// the ship untextured. A draw starts only where the state differs from the draw before; the state
// set again unchanged, or changed and changed back before any triangle, starts none.
TEST(VertexBatcherTest, SplitsOnlyWhereTheStateChanges) {
    const DrawState wall = textured(1);
    const DrawState redOrb = textured(2);
    const DrawState greenOrb = textured(3);
    DrawState ship;
    ship.lighting = true;
    constexpr int kBand = 42;  // vertices in a tunnel band's strip
    constexpr int kWedge = 34; // vertices in an orb wedge's strip

    VertexBatcher batcher;
    for (int band = 0; band < 3; ++band) {
        batcher.setState(wall);
        primitive(batcher, VertexBatcher::kTriangleStrip, kBand);
    }
    batcher.setState(redOrb);
    batcher.setState(wall); // texturing switched off and on again between bands: no draw
    primitive(batcher, VertexBatcher::kTriangleStrip, kBand);
    for (const DrawState& orb : {redOrb, redOrb, greenOrb}) {
        batcher.setState(orb);
        for (int wedge = 0; wedge < 2; ++wedge) {
            primitive(batcher, VertexBatcher::kTriangleStrip, kWedge);
        }
    }
    batcher.setState(ship);
    primitive(batcher, VertexBatcher::kTriangles, 9);

    struct Expected {
        std::uint32_t texture;
        bool texturing;
        std::uint32_t firstIndex;
        std::uint32_t indexCount;
    };
    constexpr std::uint32_t kBandIndices = 3 * (kBand - 2);
    constexpr std::uint32_t kWedgeIndices = 3 * (kWedge - 2);
    const std::vector<Expected> expected = {
        {1, true, 0, 4 * kBandIndices},
        {2, true, 4 * kBandIndices, 4 * kWedgeIndices},
        {3, true, 4 * kBandIndices + 4 * kWedgeIndices, 2 * kWedgeIndices},
        {0, false, 4 * kBandIndices + 6 * kWedgeIndices, 9},
    };
    ASSERT_EQ(batcher.draws().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const VertexBatcher::Draw& draw = batcher.draws()[i];
        EXPECT_EQ(draw.state.texture, expected[i].texture) << "draw " << i;
        EXPECT_EQ(draw.state.texturing, expected[i].texturing) << "draw " << i;
        EXPECT_EQ(draw.firstIndex, expected[i].firstIndex) << "draw " << i;
        EXPECT_EQ(draw.indexCount, expected[i].indexCount) << "draw " << i;
    }
    EXPECT_EQ(batcher.indices().size(), expected.back().firstIndex + expected.back().indexCount);
}

// A material changed between two vertices of a strip (the tunnel sets its specular before every
// vertex) splits the strip: the triangles completed after the change are drawn with it.
TEST(VertexBatcherTest, AChangeInsideAPrimitiveSplitsItAtTheNextTriangle) {
    DrawState dull;
    dull.lighting = true;
    DrawState shiny = dull;
    shiny.material.specular = {0.1f, 0.1f, 0.1f, 1.0f};

    VertexBatcher batcher;
    batcher.setState(dull);
    batcher.begin(VertexBatcher::kTriangleStrip);
    for (int i = 0; i < 6; ++i) {
        if (i == 4) {
            batcher.setState(shiny);
        }
        batcher.vertex(at(static_cast<float>(i)));
    }
    batcher.end();
    ASSERT_EQ(batcher.draws().size(), 2u);
    EXPECT_EQ(batcher.draws()[0].indexCount, 6u); // triangles ending at vertices 2 and 3
    EXPECT_EQ(batcher.draws()[1].firstIndex, 6u);
    EXPECT_EQ(batcher.draws()[1].indexCount, 6u); // ending at 4 and 5
    EXPECT_EQ(batcher.draws()[1].state, shiny);
}

TEST(VertexBatcherTest, VerticesOutsideAPrimitiveAreIgnored) {
    VertexBatcher batcher;
    batcher.setState(DrawState{});
    batcher.vertex(at(0.0f));
    primitive(batcher, VertexBatcher::kTriangles, 3);
    batcher.vertex(at(9.0f));
    EXPECT_EQ(batcher.vertices().size(), 3u);
    EXPECT_EQ(batcher.indices(), (Indices{0, 1, 2}));
}

// After a frame is drawn and cleared, the next frame starts from index 0 and keeps the state it
// was last given, without being given it again.
TEST(VertexBatcherTest, ClearingKeepsTheState) {
    VertexBatcher batcher;
    batcher.setState(textured(5));
    primitive(batcher, VertexBatcher::kTriangles, 3);
    batcher.reset();
    EXPECT_TRUE(batcher.empty());
    EXPECT_TRUE(batcher.draws().empty());
    primitive(batcher, VertexBatcher::kTriangles, 3);
    ASSERT_EQ(batcher.draws().size(), 1u);
    EXPECT_EQ(batcher.draws()[0].state.texture, 5u);
    EXPECT_EQ(batcher.indices(), (Indices{0, 1, 2}));
}

// A frame as the game gives it, with a clear, a viewport and a pass-through capability between its
// draws: the command list holds them in call order, and a draw after any of them starts anew even
// in the state of the draw before, since its triangles must come after it.
TEST(VertexBatcherTest, CommandsKeepTheirPlaceAmongTheDraws) {
    using Kind = VertexBatcher::Command::Kind;
    constexpr std::uint32_t kColourAndDepth = 0x4100;
    constexpr std::uint32_t kDither = 0x0BD0;
    const std::array<float, 4> grey{0.5f, 0.5f, 0.5f, 1.0f};
    VertexBatcher batcher;
    batcher.setState(textured(1));
    primitive(batcher, VertexBatcher::kTriangles, 3);
    primitive(batcher, VertexBatcher::kTriangles, 3);
    batcher.clear(kColourAndDepth, grey);
    batcher.viewport(0, 0, 320, 240);
    primitive(batcher, VertexBatcher::kTriangles, 3);
    batcher.capability(kDither, false);
    batcher.setState(textured(1));
    primitive(batcher, VertexBatcher::kTriangleStrip, 4);
    batcher.deleteTexture(7);

    const std::vector<Kind> expected = {Kind::Draw,         Kind::Clear,      Kind::Viewport,
                                        Kind::Draw,         Kind::Capability, Kind::Draw,
                                        Kind::DeleteTexture};
    std::vector<Kind> kinds;
    for (const VertexBatcher::Command& command : batcher.commands()) {
        kinds.push_back(command.kind);
    }
    ASSERT_EQ(kinds, expected);
    const auto& commands = batcher.commands();
    EXPECT_EQ(commands[1].value, kColourAndDepth);
    EXPECT_EQ(commands[1].clearColour, grey);
    EXPECT_EQ(commands[2].viewport, (std::array<std::int32_t, 4>{0, 0, 320, 240}));
    EXPECT_EQ(commands[4].value, kDither);
    EXPECT_FALSE(commands[4].enabled);
    EXPECT_EQ(commands[6].value, 7u);

    // Each draw command names its own draw, whose triangles are the ones recorded at its place.
    struct Expected {
        std::size_t command;
        std::uint32_t firstIndex;
        std::uint32_t indexCount;
    };
    const std::vector<Expected> draws = {{0, 0, 6}, {3, 6, 3}, {5, 9, 6}};
    ASSERT_EQ(batcher.draws().size(), draws.size());
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const VertexBatcher::Command& command = commands[draws[i].command];
        ASSERT_EQ(command.value, i) << "draw " << i;
        EXPECT_EQ(batcher.draws()[i].firstIndex, draws[i].firstIndex) << "draw " << i;
        EXPECT_EQ(batcher.draws()[i].indexCount, draws[i].indexCount) << "draw " << i;
    }

    batcher.reset();
    EXPECT_TRUE(batcher.empty());
    EXPECT_TRUE(batcher.commands().empty());
}

// Past a capacity, what does not fit is dropped whole and counted, and the first drop is said on
// stderr once; what is kept stays drawable: every index names a kept vertex, every draw's range
// lies within the indices, and no list grows past its capacity.
struct OverflowCase {
    std::string what;
    std::function<void(VertexBatcher&)> fill;
    std::size_t vertices; // kept
    std::size_t indices;
    std::size_t draws;
    std::size_t commands;
};

TEST(VertexBatcherTest, WhatIsPastACapacityIsDroppedAndReported) {
    constexpr std::size_t kStrip = 60000; // more triangles than the indices have room for
    constexpr std::size_t kIndexedTriangles = VertexBatcher::kMaxIndices / 3;
    const std::vector<OverflowCase> cases = {
        {"vertices",
         [](VertexBatcher& b) {
             primitive(b, VertexBatcher::kTriangles,
                       static_cast<int>(VertexBatcher::kMaxVertices - 1));
             // A strip with room for its first vertex only: it makes no triangle.
             primitive(b, VertexBatcher::kTriangleStrip, 5);
         },
         VertexBatcher::kMaxVertices, VertexBatcher::kMaxVertices - 1, 1, 1},
        {"indices",
         [](VertexBatcher& b) {
             primitive(b, VertexBatcher::kTriangleStrip, static_cast<int>(kStrip));
         },
         kStrip, 3 * kIndexedTriangles, 1, 1},
        {"draws",
         [](VertexBatcher& b) {
             for (std::size_t i = 0; i <= VertexBatcher::kMaxDraws; ++i) {
                 b.setState(textured(static_cast<std::uint32_t>(i + 1)));
                 primitive(b, VertexBatcher::kTriangles, 3);
             }
         },
         3 * (VertexBatcher::kMaxDraws + 1), 3 * VertexBatcher::kMaxDraws, VertexBatcher::kMaxDraws,
         VertexBatcher::kMaxDraws},
        {"commands",
         [](VertexBatcher& b) {
             for (std::size_t i = 0; i < VertexBatcher::kMaxCommands; ++i) {
                 b.viewport(0, 0, 640, 480);
             }
             primitive(b, VertexBatcher::kTriangles, 3); // its draw has no command left
         },
         3, 0, 0, VertexBatcher::kMaxCommands},
    };
    for (const OverflowCase& c : cases) {
        VertexBatcher batcher;
        batcher.setState(DrawState{});
        testing::internal::CaptureStderr();
        c.fill(batcher);
        // Once it has overflowed, anything more is dropped too, and still said only once.
        batcher.viewport(0, 0, 1, 1);
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_EQ(batcher.vertices().size(), c.vertices) << c.what;
        EXPECT_EQ(batcher.indices().size(), c.indices) << c.what;
        EXPECT_EQ(batcher.draws().size(), c.draws) << c.what;
        const bool commandsFull = c.commands == VertexBatcher::kMaxCommands;
        EXPECT_EQ(batcher.commands().size(), c.commands + (commandsFull ? 0 : 1)) << c.what;
        EXPECT_GT(batcher.dropped(), 0u) << c.what;
        EXPECT_NE(said.find(c.what), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(said.find("spintunnel:"), said.rfind("spintunnel:")) << c.what << ": " << said;
        for (VertexBatcher::Index index : batcher.indices()) {
            ASSERT_LT(index, batcher.vertices().size()) << c.what;
        }
        for (const VertexBatcher::Draw& draw : batcher.draws()) {
            EXPECT_LE(draw.firstIndex + draw.indexCount, batcher.indices().size()) << c.what;
        }
    }
}

// Filled to capacity exactly, nothing is dropped.
TEST(VertexBatcherTest, AFrameAtCapacityIsKeptWhole) {
    VertexBatcher batcher;
    batcher.setState(DrawState{});
    testing::internal::CaptureStderr();
    primitive(batcher, VertexBatcher::kTriangles, static_cast<int>(VertexBatcher::kMaxVertices));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(batcher.dropped(), 0u);
    EXPECT_EQ(batcher.vertices().size(), VertexBatcher::kMaxVertices);
    EXPECT_EQ(batcher.indices().size(), 3 * (VertexBatcher::kMaxVertices / 3));
}

// The frame's last vertex at capacity is still named by the 16-bit indices: a list of triangles,
// then a strip whose last triangle ends on it.
TEST(VertexBatcherTest, TheLastVertexAtCapacityIsNamed) {
    constexpr std::size_t kLast = VertexBatcher::kMaxVertices - 1;
    VertexBatcher batcher;
    batcher.setState(DrawState{});
    primitive(batcher, VertexBatcher::kTriangles, static_cast<int>(kLast - 3));
    primitive(batcher, VertexBatcher::kTriangleStrip, 4);
    EXPECT_EQ(batcher.dropped(), 0u);
    ASSERT_EQ(batcher.vertices().size(), VertexBatcher::kMaxVertices);
    const auto tail = batcher.indices().end() - 6;
    EXPECT_EQ(Indices(tail, batcher.indices().end()),
              (Indices{kLast - 3, kLast - 2, kLast - 1, kLast - 1, kLast - 2, kLast}));
}

} // namespace
