#include "virelon/graphics/shaders/BasicShader.h"

#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"

namespace virelon::graphics {

void BasicShader::makePass(const std::string& text, bool literal, const std::string& name) {
  model = std::make_shared<PostProcess>(shared_from_this(), text, literal, name);
}

void BasicShader::enable() {
  if (models::SceneWorld::current && model) models::SceneWorld::current->addShader(model);
}

void BasicShader::disable() {
  if (models::SceneWorld::current) models::SceneWorld::current->clearShaders();
}

std::shared_ptr<BasicShader> BasicShader::combine(const std::shared_ptr<BasicShader>& other) {
  if (!other) return other;
  // Linking into a ring would make the chain endless: an effect already before this one (or
  // this one itself) is not linked again.
  for (const BasicShader* e = this; e; e = e->multipassParent.get()) {
    if (e == other.get()) return other;
  }
  // Keep the chain a simple line: whatever each side was linked to lets go first.
  if (auto oldTarget = multipassTarget.lock()) oldTarget->multipassParent = nullptr;
  if (other->multipassParent) other->multipassParent->multipassTarget.reset();
  multipassTarget = other;
  other->multipassParent = shared_from_this();
  return other;
}

void BasicShader::setProperty(const std::string& name, PostProcess::UniformValue value) {
  if (model) model->setUniform(name, std::move(value));
}

double BasicShader::getProperty(const std::string& name) const { return model ? model->getUniform(name) : -1; }

void BasicShader::tweenProperty(const std::string& name, double target, double seconds,
                                std::shared_ptr<utils::motion::EasingFunction> easing) {
  if (model) model->tweenUniform(name, target, seconds, std::move(easing));
}

void BasicShader::setTimeScale(double factor) {
  if (model) model->timeScale = factor;
}

std::vector<std::shared_ptr<PostProcess>> BasicShader::chainPasses() const {
  std::vector<std::shared_ptr<PostProcess>> passes;
  for (const BasicShader* e = this; e; e = e->multipassParent.get()) {
    if (e->model) passes.insert(passes.begin(), e->model);
  }
  return passes;
}

}  // namespace virelon::graphics
