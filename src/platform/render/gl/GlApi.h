#pragma once

// The GL entry points the renderer (and custom nodes drawing with GL) use, loaded at run time
// through the context's own loader (SDL_GL_GetProcAddress or eglGetProcAddress), so nothing
// links against a GL library. The header's prototypes only give the pointer types.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace platform::render::gl {

#define VIRELON_GL_FUNCTIONS(X) \
  X(GetString)                  \
  X(GetIntegerv)                \
  X(GetError)                   \
  X(Enable)                     \
  X(Disable)                    \
  X(BlendFunc)                  \
  X(BlendEquation)              \
  X(ColorMask)                  \
  X(DepthMask)                  \
  X(StencilMask)                \
  X(Viewport)                   \
  X(Scissor)                    \
  X(ClearColor)                 \
  X(Clear)                      \
  X(PixelStorei)                \
  X(ReadPixels)                 \
  X(Finish)                     \
  X(Flush)                      \
  X(GenTextures)                \
  X(DeleteTextures)             \
  X(BindTexture)                \
  X(TexImage2D)                 \
  X(TexSubImage2D)              \
  X(TexParameteri)              \
  X(CopyTexSubImage2D)          \
  X(ActiveTexture)              \
  X(DrawArrays)                 \
  X(DrawElements)               \
  X(GenBuffers)                 \
  X(DeleteBuffers)              \
  X(BindBuffer)                 \
  X(BufferData)                 \
  X(BufferSubData)              \
  X(CreateShader)               \
  X(ShaderSource)               \
  X(CompileShader)              \
  X(GetShaderiv)                \
  X(GetShaderInfoLog)           \
  X(DeleteShader)               \
  X(CreateProgram)              \
  X(AttachShader)               \
  X(BindAttribLocation)         \
  X(LinkProgram)                \
  X(ValidateProgram)            \
  X(GetProgramiv)               \
  X(GetProgramInfoLog)          \
  X(DeleteProgram)              \
  X(UseProgram)                 \
  X(GetUniformLocation)         \
  X(GetAttribLocation)          \
  X(Uniform1i)                  \
  X(Uniform1f)                  \
  X(Uniform2f)                  \
  X(Uniform4f)                  \
  X(Uniform1fv)                 \
  X(Uniform4fv)                 \
  X(UniformMatrix4fv)           \
  X(EnableVertexAttribArray)    \
  X(DisableVertexAttribArray)   \
  X(VertexAttribPointer)        \
  X(GenFramebuffers)            \
  X(DeleteFramebuffers)         \
  X(BindFramebuffer)            \
  X(FramebufferTexture2D)       \
  X(CheckFramebufferStatus)

struct GlApi {
#define VIRELON_GL_MEMBER(name) decltype(&::gl##name) name = nullptr;
  VIRELON_GL_FUNCTIONS(VIRELON_GL_MEMBER)
#undef VIRELON_GL_MEMBER

  // Fences (GL 3.2 or ARB_sync): null where the context has none.
  decltype(&::glFenceSync) FenceSync = nullptr;
  decltype(&::glClientWaitSync) ClientWaitSync = nullptr;
  decltype(&::glDeleteSync) DeleteSync = nullptr;
  bool hasSync() const { return FenceSync && ClientWaitSync && DeleteSync; }

  // Program binaries (GL 4.1, ARB_get_program_binary, GLES 3) and letting the shader compiler go
  // (GL 4.1, GLES 2): null where the loader has none. A loader may hand out entry points the
  // driver lacks, so whether binaries load is asked of the context (DrawProgramCache).
  decltype(&::glGetProgramBinary) GetProgramBinary = nullptr;
  decltype(&::glProgramBinary) ProgramBinary = nullptr;
  decltype(&::glReleaseShaderCompiler) ReleaseShaderCompiler = nullptr;

  // A new texture bound to GL_TEXTURE_2D of `unit` (made the active unit), sampled nearest and
  // clamped at its edges, the only sampling the renderer uses.
  GLuint newTexture(GLenum unit) const;
  // Nearest sampling clamped at the edges for the texture bound to GL_TEXTURE_2D.
  void sampleNearestClamped() const;

  using Loader = void* (*)(const char* name);
  // Loads every entry point; framebuffer objects fall back to their EXT names. Returns false
  // and names the first missing function in `missing` when one cannot be found.
  bool load(Loader loader, std::string* missing = nullptr);
};

}  // namespace platform::render::gl
