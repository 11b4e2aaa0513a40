/*
 * Turns a SceneView into OpenGL draw calls. The constructor links one shader program and uploads
 * fixed unit shapes, which Draw places with a model matrix per solid; level meshes, grid lines and
 * particles are rebuilt on the CPU each frame and sent through one shared stream buffer. Both
 * routes use the same layout of six floats per vertex and end in DrawMesh, which relies on Draw
 * having bound the program. Draw goes from opaque solids and meshes to blended grid and particles,
 * changing the depth, cull and blend state between them, so its steps cannot be reordered freely.
 */
#include "render/SceneRenderer.h"

#include <array>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <numbers>
#include <stdexcept>
#include <string>

#include "render/Palette.h"

namespace render {

namespace {

// The normal goes through the upper 3x3 of the model matrix, which drops translation. Scale can
// change its length, so the fragment shader normalizes it again. The attribute locations 0 and 1
// must match those set in Upload.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
out vec3 vNormal;
void main() {
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
}
)";

// One directional light from above and behind the usual view, plus ambient.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
uniform vec4 uColor;
uniform int uLit;
out vec4 oColor;
const vec3 kToLight = normalize(vec3(0.35, 1.0, -0.45));
void main() {
    float light = 1.0;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        light = 0.38 + 0.62 * max(dot(n, kToLight), 0.0);
    }
    oColor = vec4(uColor.rgb * light, uColor.a);
}
)";

GLuint Compile(GLenum type, const char* source) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled so the text is terminated even if GL writes nothing; longer logs are cut at
        // 1023 characters.
        std::array<char, 1024> log{};
        glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader: ") + log.data());
    }
    return s;
}

using Triangles = std::vector<glm::vec3>;

// Position and face normal per vertex; each triangle is turned to face away from `inside`.
std::vector<float> Interleave(const Triangles& tris, bool outward, glm::vec3 inside = glm::vec3(0)) {
    std::vector<float> out;
    out.reserve(tris.size() * 6);
    // Vertices are not shared between triangles, since each needs its own face normal for flat
    // shading. One or two leftover points at the end are ignored.
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        glm::vec3 a = tris[i], b = tris[i + 1], c = tris[i + 2];
        glm::vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        // A triangle with no area has no normal, and dividing by its length would put NaNs in the
        // buffer.
        if (len < 1e-12f) continue;
        n /= len;
        // The vector from `inside` to the triangle's centre points outward, so a negative dot
        // product means the face looks inward. Swapping two corners reverses the winding, and the
        // normal is negated to match, because culling goes by winding and lighting by the normal.
        if (outward && glm::dot(n, (a + b + c) / 3.0f - inside) < 0) {
            std::swap(b, c);
            n = -n;
        }
        for (const glm::vec3& p : {a, b, c}) out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    return out;
}

void Quad(Triangles& t, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    t.insert(t.end(), {a, b, c, a, c, d});
}

// Both sides of an axis list their corners in the same order, so the negative side starts out
// facing inward and Interleave has to turn it. The result is 12 triangles, 36 vertices.
Triangles BoxTriangles() {
    Triangles t;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-h, h}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            auto corner = [&](float su, float sv) {
                glm::vec3 p(0);
                p[axis] = side;
                p[u] = su;
                p[v] = sv;
                return p;
            };
            Quad(t, corner(-h, -h), corner(h, -h), corner(h, h), corner(-h, h));
        }
    return t;
}

// Rings run from the top pole (ring 0) to the bottom pole, on a sphere of diameter 1.
Triangles SphereTriangles(int segments, int rings) {
    Triangles t;
    auto point = [&](int ring, int seg) {
        const float theta = std::numbers::pi_v<float> * static_cast<float>(ring) / static_cast<float>(rings);
        const float phi =
            2 * std::numbers::pi_v<float> * static_cast<float>(seg) / static_cast<float>(segments);
        return 0.5f *
               glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const glm::vec3 a = point(r, s), b = point(r + 1, s), c = point(r + 1, s + 1),
                            d = point(r, s + 1);
            // At either pole two corners of the quad meet, so one of its triangles has no area and
            // is left out. With 20 segments and 12 rings that leaves 480 - 40 = 440 triangles.
            if (r != 0) t.insert(t.end(), {a, b, d});
            if (r != rings - 1) t.insert(t.end(), {b, c, d});
        }
    return t;
}

// Diameter 1 and height 1, centred on the origin. Each segment adds a side quad and one triangle
// for each cap.
Triangles CylinderTriangles(int segments) {
    Triangles t;
    auto rim = [&](int seg, float y) {
        const float phi =
            2 * std::numbers::pi_v<float> * static_cast<float>(seg) / static_cast<float>(segments);
        return glm::vec3(0.5f * std::cos(phi), y, 0.5f * std::sin(phi));
    };
    for (int s = 0; s < segments; ++s) {
        Quad(t, rim(s, -0.5f), rim(s + 1, -0.5f), rim(s + 1, 0.5f), rim(s, 0.5f));
        t.insert(t.end(), {glm::vec3(0, 0.5f, 0), rim(s, 0.5f), rim(s + 1, 0.5f)});
        t.insert(t.end(), {glm::vec3(0, -0.5f, 0), rim(s + 1, -0.5f), rim(s, -0.5f)});
    }
    return t;
}

Triangles PlaneTriangles() {
    Triangles t;
    Quad(t, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5});
    return t;
}

GLint Uniform(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

}  // namespace

SceneRenderer::SceneRenderer() {
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Attached shaders are merely flagged for deletion here; GL keeps them until the program
    // itself goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) throw std::runtime_error("shader: the scene program does not link");
    uViewProj_ = Uniform(program_, "uViewProj");
    uModel_ = Uniform(program_, "uModel");
    uColor_ = Uniform(program_, "uColor");
    uLit_ = Uniform(program_, "uLit");

    box_ = Upload(Interleave(BoxTriangles(), true));
    sphere_ = Upload(Interleave(SphereTriangles(20, 12), true));
    cylinder_ = Upload(Interleave(CylinderTriangles(20), true));
    // The plane passes through the origin, so the default inside point would give a dot product of
    // zero and decide nothing. A point below it makes the normal face up.
    plane_ = Upload(Interleave(PlaneTriangles(), true, {0, -1, 0}));
    // Created empty to set up the vertex array and its attributes; Stream fills the buffer later.
    stream_ = Upload({});
}

SceneRenderer::~SceneRenderer() {
    for (Mesh* m : {&box_, &sphere_, &cylinder_, &plane_, &stream_}) {
        glDeleteBuffers(1, &m->vbo);
        glDeleteVertexArrays(1, &m->vao);
    }
    glDeleteProgram(program_);
}

SceneRenderer::Mesh SceneRenderer::Upload(const std::vector<float>& interleaved) {
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.empty() ? nullptr : interleaved.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Captures the buffer bound at this moment into the vertex array. That is why Stream can
    // refill stream_.vbo without setting the attributes again.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    m.vertices = static_cast<GLsizei>(interleaved.size() / 6);
    return m;
}

// The uniforms go to whichever program is current, so this must run between the glUseProgram calls
// in Draw.
void SceneRenderer::DrawMesh(const Mesh& m, const glm::mat4& model, const engine::Color& color, GLenum mode) {
    glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(model));
    glUniform4f(uColor_, color.r, color.g, color.b, color.a);
    glBindVertexArray(m.vao);
    glDrawArrays(mode, 0, m.vertices);
}

void SceneRenderer::Stream(const std::vector<float>& interleaved, const glm::mat4& model,
                           const engine::Color& color, GLenum mode) {
    if (interleaved.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, stream_.vbo);
    // Allocates new storage at every call, so the size may differ each time and earlier draws
    // still see their own data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STREAM_DRAW);
    stream_.vertices = static_cast<GLsizei>(interleaved.size() / 6);
    DrawMesh(stream_, model, color, mode);
}

void SceneRenderer::Draw(const SceneView& view, const Palette& palette, const Viewport& vp) {
    glViewport(vp.x, vp.y, vp.width, vp.height);
    // glClear ignores the viewport but obeys the scissor box, which keeps the sky colour inside
    // this view's rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.width, vp.height);
    glClearColor(palette.sky.r, palette.sky.g, palette.sky.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // Without a camera there are no matrices to draw with, so the view stays a plain sky.
    if (!view.camera.found) return;

    glUseProgram(program_);
    viewProj_ = view.camera.projection * view.camera.view;
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj_));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The view mirrors Z (the engine looks down +Z, OpenGL down -Z), so outward faces wind clockwise.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    // Lit faces range from 0.38 when turned away from the light to 1.0 when facing it; one facing
    // straight up gets about 0.92.
    glUniform1i(uLit_, 1);
    for (const Solid& s : view.solids) {
        const Mesh* m = s.primitive == Primitive::Sphere     ? &sphere_
                        : s.primitive == Primitive::Cylinder ? &cylinder_
                        : s.primitive == Primitive::Plane    ? &plane_
                                                             : &box_;
        DrawMesh(*m, s.model, s.color);
    }
    glDisable(GL_CULL_FACE);  // level meshes may be open or wound either way
    // The triangles are used as world positions, hence the identity model. Their winding is kept,
    // so the normal, and with it the shading, follows the order of the corners.
    for (const TriangleMesh& mesh : view.meshes)
        Stream(Interleave(mesh.triangles, false), glm::mat4(1), mesh.color, GL_TRIANGLES);

    // The grid: lines every 2 units on the ground plane around the camera, just above the ground (and
    // left out when the camera is not above it, where it would only streak the horizon).
    glUniform1i(uLit_, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended geometry is still tested against the solids' depth but does not write its own, so
    // grid lines and puffs cannot hide one another.
    glDepthMask(GL_FALSE);
    constexpr float kStep = 2, kReach = 80, kHeight = 0.02f;
    if (view.camera.position.y > kHeight + 0.1f) {
        // Snapping to multiples of the step keeps the lines fixed in the world while the camera
        // moves: at x = 7.3 the centre is round(3.65) * 2 = 8.
        const float cx = std::round(view.camera.position.x / kStep) * kStep;
        const float cz = std::round(view.camera.position.z / kStep) * kStep;
        std::vector<float> lines;
        // 81 offsets with one line along each axis make 162 lines. The normal is filler, since
        // lighting is off.
        for (float d = -kReach; d <= kReach; d += kStep) {
            for (const auto& [a, b] :
                 {std::pair{glm::vec3(cx + d, kHeight, cz - kReach), glm::vec3(cx + d, kHeight, cz + kReach)},
                  std::pair{glm::vec3(cx - kReach, kHeight, cz + d),
                            glm::vec3(cx + kReach, kHeight, cz + d)}})
                for (const glm::vec3& p : {a, b}) lines.insert(lines.end(), {p.x, p.y, p.z, 0, 1, 0});
        }
        Stream(lines, glm::mat4(1), palette.grid, GL_LINES);
    }

    // Particles: a ring of camera-facing puffs drifting around each playing system.
    std::vector<float> quads;
    for (const Particles& p : view.particles) {
        quads.clear();
        constexpr int kPuffs = 8;
        for (int i = 0; i < kPuffs; ++i) {
            const float phase = static_cast<float>(i) / kPuffs;
            const float angle = 2 * std::numbers::pi_v<float> * phase + p.time * 0.9f;
            // Runs from 0 towards 1 and starts over, about every 1.7 seconds. The phase offsets
            // the eight puffs by an eighth of a cycle each, so they do not all restart together.
            const float drift = std::fmod(p.time * 0.6f + phase, 1.0f);
            const glm::vec3 c =
                p.position + (view.camera.right * std::cos(angle) + view.camera.up * std::sin(angle)) *
                                 (p.size * (0.3f + 0.7f * drift));
            // Puffs shrink as they move out. With size 2 and drift 0.5 the centre is 1.3 from the
            // system and the half-width is 0.7.
            const float half = 0.5f * p.size * (1.0f - 0.6f * drift);
            const glm::vec3 r = view.camera.right * half, u = view.camera.up * half;
            for (const glm::vec3& q : {c - r - u, c + r - u, c + r + u, c - r - u, c + r + u, c - r + u})
                quads.insert(quads.end(), {q.x, q.y, q.z, 0, 0, 1});
        }
        Stream(quads, glm::mat4(1), p.color, GL_TRIANGLES);
    }
    // The depth mask also governs glClear, so leaving it off would stop the next Draw from
    // clearing the depth buffer.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace render
