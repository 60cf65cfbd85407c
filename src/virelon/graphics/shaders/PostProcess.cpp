/*
 * Builds and draws a full-screen shader pass that can be chained. Construction reads the sources,
 * makes the render target, uploads the quad, links the program and looks up its inputs once, so
 * that drawing only uses stored locations. In a frame, capture sends the drawing into the pass's
 * texture; drawGL then moves the renderer on to the next pass's texture, or the screen, and
 * samples its own. Extra uniforms live in one map, written by setUniform and by the tweens and
 * uploaded by drawGL.
 */
#include "virelon/graphics/shaders/PostProcess.h"

#include <pugixml.hpp>

#include "core/Numbers.h"
#include "core/ScriptError.h"
#include "core/Trace.h"
#include "platform/display/Stage.h"
#include "platform/headless/AssetLibrary.h"
#include "virelon/utils/EngineState.h"
#include "virelon/graphics/shaders/BasicShader.h"
#include "virelon/models/Media.h"

namespace virelon::graphics {
namespace {

using platform::render::gl::GlApi;

const char* kCopyProgram =
    "#ifdef GL_ES\nprecision mediump float;\n#endif\n"
    "varying vec2 vTexCoord;\nuniform sampler2D uImage0;\n"
    "void main() { gl_FragColor = texture2D(uImage0, vTexCoord); }\n";

// The extension has 6 characters, so the minimum of 7 asks for at least one more before it:
// "a.glslx" passes, ".glslx" alone does not. The size test also keeps the subtraction from
// wrapping on short paths. The comparison is case-sensitive.
bool endsWithGlslx(const std::string& path) {
  static const std::string ext = ".glslx";
  return path.size() >= 7 && path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
}

// The program text of one element of a ".glslx" file: its text, or its one CDATA section with
// only blanks around it. Anything else is an error naming the element.
std::string elementProgram(const pugi::xml_node& element, const char* name) {
  // Plain text and CDATA are gathered apart, so blanks around a CDATA section can be told from
  // real text and dropped.
  std::string text, cdata;
  int sections = 0;
  for (const pugi::xml_node& child : element.children()) {
    if (child.type() == pugi::node_cdata) {
      cdata += child.value();
      ++sections;
    } else if (child.type() == pugi::node_pcdata) {
      text += child.value();
    } else {
      // A nested element ends here. XML comments do not, because the parse flags used in
      // sourcesFor leave them out of the tree.
      throw core::ScriptError(std::string("The element \"") + name + "\" of a shader file may hold only its program");
    }
  }
  // Without CDATA the text is returned untrimmed, and an element with no children gives an empty
  // program.
  if (sections == 0) return text;
  if (text.find_first_not_of(" \t\r\n") != std::string::npos || sections > 1)
    throw core::ScriptError(std::string("The element \"") + name + "\" of a shader file may hold only its program");
  return cdata;
}

// Returns the vertex source first and the fragment source second. Literal text and plain files get
// the built-in vertex program; only a ".glslx" file can bring its own.
std::vector<ShaderSource> sourcesFor(const std::string& text, bool literal, std::string& name) {
  if (literal) return {{PostProcess::vertexProgram(), false}, {text, true}};
  std::optional<std::string> file;
  if (models::Media::assets) file = models::Media::assets->getText(text);
  if (!file) {
    core::trace("Post-processing program not found: " + text);
    // A missing asset is traced and goes on as empty text. For a ".glslx" path the XML check below
    // then throws, while a plain path passes an empty fragment source on to the Shader.
    file = std::string();
  }
  if (!endsWithGlslx(text)) return {{PostProcess::vertexProgram(), false}, {*file, true}};
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_string(file->c_str(), pugi::parse_default | pugi::parse_cdata);
  if (!parsed) throw core::ScriptError("Shader file " + name + " is not XML: " + parsed.description());
  const pugi::xml_node root = doc.document_element();
  const pugi::xml_node fragment = root.child("fragment");
  if (!fragment) throw core::ScriptError("Shader file " + name + " has no element \"fragment\"");
  const pugi::xml_node vertex = root.child("vertex");
  std::vector<ShaderSource> sources;
  // The strings are copied out of the document, so the sources stay valid after doc is destroyed
  // on return.
  sources.push_back({vertex ? elementProgram(vertex, "vertex") : PostProcess::vertexProgram(), false});
  sources.push_back({elementProgram(fragment, "fragment"), true});
  return sources;
}

// Writes to the program currently in use, so the owner of the location must be bound first. A list
// goes up as a float array with its own length as the count; an empty list uploads nothing, which
// leaves the uniform's earlier value in place.
void uploadValue(const GlApi& gl, GLint id, const PostProcess::UniformValue& value) {
  if (const auto* list = std::get_if<std::vector<double>>(&value)) {
    std::vector<float> floats(list->begin(), list->end());
    if (!floats.empty()) gl.Uniform1fv(id, GLsizei(floats.size()), floats.data());
  } else {
    gl.Uniform1f(id, float(std::get<double>(value)));
  }
}

}  // namespace

// Clip space -1..1 maps to texture 0..1, so (-1, -1) samples (0, 0) and (1, 1) samples (1, 1).
// drawGL depends on this layout of four floats, 16 bytes, per vertex and on the count of 6.
std::vector<float> PostProcess::vertices() {
  return {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};
}

const std::string& PostProcess::vertexProgram() {
  static const std::string program =
      "#ifdef GL_ES\nprecision mediump float;\n#endif\n"
      "attribute vec4 aVertex;\nattribute vec2 aTexCoord;\nvarying vec2 vTexCoord;\n"
      "void main() {\n  vTexCoord = aTexCoord;\n  gl_Position = vec4(aVertex.x, aVertex.y, 0.0, 1.0);\n}\n";
  return program;
}

PostProcess::PostProcess(const std::shared_ptr<BasicShader>& effect, const std::string& text, bool literal,
                         const std::string& name)
    : basicShader(effect), gl_(renderer) {
  std::string label = literal ? name : text;
  // The sources are read first: a broken shader file makes no pass and no GPU objects.
  const std::vector<ShaderSource> sources = sourcesFor(text, literal, label);
  // Without a renderer the constructor ends here, after parsing, so a malformed shader file still
  // throws in a headless run.
  if (!gl_) return;
  rebuild();
  // An incomplete target is only traced; the rest of the pass is built all the same.
  if (texture) {
    const GLenum status = texture->status();
    if (status == GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT) {
      core::trace("FRAMEBUFFER_INCOMPLETE_ATTACHMENT");
    } else if (status == GL_FRAMEBUFFER_UNSUPPORTED) {
      core::trace("GL_FRAMEBUFFER_UNSUPPORTED");
    } else if (status != GL_FRAMEBUFFER_COMPLETE) {
      core::trace("Check frame buffer: " + core::formatInt(int32_t(status)));
    }
  }
  const GlApi& gl = gl_->gl();
  const std::vector<float> quad = vertices();
  gl.GenBuffers(1, &buffer);
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(quad.size() * sizeof(float)), quad.data(), GL_STATIC_DRAW);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  fullScreenShader = std::make_unique<Shader>(gl, sources, label);
  // A location is -1 when the program lacks the name or did not link. drawGL tests for that before
  // using these.
  imageUniform = fullScreenShader->uniform("uImage0");
  timeUniform = fullScreenShader->uniform("uTime");
  resolutionUniform = fullScreenShader->uniform("uResolution");
  resolutionUsUniform = fullScreenShader->uniform("uResolutionUs");
  vertexSlot = fullScreenShader->attribute("aVertex");
  texCoordSlot = fullScreenShader->attribute("aTexCoord");
  // drawGL dereferences copy_ whenever the pass's own program is unusable, so the fallback has to
  // be made here in exactly that case. It shares the built-in vertex program and therefore the
  // same quad.
  if (!fullScreenShader->usable()) {
    copy_ = std::make_unique<Copy>();
    copy_->shader = std::make_unique<Shader>(
        gl, std::vector<ShaderSource>{{vertexProgram(), false}, {kCopyProgram, true}}, "copy");
    copy_->vertex = copy_->shader->attribute("aVertex");
    copy_->texCoord = copy_->shader->attribute("aTexCoord");
    copy_->image = copy_->shader->uniform("uImage0");
  }
  gl_->restoreState();
}

PostProcess::~PostProcess() {
  // GPU objects go with the renderer's context; a renderer already gone took them along.
  if (!gl_) return;
  // The stored pointer is only compared here, and used only when it is still the current renderer.
  // The programs are deleted afterwards by the destructors of their owners.
  if (gl_ == renderer) {
    if (buffer) gl_->gl().DeleteBuffers(1, &buffer);
    return;
  }
  // Abandoning zeroes the program handle, so the Shader destructor makes no GL call through the
  // old renderer.
  if (fullScreenShader) fullScreenShader->abandon();
  if (copy_ && copy_->shader) copy_->shader->abandon();
}

void PostProcess::capture() {
  if (gl_ && texture) gl_->setRenderTarget(texture.get());
}

// Replaces only the target; the program, quad and stored uniforms carry over, as none of them
// depends on the window size.
void PostProcess::rebuild() {
  if (!gl_) return;
  createTexture(core::toInt32(EngineState::windowWidth), core::toInt32(EngineState::windowHeight));
}

void PostProcess::createTexture(int width, int height) {
  if (!gl_) return;
  texture = gl_->createTarget(width, height);
}

// A stored name keeps its location and only changes its value. A new name is looked up first, and
// since a program that did not link reports -1 for every name, nothing is stored for it.
void PostProcess::setUniform(const std::string& name, UniformValue value) {
  if (auto it = uniforms.find(name); it != uniforms.end()) {
    it->second.value = std::move(value);
    return;
  }
  const GLint id = fullScreenShader ? fullScreenShader->uniform(name) : UNIFORM_NOT_FOUND;
  if (id == UNIFORM_NOT_FOUND) return;
  uniforms[name] = Uniform{id, std::move(value)};
}

// An empty list also gives -1, so a result of -1 does not prove that the name is missing.
double PostProcess::getUniform(const std::string& name) const {
  auto it = uniforms.find(name);
  if (it == uniforms.end()) return -1;
  if (const auto* list = std::get_if<std::vector<double>>(&it->second.value)) return list->empty() ? -1 : list->front();
  return std::get<double>(it->second.value);
}

// Starts from the value getUniform reports, so a list starts from its first number, and the first
// update replaces the whole list with a single number. Seconds become milliseconds: 0.5 gives 500.
void PostProcess::tweenUniform(const std::string& name, double target, double seconds,
                               std::shared_ptr<utils::motion::EasingFunction> easing) {
  if (!uniforms.count(name)) return;
  std::shared_ptr<utils::motion::TweenFloat>& tween = uniformTweens[name];
  if (!tween) {
    tween = std::make_shared<utils::motion::TweenFloat>();
    // The callback holds a raw pointer because a shared one would make the tween own itself and
    // never be freed. It finds the uniform by name on each update and does nothing if the entry
    // has gone.
    utils::motion::TweenFloat* t = tween.get();
    tween->doOnUpdate([this, name, t] {
      if (auto it = uniforms.find(name); it != uniforms.end()) it->second.value = t->value;
    });
  }
  tween->tween(getUniform(name), target, easing ? easing : utils::motion::Easing::linear(),
               core::toInt32(seconds * 1000));
}

void PostProcess::drawGL(platform::render::gl::GlRenderer& r, const platform::render::DrawItem& /*item*/) {
  if (&r != gl_ || !texture || !fullScreenShader) return;
  // A pass draws only where its picture is the one being drawn: the first one after capturing
  // the frame, each later one after the pass before it. Anywhere else (a photograph of the
  // display drawn into an image, a frame that was not captured) it draws nothing.
  if (r.renderTarget() != texture.get()) return;
  std::shared_ptr<BasicShader> effect = basicShader.lock();
  std::shared_ptr<BasicShader> next = effect ? effect->multipassTarget.lock() : nullptr;
  // The target has to change before the quad is drawn, since sampling a texture while rendering
  // into it is undefined in GL. An expired effect, no next pass or a next pass without a model all
  // lead to the screen.
  r.setRenderTarget(next && next->model ? next->model->texture.get() : nullptr);
  r.clear(0, 0, 0, 1);
  // Time advances only in draws that got past the checks above. A timeScale of 2 doubles the speed
  // and 0 freezes the effect.
  time += EngineState::elapsedTime * timeScale;

  const GlApi& gl = r.gl();
  const bool own = fullScreenShader->usable();
  const Shader& program = own ? *fullScreenShader : *copy_->shader;
  const GLint vertex = own ? vertexSlot : copy_->vertex, texCoord = own ? texCoordSlot : copy_->texCoord;
  gl.Enable(GL_BLEND);
  // Premultiplied blending over the opaque black just cleared: the colour arrives unchanged and
  // alpha ends at 1, as 0.25 + 1 * (1 - 0.25) shows.
  gl.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program.bind();
  if (vertex >= 0) gl.EnableVertexAttribArray(GLuint(vertex));
  if (texCoord >= 0) gl.EnableVertexAttribArray(GLuint(texCoord));
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, texture->texture());
  // Desktop GL only: GL ES 2 does not accept GL_TEXTURE_2D as a capability to enable.
  if (!r.isGles()) gl.Enable(GL_TEXTURE_2D);
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  // The stride of 16 bytes spans x, y, u, v; the texture coordinates start at byte 8, after two
  // floats.
  if (vertex >= 0) gl.VertexAttribPointer(GLuint(vertex), 2, GL_FLOAT, GL_FALSE, 16, nullptr);
  if (texCoord >= 0)
    gl.VertexAttribPointer(GLuint(texCoord), 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
  if (own) {
    const double w = EngineState::stage ? EngineState::stage->stageWidth() : 0;
    const double h = EngineState::stage ? EngineState::stage->stageHeight() : 0;
    if (imageUniform >= 0) gl.Uniform1i(imageUniform, 0);
    if (timeUniform >= 0) gl.Uniform1f(timeUniform, float(time));
    if (resolutionUniform >= 0) gl.Uniform2f(resolutionUniform, float(core::toInt32(w)), float(core::toInt32(h)));
    // The stage size with both scales divided out: a width of 1280 with screenScaleX 2 and SCALE 1
    // gives 640.
    if (resolutionUsUniform >= 0) {
      gl.Uniform2f(resolutionUsUniform, float(core::toInt32(w / (EngineState::screenScaleX * EngineState::SCALE))),
                   float(core::toInt32(h / (EngineState::screenScaleY * EngineState::SCALE))));
    }
    // These go last, so a value stored under a built-in name such as "uTime" overrides the one set
    // above.
    for (const auto& [name, u] : uniforms) uploadValue(gl, u.id, u.value);
  } else if (copy_->image >= 0) {
    gl.Uniform1i(copy_->image, 0);
  }
  gl.DrawArrays(GL_TRIANGLES, 0, 6);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  if (!r.isGles()) gl.Disable(GL_TEXTURE_2D);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  if (vertex >= 0) gl.DisableVertexAttribArray(GLuint(vertex));
  if (texCoord >= 0) gl.DisableVertexAttribArray(GLuint(texCoord));
  // The renderer puts its own program, buffers and blending back after this node.
}

}  // namespace virelon::graphics
