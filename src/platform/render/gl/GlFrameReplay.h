#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>

#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlFrameRecord.h"
#include "platform/render/gl/GlShaders.h"

namespace platform::render::gl {

// A recorded frame drawn again from its record alone, into whatever framebuffer is bound: the
// renderer's own drawing programs, the record's textures as read back, its vertices as they were
// sent. Set-up (the programs, the textures, the quad indices) is done once, on construction;
// each frame() makes what the renderer made for that frame: the clear, then per draw call the
// state it changed, its uniforms, its vertices sent and the call. It leaves GL state of its own
// behind, and keeps track of it between its frames: nothing else draws between them, and a
// renderer sharing the context puts its own state back (restoreState) before drawing again. The
// record must outlive the replay, which must be destroyed on the context it was made on.
class GlFrameReplay {
 public:
  GlFrameReplay(const GlApi& gl, const GlFrameRecord& record);
  ~GlFrameReplay();
  GlFrameReplay(const GlFrameReplay&) = delete;
  GlFrameReplay& operator=(const GlFrameReplay&) = delete;

  // Empty when the replay is ready to draw; otherwise why not (a program that did not build).
  const std::string& error() const { return error_; }
  void frame();
  // The pixels of the bound framebuffer's record-sized corner that differ from the record's
  // picture.
  size_t differingPixels() const;

 private:
  struct Program {
    GLuint id = 0;
    GLint view = -1, paintMap = -1, matrixCount = -1, matrix = -1, matrixOffset = -1, output = -1;
  };
  struct Texture {
    GLuint id = 0;
    bool linear = false;
  };
  void useFormat(int floatsPerVertex);

  const GlApi& gl_;
  const GlFrameRecord& r_;
  std::string error_;
  std::array<Program, kDrawProgramKinds> programs_{};
  std::map<GLuint, Texture> textures_;  // by the record's texture ids
  GLuint mask_ = 0, vbo_ = 0, ibo_ = 0, bound_ = 0, boundTexture_ = 0;
  int format_ = 0;
  int64_t blend_ = -1;
};

}  // namespace platform::render::gl
