#pragma once
// The base of every post-processing effect: it owns its pass (`model`), links effects into a
// chain (a.combine(b).combine(c) makes a feed b and b feed c), installs the chain that ends in it
// (`enable`) and removes whatever chain is installed (`disable`), and forwards uniform access to
// its pass. Effects are made through their classes' create functions, which build the pass.
// A chain holds its earlier effects (each effect holds its parent), so the last effect of a
// chain keeps the whole chain alive.
#include <memory>
#include <string>
#include <vector>

#include "virelon/graphics/shaders/PostProcess.h"

namespace virelon::graphics {

class BasicShader : public std::enable_shared_from_this<BasicShader> {
 public:
  virtual ~BasicShader() = default;

  void enable();
  void disable();
  // Makes this effect feed `other`; returns `other`.
  std::shared_ptr<BasicShader> combine(const std::shared_ptr<BasicShader>& other);
  void setProperty(const std::string& name, PostProcess::UniformValue value);
  double getProperty(const std::string& name) const;
  void tweenProperty(const std::string& name, double target, double seconds = 1.0,
                     std::shared_ptr<utils::motion::EasingFunction> easing = nullptr);
  void setTimeScale(double factor);

  // The passes of the chain that ends in this effect, first effect first.
  std::vector<std::shared_ptr<PostProcess>> chainPasses() const;

  std::shared_ptr<BasicShader> multipassParent;
  std::weak_ptr<BasicShader> multipassTarget;
  std::shared_ptr<PostProcess> model;

 protected:
  BasicShader() = default;
  // Builds the pass from a fragment program (literal) or an asset path.
  void makePass(const std::string& text, bool literal, const std::string& name);

  template <class T, class... Args>
  static std::shared_ptr<T> make(Args&&... args) {
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...));
  }
};

}  // namespace virelon::graphics
