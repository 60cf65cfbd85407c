#pragma once
// One full-screen post-processing pass: a display object on the engine's shader layer that owns
// a render target the size of the window, a quad over the whole target and a program. The first
// pass of the installed chain captures the frame (everything drawn below the shader layer lands
// in its target); reaching the shader layer, each pass draws its target through its program
// into the next pass's target, the last one onto the screen. A pass whose program did not
// compile or link draws its picture unprocessed.
//
// Passes draw only through the GL renderer. Without one (headless runs) a pass has no GPU
// objects: it can be installed and removed, it stores no uniform and draws nothing.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/render/gl/GlRenderer.h"
#include "virelon/graphics/shaders/Shader.h"
#include "virelon/utils/motion/Tween.h"

namespace virelon::graphics {

class BasicShader;

class PostProcess : public platform::DisplayObject, public platform::render::gl::GlDrawable {
 public:
  static constexpr int32_t UNIFORM_NOT_FOUND = -1;
  static bool isSupported() { return true; }
  // The full-screen quad: 6 vertices of (x, y, u, v), two triangles in clip space. A fresh copy.
  static std::vector<float> vertices();
  // The built-in vertex program: "aVertex" and "aTexCoord" in, "vTexCoord" out.
  static const std::string& vertexProgram();
  // The renderer passes are built for and drawn by; set by the windowed host.
  static inline platform::render::gl::GlRenderer* renderer = nullptr;

  using UniformValue = std::variant<double, std::vector<double>>;
  struct Uniform {
    GLint id = -1;
    UniformValue value;
  };

  // With `literal` the text is the fragment program itself; otherwise it is an asset path: a
  // ".glslx" file (XML with a "fragment" and an optional "vertex" element) or a plain fragment
  // program. `name` labels traces (the effect's class, or the path). A ".glslx" file without a
  // usable "fragment" element throws core::ScriptError naming the element.
  PostProcess(const std::shared_ptr<BasicShader>& effect, const std::string& text, bool literal,
              const std::string& name);
  ~PostProcess() override;

  platform::DisplayKind displayKind() const override { return platform::DisplayKind::Custom; }

  // Makes the coming drawing of the frame land in this pass's target.
  void capture();
  // A new target at the current window size (the old one is let go).
  void rebuild();
  void createTexture(int width, int height);
  // An extra uniform, uploaded on every draw; a name the program lacks is ignored.
  void setUniform(const std::string& name, UniformValue value);
  // The number stored for the uniform (the first of a list); -1 for a name not stored.
  double getUniform(const std::string& name) const;
  // Animates a stored uniform to `target` over `seconds` of game time (null easing: linear). One
  // tween per name, reused, so a new call replaces the running animation.
  void tweenUniform(const std::string& name, double target, double seconds = 1.0,
                    std::shared_ptr<utils::motion::EasingFunction> easing = nullptr);

  void drawGL(platform::render::gl::GlRenderer& renderer, const platform::render::DrawItem& item) override;

  // Holds the effect while the pass is installed, so an installed chain outlives its handles.
  void keepEffect(std::shared_ptr<BasicShader> effect) { installedBy_ = std::move(effect); }

  std::shared_ptr<platform::render::gl::GlRenderTarget> texture;
  std::unique_ptr<Shader> fullScreenShader;
  GLuint buffer = 0;
  std::weak_ptr<BasicShader> basicShader;
  double time = 0;
  double timeScale = 1.0;
  GLint vertexSlot = -1, texCoordSlot = -1;
  GLint imageUniform = -1, resolutionUniform = -1, resolutionUsUniform = -1, timeUniform = -1;
  std::map<std::string, Uniform> uniforms;
  std::map<std::string, std::shared_ptr<utils::motion::TweenFloat>> uniformTweens;

 private:
  // The program a pass draws with when its own failed: a plain copy of its picture.
  struct Copy {
    std::unique_ptr<Shader> shader;
    GLint vertex = -1, texCoord = -1, image = -1;
  };
  platform::render::gl::GlRenderer* gl_ = nullptr;
  std::unique_ptr<Copy> copy_;
  std::shared_ptr<BasicShader> installedBy_;
};

}  // namespace virelon::graphics
