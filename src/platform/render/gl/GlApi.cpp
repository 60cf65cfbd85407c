/*
 * Fills a table of GL function pointers through a loader given by the caller, and sets up textures
 * through that table. load has to succeed first, and the texture helpers need the context current,
 * because they call through the pointers without testing them.
 */
#include "platform/render/gl/GlApi.h"

#include <type_traits>

namespace platform::render::gl {

bool GlApi::load(Loader loader, std::string* missing) {
  bool ok = true;
  auto get = [&](auto& fn, const char* name, const char* fallback) {
    void* p = loader(name);
    if (!p && fallback) p = loader(fallback);
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(p);
    // Only the first failure writes the name; later ones find ok already false.
    if (!p && ok) {
      ok = false;
      if (missing) *missing = name;
    }
  };
#define VIRELON_GL_LOAD(name) get(name, "gl" #name, nullptr);
  VIRELON_GL_FUNCTIONS(VIRELON_GL_LOAD)
#undef VIRELON_GL_LOAD
  if (!ok) {
    // Framebuffer objects may exist only under their extension names on an old GL 2.1 driver.
    ok = true;
    // Starts the verdict afresh for a second attempt in which the framebuffer functions may use
    // their other names.
    if (missing) missing->clear();
    get(GenFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT");
    get(DeleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT");
    get(BindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT");
    get(FramebufferTexture2D, "glFramebufferTexture2D", "glFramebufferTexture2DEXT");
    get(CheckFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT");
#define VIRELON_GL_CHECK(name)          \
  if (!name && ok) {                    \
    ok = false;                         \
    if (missing) *missing = "gl" #name; \
  }
    // The retry covered framebuffer functions only, so the whole table is checked again; otherwise
    // another function missing from the first pass would go unnoticed.
    VIRELON_GL_FUNCTIONS(VIRELON_GL_CHECK)
#undef VIRELON_GL_CHECK
  }
  // A null result below leaves ok alone, so load can succeed without these functions.
  if (ok) {
    // Optional: fences exist from GL 3.2 and GLES 3 on, or as ARB_sync.
    FenceSync = reinterpret_cast<decltype(FenceSync)>(loader("glFenceSync"));
    ClientWaitSync = reinterpret_cast<decltype(ClientWaitSync)>(loader("glClientWaitSync"));
    DeleteSync = reinterpret_cast<decltype(DeleteSync)>(loader("glDeleteSync"));
    GetProgramBinary = reinterpret_cast<decltype(GetProgramBinary)>(loader("glGetProgramBinary"));
    ProgramBinary = reinterpret_cast<decltype(ProgramBinary)>(loader("glProgramBinary"));
    ReleaseShaderCompiler = reinterpret_cast<decltype(ReleaseShaderCompiler)>(loader("glReleaseShaderCompiler"));
  }
  return ok;
}

GLuint GlApi::newTexture(GLenum unit) const {
  GLuint id = 0;
  GenTextures(1, &id);
  ActiveTexture(unit);
  BindTexture(GL_TEXTURE_2D, id);
  // Texture parameters apply to the bound texture, so this has to follow the bind.
  sampleNearestClamped();
  return id;
}

void GlApi::sampleNearestClamped() const {
  // GL's default minifying filter expects mipmaps, without which a texture with a single level
  // would be incomplete.
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace platform::render::gl
