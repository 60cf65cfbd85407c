#pragma once
// One compiled and linked GPU program built from a list of vertex and fragment sources. A stage
// that fails to compile stops the build (the program stays unlinked); a failed compile or link
// is traced once, naming the program, with the driver's log.
#include <string>
#include <vector>

#include "platform/render/gl/GlApi.h"

namespace virelon::graphics {

struct ShaderSource {
  std::string src;
  bool fragment = false;
};

class Shader {
 public:
  // `name` only labels the trace of a failure. Needs a current GL context.
  Shader(const platform::render::gl::GlApi& gl, const std::vector<ShaderSource>& sources, const std::string& name);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // A compiled stage, or 0 (traced) when it does not compile.
  GLuint compile(const std::string& source, bool fragment);
  void bind() const;
  GLint uniform(const std::string& name) const;
  GLint attribute(const std::string& name) const;
  // True once the program compiled and linked.
  bool usable() const { return linked_; }
  // Forgets the program without deleting it (its context is gone).
  void abandon() { program = 0; }

  GLuint program = 0;

 private:
  const platform::render::gl::GlApi& gl_;
  std::string name_;
  bool linked_ = false;
};

}  // namespace virelon::graphics
