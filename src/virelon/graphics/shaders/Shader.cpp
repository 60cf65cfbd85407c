/*
 * Turns a list of GLSL sources into one linked program and answers lookups of its inputs. The
 * constructor compiles and attaches the sources in order and then links. The linked_ flag records
 * success and gates both lookups, so users of a failed program get -1 instead of a GL error.
 */
#include "virelon/graphics/shaders/Shader.h"

#include <algorithm>

#include "core/Numbers.h"
#include "core/Trace.h"

namespace virelon::graphics {

Shader::Shader(const platform::render::gl::GlApi& gl, const std::vector<ShaderSource>& sources,
               const std::string& name)
    : gl_(gl), name_(name) {
  program = gl_.CreateProgram();
  for (const ShaderSource& s : sources) {
    const GLuint stage = compile(s.src, s.fragment);
    // The object still exists after this return, so its destructor deletes the program together
    // with the stages already attached.
    if (stage == 0) return;  // not linked, not tested
    gl_.AttachShader(program, stage);
    gl_.DeleteShader(stage);  // the program keeps it alive
  }
  gl_.LinkProgram(program);
  GLint status = GL_FALSE;
  gl_.GetProgramiv(program, GL_LINK_STATUS, &status);
  if (status == GL_TRUE) {
    linked_ = true;
    return;
  }
  GLint length = 0;
  gl_.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  // At least one character, so the driver has a valid buffer even when it reports a length of 0.
  // The reported length counts the terminator, hence the cut at the first NUL below.
  std::string log(size_t(std::max(length, 1)), '\0');
  gl_.GetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  GLint validate = 0;
  gl_.GetProgramiv(program, GL_VALIDATE_STATUS, &validate);
  const GLenum error = gl_.GetError();
  core::trace("Post-processing program " + name_ + " does not link: " + log +
              "\nVALIDATE_STATUS: " + core::formatInt(validate) + "\nERROR: " + core::formatInt(int32_t(error)));
}

Shader::~Shader() {
  // The handle is 0 after abandon, which skips the call.
  if (program) gl_.DeleteProgram(program);
}

GLuint Shader::compile(const std::string& source, bool fragment) {
  const GLuint stage = gl_.CreateShader(fragment ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
  const GLchar* text = source.c_str();
  const GLint length = GLint(source.size());
  gl_.ShaderSource(stage, 1, &text, &length);
  gl_.CompileShader(stage);
  GLint status = GL_FALSE;
  gl_.GetShaderiv(stage, GL_COMPILE_STATUS, &status);
  if (status == GL_TRUE) return stage;
  GLint logLength = 0;
  gl_.GetShaderiv(stage, GL_INFO_LOG_LENGTH, &logLength);
  std::string log(size_t(std::max(logLength, 1)), '\0');
  gl_.GetShaderInfoLog(stage, GLsizei(log.size()), nullptr, log.data());
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  // The log has to be read before this, because it is deleted with the stage.
  gl_.DeleteShader(stage);
  core::trace("Post-processing program " + name_ + " does not compile (" + (fragment ? "fragment" : "vertex") +
              " stage): " + log + "\nFrom source:\n" + source);
  return 0;
}

void Shader::bind() const { gl_.UseProgram(program); }

// Asking GL for a location in an unlinked program is an error, so -1, GL's own answer for an
// unknown name, is returned without asking.
GLint Shader::uniform(const std::string& name) const {
  return linked_ ? gl_.GetUniformLocation(program, name.c_str()) : -1;
}

GLint Shader::attribute(const std::string& name) const {
  return linked_ ? gl_.GetAttribLocation(program, name.c_str()) : -1;
}

}  // namespace virelon::graphics
