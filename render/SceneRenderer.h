#pragma once
// Draws a SceneView with OpenGL 3.3: flat-shaded primitives lit by one directional light, a ground grid
// around the camera, particles as camera-facing puffs. Needs a current GL context for its whole life.
#include <cstdint>
#include <vector>

#include "render/Gl.h"
#include "render/SceneView.h"

namespace render {

class Palette;

struct Viewport {
    int x = 0, y = 0, width = 1, height = 1;  // window pixels, from the bottom left
};

class SceneRenderer {
  public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears `viewport` to the sky and draws the view into it.
    void Draw(const SceneView& view, const Palette& palette, const Viewport& viewport);

  private:
    struct Mesh {
        GLuint vao = 0, vbo = 0;
        GLsizei vertices = 0;
    };
    Mesh Upload(const std::vector<float>& interleaved);  // position + normal per vertex
    void DrawMesh(const Mesh& m, const glm::mat4& model, const engine::Color& color,
                  GLenum mode = GL_TRIANGLES);
    void Stream(const std::vector<float>& interleaved, const glm::mat4& model, const engine::Color& color,
                GLenum mode);

    GLuint program_ = 0;
    GLint uViewProj_ = -1, uModel_ = -1, uColor_ = -1, uLit_ = -1;
    Mesh box_, sphere_, cylinder_, plane_;
    Mesh stream_;  // rewritten for grids, meshes and particles
    glm::mat4 viewProj_{1};
};

}  // namespace render
