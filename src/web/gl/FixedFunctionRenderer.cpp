/*
 * Implements the renderer by compiling one GLSL program that imitates OpenGL 1.1's fixed function.
 * The program's shared constants are prepended as #defines, and its attributes are bound to fixed
 * locations over buffers that stay bound from init() on. init() must succeed before
 * createTexture() or draw(). draw() uploads the frame's vertices and indices once, then replays
 * the batcher's commands in order. Before each triangle draw, apply() compares the draw's
 * DrawState with applied_, the last state sent, and updates only the uniforms, depth test, bound
 * texture and texture parameters that differ. boundTexture_, clearColour_ and the per-texture
 * parameter records in textures_ mirror what WebGL holds, so redundant calls are skipped.
 */
#include "web/gl/FixedFunctionRenderer.h"

#include "web/gl/LightingUniforms.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>

// The web build defines these names itself for the game (LegacyGl.cpp); WebGL's own stay callable
// by these.
extern "C" {
// These seven names are exactly the ones LegacyGl.cpp defines for the game. A plain glEnable here
// would be recorded again rather than reach WebGL, while the unprefixed calls below, which
// LegacyGl.cpp does not define, go straight to WebGL.
void emscripten_glEnable(GLenum cap);
void emscripten_glDisable(GLenum cap);
void emscripten_glClear(GLbitfield mask);
void emscripten_glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void emscripten_glPixelStorei(GLenum name, GLint value);
void emscripten_glTexParameteri(GLenum target, GLenum name, GLint value);
}

namespace {

// Eye-space vertices, so the model-view matrix is already applied; lighting follows OpenGL 1.1's
// equation term for term, as VertexLighting::colourAt does on the CPU (its unit tests pin it):
// the normal keeps its length, a point light's direction is taken at the vertex, the half vector
// leans towards +z, and 0 to the power 0 is 1.
constexpr const char* kVertexShader = R"(
attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec4 a_colour;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
uniform bool u_lighting;
uniform bool u_colourMaterial;
uniform vec4 u_sceneAmbient;
uniform vec4 u_materialAmbient;
uniform vec4 u_materialDiffuse;
uniform vec4 u_materialSpecular;
uniform vec4 u_materialEmission;
uniform float u_shininess;
uniform bool u_lightEnabled[LIGHTS];
uniform vec4 u_lightPosition[LIGHTS];
uniform vec4 u_lightAmbient[LIGHTS];
uniform vec4 u_lightDiffuse[LIGHTS];
uniform vec4 u_lightSpecular[LIGHTS];
varying vec4 v_colour;
varying vec2 v_texCoord;
varying float v_eyeDepth;

vec3 unit(vec3 v) {
  float length = sqrt(dot(v, v));
  return length == 0.0 ? v : v / length;
}

void main() {
  gl_Position = u_projection * vec4(a_position, 1.0);
  v_texCoord = a_texCoord;
  v_eyeDepth = abs(a_position.z);
  if (!u_lighting) {
    v_colour = a_colour;
    return;
  }
  vec4 ambient = u_colourMaterial ? a_colour : u_materialAmbient;
  vec4 diffuse = u_colourMaterial ? a_colour : u_materialDiffuse;
  vec3 colour = u_materialEmission.rgb + ambient.rgb * u_sceneAmbient.rgb;
  for (int i = 0; i < LIGHTS; ++i) {
    if (!u_lightEnabled[i]) continue;
    vec4 position = u_lightPosition[i];
    vec3 towardsLight = position.w != 0.0 ? position.xyz / position.w - a_position : position.xyz;
    towardsLight = unit(towardsLight);
    float diffuseFactor = max(dot(a_normal, towardsLight), 0.0);
    float specularFactor = 0.0;
    if (diffuseFactor > 0.0) {
      float facing = max(dot(a_normal, unit(towardsLight + vec3(0.0, 0.0, 1.0))), 0.0);
      specularFactor = facing > 0.0 ? pow(facing, u_shininess) : (u_shininess == 0.0 ? 1.0 : 0.0);
    }
    colour += ambient.rgb * u_lightAmbient[i].rgb
        + diffuseFactor * diffuse.rgb * u_lightDiffuse[i].rgb
        + specularFactor * u_materialSpecular.rgb * u_lightSpecular[i].rgb;
  }
  v_colour = clamp(vec4(colour, diffuse.a), 0.0, 1.0);
}
)";

// GL_MODULATE, then fog by the eye depth per fragment; any mode but GL_EXP2 and GL_LINEAR is
// GL_EXP, GL's first and the game's.
constexpr const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform bool u_texturing;
uniform sampler2D u_texture;
uniform bool u_fog;
uniform int u_fogMode;
uniform float u_fogDensity;
uniform float u_fogStart;
uniform float u_fogEnd;
uniform vec4 u_fogColour;
varying vec4 v_colour;
varying vec2 v_texCoord;
varying float v_eyeDepth;

void main() {
  vec4 colour = v_colour;
  if (u_texturing) colour *= texture2D(u_texture, v_texCoord);
  if (u_fog) {
    float fog;
    if (u_fogMode == FOG_EXP2) {
      fog = exp(-u_fogDensity * u_fogDensity * v_eyeDepth * v_eyeDepth);
    } else if (u_fogMode == FOG_LINEAR) {
      fog = (u_fogEnd - v_eyeDepth) / (u_fogEnd - u_fogStart);
    } else {
      fog = exp(-u_fogDensity * v_eyeDepth);
    }
    colour.rgb = mix(u_fogColour.rgb, colour.rgb, clamp(fog, 0.0, 1.0));
  }
  gl_FragColor = colour;
}
)";

// What the shaders share with the C++ side, put ahead of both as #defines made from the C++
// constants, so the two cannot disagree.
std::string sharedDefinitions() {
    // long long holds both the int light count and the uint32 enums. The fog lines come out as
    // "#define FOG_EXP2 2049" (0x0801) and "#define FOG_LINEAR 9729" (0x2601), which the fragment
    // shader compares u_fogMode against. LIGHTS sizes the vertex shader's light arrays and bounds
    // its loop.
    const std::pair<const char*, long long> definitions[] = {
        {"LIGHTS", VertexLighting::kLightCount},
        {"FOG_EXP2", DrawState::kExp2},
        {"FOG_LINEAR", DrawState::kLinear},
    };
    std::string text;
    for (const auto& [name, value] : definitions) {
        text += "#define " + std::string(name) + " " + std::to_string(value) + "\n";
    }
    return text;
}

// Values 0 to 3 serve both as the locations bound before linking in init() and as the attribute
// indices given to glVertexAttribPointer, so the shader's inputs and the buffer layout meet
// without any lookup.
enum Attribute : GLuint { kPosition, kNormal, kColour, kTexCoord };

// What the driver said about a shader or program that failed, on one line (its lines joined by
// "; "); drivers may say nothing.
template <typename GetLog> std::string infoLog(GLuint object, GetLog getLog) {
    // The zero fill means a driver that writes nothing leaves an empty string. A log longer than
    // the buffer is cut off by GL at 1023 characters plus the terminator.
    std::array<char, 1024> log{};
    getLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    std::string said;
    // Newlines become "; " except the last. For example, "ERROR: a\nERROR: b\n" turns into "ERROR:
    // a; ERROR: b", because the final newline is followed by '\0' and is dropped.
    for (const char* at = log.data(); *at != '\0'; ++at) {
        if (*at != '\n') {
            said += *at;
        } else if (at[1] != '\0') {
            said += "; ";
        }
    }
    return said.empty() ? std::string("(the driver gave no reason)") : said;
}

// 0, with the driver's reason in `error`, when the shader does not compile.
GLuint compile(GLenum type, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(type);
    const std::string definitions = sharedDefinitions();
    // The definitions and the source go in as two null-terminated strings, which GL joins in
    // order, so each #define precedes every line of the shader. `definitions` must live until
    // glShaderSource has taken its copy.
    const std::array<const char*, 2> parts{definitions.c_str(), source};
    glShaderSource(shader, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        // The message names the stage that failed, so the page can tell a vertex failure from a
        // fragment one.
        error = std::string(type == GL_VERTEX_SHADER ? "the vertex" : "the fragment") +
                " shader did not compile: " + infoLog(shader, glGetShaderInfoLog);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Flattens one Vec4 member of every light into a single float array for one glUniform4fv call per
// uniform array: light i's four values land at 4i to 4i+3.
template <std::size_t N>
std::array<float, 4 * N> gather(const std::array<VertexLighting::Light, N>& lights,
                                VertexLighting::Vec4 VertexLighting::Light::*member) {
    std::array<float, 4 * N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        std::copy_n((lights[i].*member).data(), 4, out.data() + 4 * i);
    }
    return out;
}

} // namespace

bool FixedFunctionRenderer::init(std::string& error) {
    const GLuint vertexShader = compile(GL_VERTEX_SHADER, kVertexShader, error);
    // The fragment shader is compiled only when the vertex shader succeeded, so `error` holds the
    // first failure and is not overwritten by a second.
    const GLuint fragmentShader =
        vertexShader != 0 ? compile(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
    // A zero here covers both failures: vertex failed (fragment never tried) or fragment failed.
    // Only in the second case is there a vertex shader to delete.
    if (fragmentShader == 0) {
        if (vertexShader != 0) {
            glDeleteShader(vertexShader);
        }
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertexShader);
    glAttachShader(program_, fragmentShader);
    // The locations must be bound before glLinkProgram to take effect.
    glBindAttribLocation(program_, kPosition, "a_position");
    glBindAttribLocation(program_, kNormal, "a_normal");
    glBindAttribLocation(program_, kColour, "a_colour");
    glBindAttribLocation(program_, kTexCoord, "a_texCoord");
    glLinkProgram(program_);
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        error = "the shader program did not link: " + infoLog(program_, glGetProgramInfoLog);
        return false;
    }
    // The program is made current here and never switched, so every later glUniform call in this
    // file sets this program's uniforms.
    glUseProgram(program_);
    const auto at = [this](const char* name) { return glGetUniformLocation(program_, name); };
    uniforms_ = {at("u_projection"),
                 at("u_lighting"),
                 at("u_colourMaterial"),
                 at("u_sceneAmbient"),
                 at("u_materialAmbient"),
                 at("u_materialDiffuse"),
                 at("u_materialSpecular"),
                 at("u_materialEmission"),
                 at("u_shininess"),
                 at("u_lightEnabled"),
                 at("u_lightPosition"),
                 at("u_lightAmbient"),
                 at("u_lightDiffuse"),
                 at("u_lightSpecular"),
                 at("u_texturing"),
                 at("u_texture"),
                 at("u_fog"),
                 at("u_fogMode"),
                 at("u_fogDensity"),
                 at("u_fogStart"),
                 at("u_fogEnd"),
                 at("u_fogColour")};
    // The sampler reads texture unit 0. Nothing here changes the active unit, so each
    // glBindTexture below binds on unit 0.
    glUniform1i(uniforms_.texture, 0);

    // The buffers stay bound and the attributes point into them for good: each frame only
    // replaces their contents.
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    using Vertex = VertexBatcher::Vertex;
    // Each attribute reads floats from the bound GL_ARRAY_BUFFER, stepping by sizeof(Vertex). The
    // offset is passed as a pointer, as GL expects for buffer offsets.
    const auto pointer = [](GLuint attribute, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribPointer(attribute, size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offset));
    };
    pointer(kPosition, 3, offsetof(Vertex, position));
    pointer(kNormal, 3, offsetof(Vertex, normal));
    pointer(kColour, 4, offsetof(Vertex, colour));
    pointer(kTexCoord, 2, offsetof(Vertex, texCoord));
    // The mipmap levels are tightly packed rows.
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    return true;
}

std::uint32_t FixedFunctionRenderer::createTexture(const MipmapChain& chain, std::uint32_t format) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Recording the binding keeps bindTexture() from assuming the previous texture is still bound
    // after this call replaced it.
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTexture_ = texture;
    GLint level = 0;
    // Each level of the chain is uploaded as the next mip level, starting at 0.
    for (const MipmapChain::Level& image : chain.levels()) {
        // WebGL 1 stores a texture in the format it is given, and wants the internal format to
        // say so.
        glTexImage2D(GL_TEXTURE_2D, level++, static_cast<GLint>(format), image.width, image.height,
                     0, format, GL_UNSIGNED_BYTE, image.texels.data());
    }
    // A new texture object starts with WebGL's defaults, which are GL's.
    textures_.push_back({texture, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT});
    return texture;
}

void FixedFunctionRenderer::deleteTexture(std::uint32_t handle) {
    const GLuint texture = handle;
    glDeleteTextures(1, &texture);
    // The record is dropped so no later draw sets parameters on it. GL unbinds a deleted texture
    // that was bound, which is why boundTexture_ returns to 0.
    std::erase_if(textures_, [handle](const TextureParameters& t) { return t.handle == handle; });
    if (boundTexture_ == handle) {
        boundTexture_ = 0;
    }
    // With applied_ naming a deleted texture, the next apply() sends the whole state rather than
    // comparing against it.
    if (appliedValid_ && applied_.texture == handle) {
        appliedValid_ = false;
    }
}

void FixedFunctionRenderer::draw(const VertexBatcher& batcher) {
    using Index = VertexBatcher::Index;
    static_assert(sizeof(Index) == sizeof(GLushort));
    // Both buffers are refilled together with GL_STREAM_DRAW, once per frame. When there are no
    // indices nothing is uploaded, and clears, viewports and capabilities still run below.
    if (!batcher.indices().empty()) {
        glBufferData(
            GL_ARRAY_BUFFER,
            static_cast<GLsizeiptr>(batcher.vertices().size() * sizeof(VertexBatcher::Vertex)),
            batcher.vertices().data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(batcher.indices().size() * sizeof(Index)),
                     batcher.indices().data(), GL_STREAM_DRAW);
    }
    using Kind = VertexBatcher::Command::Kind;
    for (const VertexBatcher::Command& command : batcher.commands()) {
        switch (command.kind) {
        case Kind::Draw: {
            // command.value means something different for each kind: an index into draws() here,
            // GL's buffer mask for Clear, the capability enum, or a texture handle.
            const VertexBatcher::Draw& draw = batcher.draws()[command.value];
            apply(draw.state);
            // The index offset is in bytes into the element buffer. For example, firstIndex 300
            // with 16-bit indices starts at byte 600.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(draw.indexCount), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(draw.firstIndex * sizeof(Index)));
            break;
        }
        case Kind::Clear:
            clear(command.value, command.clearColour);
            break;
        case Kind::Viewport:
            emscripten_glViewport(command.viewport[0], command.viewport[1], command.viewport[2],
                                  command.viewport[3]);
            break;
        case Kind::Capability:
            if (command.enabled) {
                emscripten_glEnable(command.value);
            } else {
                emscripten_glDisable(command.value);
            }
            break;
        // Deletion is a recorded command, so it runs only after the earlier draws in this frame
        // that may still sample the texture.
        case Kind::DeleteTexture:
            deleteTexture(command.value);
            break;
        }
    }
}

void FixedFunctionRenderer::clear(std::uint32_t mask, const std::array<float, 4>& colour) {
    // glClearColor is called only when the colour changes. clearColour_ starts at zeros, which is
    // WebGL's initial clear colour, so a black transparent clear never needs the call.
    if (colour != clearColour_) {
        emscripten_glClearColor(colour[0], colour[1], colour[2], colour[3]);
        clearColour_ = colour;
    }
    emscripten_glClear(mask);
}

void FixedFunctionRenderer::apply(const DrawState& state) {
    // `all` is true on the first draw after init() or after a deleteTexture() reset, when nothing
    // about the GL side can be assumed.
    const bool all = !appliedValid_;
    const DrawState& was = applied_;
    if (all || state.projection != was.projection) {
        glUniformMatrix4fv(uniforms_.projection, 1, GL_FALSE, state.projection.data());
    }
    if (all || state.depthTest != was.depthTest) {
        if (state.depthTest) {
            emscripten_glEnable(GL_DEPTH_TEST);
        } else {
            emscripten_glDisable(GL_DEPTH_TEST);
        }
    }
    applyLighting(state, all);
    if (all || state.texturing != was.texturing) {
        glUniform1i(uniforms_.texturing, state.texturing ? 1 : 0);
    }
    // The texture is checked on every textured draw, even when texturing was already on, because
    // bindTexture() compares with boundTexture_ and with the texture's own parameters rather than
    // with the previous draw.
    if (state.texturing) {
        bindTexture(state);
    }
    // The fog uniforms go as one group: a change to any fog field resends all six.
    if (all || state.fog != was.fog || state.fogMode != was.fogMode ||
        state.fogDensity != was.fogDensity || state.fogStart != was.fogStart ||
        state.fogEnd != was.fogEnd || state.fogColour != was.fogColour) {
        glUniform1i(uniforms_.fog, state.fog ? 1 : 0);
        glUniform1i(uniforms_.fogMode, static_cast<GLint>(state.fogMode));
        glUniform1f(uniforms_.fogDensity, state.fogDensity);
        glUniform1f(uniforms_.fogStart, state.fogStart);
        glUniform1f(uniforms_.fogEnd, state.fogEnd);
        glUniform4fv(uniforms_.fogColour, 1, state.fogColour.data());
    }
    // Copying the whole state keeps applied_ equal to what the program now holds, which is what
    // the next draw's comparison relies on.
    applied_ = state;
    appliedValid_ = true;
}

void FixedFunctionRenderer::applyLighting(const DrawState& state, bool all) {
    using Lighting = LightingUniforms;
    // LightingUniforms::toSend gives a bitmask of the lighting uniforms to send. It is asked with
    // no previous state when `all` is set.
    const std::uint32_t send = Lighting::toSend(all ? nullptr : &applied_, state);
    const auto sends = [send](std::uint32_t uniform) { return (send & uniform) != 0; };
    if (sends(Lighting::kLighting)) {
        glUniform1i(uniforms_.lighting, state.lighting ? 1 : 0);
    }
    if (sends(Lighting::kColourMaterial)) {
        glUniform1i(uniforms_.colourMaterial, state.colourMaterial ? 1 : 0);
    }
    const auto vec4 = [&sends](std::uint32_t uniform, int location,
                               const VertexLighting::Vec4& value) {
        if (sends(uniform)) {
            glUniform4fv(location, 1, value.data());
        }
    };
    const VertexLighting::Material& material = state.material;
    vec4(Lighting::kSceneAmbient, uniforms_.sceneAmbient, state.sceneAmbient);
    vec4(Lighting::kMaterialAmbient, uniforms_.materialAmbient, material.ambient);
    vec4(Lighting::kMaterialDiffuse, uniforms_.materialDiffuse, material.diffuse);
    vec4(Lighting::kMaterialSpecular, uniforms_.materialSpecular, material.specular);
    vec4(Lighting::kMaterialEmission, uniforms_.materialEmission, material.emission);
    if (sends(Lighting::kShininess)) {
        glUniform1f(uniforms_.shininess, material.shininess);
    }
    // The lights go as a whole: one bit covers the enabled flags and all four per-light arrays,
    // each sent for every light in one call.
    if (!sends(Lighting::kLights)) {
        return;
    }
    constexpr int kLights = VertexLighting::kLightCount;
    // Bool uniform arrays are set as ints in GLSL ES, so the enabled flags are widened into a
    // GLint array for glUniform1iv.
    std::array<GLint, kLights> enabled{};
    for (int i = 0; i < kLights; ++i) {
        enabled[static_cast<std::size_t>(i)] = state.lights[static_cast<std::size_t>(i)].enabled;
    }
    glUniform1iv(uniforms_.lightEnabled, kLights, enabled.data());
    using Light = VertexLighting::Light;
    glUniform4fv(uniforms_.lightPosition, kLights, gather(state.lights, &Light::position).data());
    glUniform4fv(uniforms_.lightAmbient, kLights, gather(state.lights, &Light::ambient).data());
    glUniform4fv(uniforms_.lightDiffuse, kLights, gather(state.lights, &Light::diffuse).data());
    glUniform4fv(uniforms_.lightSpecular, kLights, gather(state.lights, &Light::specular).data());
}

void FixedFunctionRenderer::bindTexture(const DrawState& state) {
    // Binding is skipped when this texture is already bound, for example on consecutive draws with
    // the same image.
    if (boundTexture_ != state.texture) {
        glBindTexture(GL_TEXTURE_2D, state.texture);
        boundTexture_ = state.texture;
    }
    const auto found =
        std::find_if(textures_.begin(), textures_.end(),
                     [&state](const TextureParameters& t) { return t.handle == state.texture; });
    // A handle with no record, such as one already deleted, is only bound; no parameters are set
    // on it.
    if (found == textures_.end()) {
        return;
    }
    // The game's glTexParameteri calls belong to GL's texture 0, whichever image it holds, so
    // each texture takes them when it is drawn with.
    const auto set = [](std::uint32_t& held, std::uint32_t wanted, GLenum name) {
        if (held != wanted) {
            emscripten_glTexParameteri(GL_TEXTURE_2D, name, static_cast<GLint>(wanted));
            held = wanted;
        }
    };
    set(found->minFilter, state.minFilter, GL_TEXTURE_MIN_FILTER);
    set(found->magFilter, state.magFilter, GL_TEXTURE_MAG_FILTER);
    set(found->wrapS, state.wrapS, GL_TEXTURE_WRAP_S);
    set(found->wrapT, state.wrapT, GL_TEXTURE_WRAP_T);
}
