/*
 * Turns a frame's immediate-mode calls into one vertex array, one triangle index list and an
 * ordered command list. vertex() appends each vertex, and when a vertex completes a triangle,
 * triangle() adds its three indices, first recording a new Draw whenever stateOpen_ is set. A
 * changed state or any non-draw command sets that flag, so the next triangles go into a draw
 * placed after it. Every capacity check goes through drop(), which counts each loss but prints
 * only the first since the batcher was made.
 */
#include "web/gl/VertexBatcher.h"

#include <cstdio>

void VertexBatcher::setState(const DrawState& state) {
    state_ = state;
    // Stays false only when the last command is a draw already holding this state, so setting the
    // same state twice keeps one draw, while a clear in between forces a new one.
    stateOpen_ = draws_.empty() || commands_.back().kind != Command::Kind::Draw ||
                 !(draws_.back().state == state_);
}

void VertexBatcher::begin(std::uint32_t mode) {
    mode_ = mode;
    inPrimitive_ = true;
    primitiveDropped_ = false;
    primitiveFirst_ = static_cast<std::uint32_t>(vertices_.size());
    primitiveCount_ = 0;
}

void VertexBatcher::end() {
    inPrimitive_ = false;
}

void VertexBatcher::vertex(const Vertex& vertex) {
    if (!inPrimitive_) {
        return; // GL ignores a vertex outside glBegin/glEnd
    }
    switch (mode_) {
    case kTriangles:
    case kTriangleStrip:
    case kTriangleFan:
    case kQuads:
        break;
    default:
        return;
    }
    // The vertex that first finds no room is counted by drop(), and each later vertex of the
    // primitive is counted below, until begin() starts another.
    if (!primitiveDropped_ && vertices_.size() >= kMaxVertices) {
        drop("vertices", kMaxVertices);
        // The primitive's later triangles would need the vertices that have no room.
        primitiveDropped_ = true;
        return;
    }
    if (primitiveDropped_) {
        ++dropped_;
        return;
    }
    vertices_.push_back(vertex);
    const std::uint32_t k = primitiveCount_++; // this vertex, counted within its primitive
    const std::uint32_t at = primitiveFirst_ + k;
    switch (mode_) {
    case kTriangles:
        if (k % 3 == 2) {
            triangle(at - 2, at - 1, at);
        }
        break;
    case kTriangleStrip:
        // Every second triangle of a strip swaps its first two vertices to keep the winding.
        if (k >= 2) {
            if (k % 2 == 0) {
                // Counting from the primitive's first vertex, k=2 gives (0, 1, 2) and k=3 gives
                // (2, 1, 3).
                triangle(at - 2, at - 1, at);
            } else {
                triangle(at - 1, at - 2, at);
            }
        }
        break;
    case kTriangleFan:
        if (k >= 2) {
            // Every triangle shares the primitive's first vertex: k=3 gives (0, 2, 3).
            triangle(primitiveFirst_, at - 1, at);
        }
        break;
    case kQuads:
        if (k % 4 == 3) {
            // The quad's four vertices split along the 0 to 2 diagonal into (0, 1, 2) and (0, 2,
            // 3).
            triangle(at - 3, at - 2, at - 1);
            triangle(at - 3, at - 1, at);
        }
        break;
    default:
        break;
    }
}

void VertexBatcher::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Only this triangle is lost; its vertices stay in vertices_ unreferenced.
    if (indices_.size() + 3 > kMaxIndices) {
        drop("indices", kMaxIndices);
        return;
    }
    if (stateOpen_) {
        // stateOpen_ stays set, so each later triangle of the frame tries again and is dropped
        // too.
        if (draws_.size() >= kMaxDraws) {
            drop("draws", kMaxDraws);
            return;
        }
        Command draw;
        draw.kind = Command::Kind::Draw;
        draw.value = static_cast<std::uint32_t>(draws_.size());
        // The command takes draws_.size() before the push, so it names the Draw added below, and
        // that Draw is pushed only once its command is kept.
        if (!record(draw)) {
            return;
        }
        draws_.push_back({state_, static_cast<std::uint32_t>(indices_.size()), 0});
        // record() does not reopen the flag for a Draw command, so it is closed here; later
        // triangles join this draw until a state change or another command.
        stateOpen_ = false;
    }
    // Each is below the vertex count, which kMaxVertices bounds.
    indices_.push_back(static_cast<Index>(a));
    indices_.push_back(static_cast<Index>(b));
    indices_.push_back(static_cast<Index>(c));
    draws_.back().indexCount += 3;
}

void VertexBatcher::clear(std::uint32_t mask, const std::array<float, 4>& colour) {
    Command command;
    command.kind = Command::Kind::Clear;
    command.value = mask;
    command.clearColour = colour;
    record(command);
}

void VertexBatcher::viewport(std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height) {
    Command command;
    command.kind = Command::Kind::Viewport;
    command.viewport = {x, y, width, height};
    record(command);
}

void VertexBatcher::capability(std::uint32_t name, bool enabled) {
    Command command;
    command.kind = Command::Kind::Capability;
    command.value = name;
    command.enabled = enabled;
    record(command);
}

void VertexBatcher::deleteTexture(std::uint32_t handle) {
    Command command;
    command.kind = Command::Kind::DeleteTexture;
    command.value = handle;
    record(command);
}

bool VertexBatcher::record(const Command& command) {
    if (commands_.size() >= kMaxCommands) {
        drop("commands", kMaxCommands);
        return false;
    }
    commands_.push_back(command);
    // Triangles after anything but a draw cannot join the draw before it: they must come after.
    if (command.kind != Command::Kind::Draw) {
        stateOpen_ = true;
    }
    return true;
}

void VertexBatcher::drop(const char* what, std::size_t capacity) {
    if (dropped_ == 0) {
        std::fprintf(stderr,
                     "spintunnel: a frame needs more than the GL subset's %zu %s; what does not "
                     "fit is not drawn\n",
                     capacity, what);
    }
    ++dropped_;
}

void VertexBatcher::reset() {
    // Called between primitives: GL allows nothing that draws inside glBegin/glEnd.
    vertices_.clear();
    indices_.clear();
    draws_.clear();
    commands_.clear();
    stateOpen_ = true;
    primitiveFirst_ = 0;
    primitiveCount_ = 0;
    inPrimitive_ = false;
    primitiveDropped_ = false;
}
