/*
 * Redraws a recorded frame from its data alone and compares the result with the recorded picture.
 * The constructor builds the programs, textures and buffers and sets the state that stays fixed;
 * frame then clears and issues the draws, and differingPixels reads the outcome back. To skip
 * redundant calls, members remember the program, texture, blending and vertex format last set, so
 * the same context must be current throughout and other code must not change those settings in
 * between.
 */
#include "platform/render/gl/GlFrameReplay.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::render::gl {

GlFrameReplay::GlFrameReplay(const GlApi& gl, const GlFrameRecord& record) : gl_(gl), r_(record) {
  const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
  const bool es = version && std::strstr(version, "OpenGL ES");
  // State left on by earlier GL code could discard or alter pixels; a scissor would even restrict
  // the clear.
  for (const GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_DITHER, GL_SCISSOR_TEST}) gl.Disable(cap);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.BlendEquation(GL_FUNC_ADD);
  int quads = 0;
  for (const GlFrameRecord::Draw& d : r_.draws) {
    // The largest draw sets the size of the one index buffer that all draws share.
    quads = std::max(quads, d.quads);
    Program& p = programs_[size_t(d.program)];
    if (p.id) continue;
    std::string log;
    p.id = buildDrawProgram(gl, d.program, es, &log);
    if (!p.id) {
      // With the error set, frame returns without drawing.
      error_ = "a drawing program did not build: " + log;
      return;
    }
    p.view = gl.GetUniformLocation(p.id, "uView");
    p.paintMap = gl.GetUniformLocation(p.id, "uPaintMap");
    p.matrixCount = gl.GetUniformLocation(p.id, "uMatrixCount");
    p.matrix = gl.GetUniformLocation(p.id, "uMatrix");
    p.matrixOffset = gl.GetUniformLocation(p.id, "uMatrixOffset");
    p.output = gl.GetUniformLocation(p.id, "uOutput");
    // Uniform1i acts on the program in use, and the values stay with that program, so the sampler
    // units need setting only once.
    gl.UseProgram(p.id);
    gl.Uniform1i(gl.GetUniformLocation(p.id, "uPaint"), 0);
    gl.Uniform1i(gl.GetUniformLocation(p.id, "uMask"), 1);
  }
  gl.ActiveTexture(GL_TEXTURE0);
  for (const GlFrameRecord::Texture& t : r_.textures) {
    GLuint id = 0;
    gl.GenTextures(1, &id);
    gl.BindTexture(GL_TEXTURE_2D, id);
    gl.sampleNearestClamped();
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // This format and type read each 32-bit texel as 0xAARRGGBB, and the recorded rows are already
    // in GL's bottom-first order.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                  t.texels.data());
    // Keyed by the recorded texture name, which draws refer to; the flag notes that filtering
    // starts as nearest.
    textures_[t.id] = {id, false};
  }
  // The coverage atlas as an unmasked frame leaves it: its opaque corner.
  const uint8_t opaque[4] = {255, 255, 255, 255};
  gl.ActiveTexture(GL_TEXTURE1);
  gl.GenTextures(1, &mask_);
  gl.BindTexture(GL_TEXTURE_2D, mask_);
  gl.sampleNearestClamped();
  // Rows here are two bytes long. With an alignment of 4, GL would look for the second row at byte
  // 4, past the end of the array.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 2, 2, 0, GL_ALPHA, GL_UNSIGNED_BYTE, opaque);
  // The mask stays bound to unit 1 while frame changes textures on unit 0.
  gl.ActiveTexture(GL_TEXTURE0);
  std::vector<uint16_t> indices(size_t(quads) * 6);
  for (int q = 0; q < quads; ++q)
    for (int k = 0; k < 6; ++k) {
      static constexpr int kCorner[6] = {0, 1, 2, 0, 2, 3};
      // Quad 2 gets indices 8, 9, 10, 8, 10, 11. Sixteen bits reach vertex 65535, the last corner
      // of quad 16383, so a draw can address at most 16384 quads.
      indices[size_t(q) * 6 + size_t(k)] = uint16_t(q * 4 + kCorner[k]);
    }
  gl.GenBuffers(1, &ibo_);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
  gl.GenBuffers(1, &vbo_);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
}

// Needs the context current. GL ignores the name 0 when deleting buffers, so buffers that were
// never created do no harm.
GlFrameReplay::~GlFrameReplay() {
  for (const Program& p : programs_)
    if (p.id) gl_.DeleteProgram(p.id);
  for (const auto& [recorded, t] : textures_) gl_.DeleteTextures(1, &t.id);
  if (mask_) gl_.DeleteTextures(1, &mask_);
  const GLuint buffers[2] = {vbo_, ibo_};
  gl_.DeleteBuffers(2, buffers);
}

void GlFrameReplay::frame() {
  if (!error_.empty()) return;
  const GlApi& gl = gl_;
  gl.Viewport(0, 0, r_.width, r_.height);
  gl.ClearColor(r_.clearColor[0], r_.clearColor[1], r_.clearColor[2], r_.clearColor[3]);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  for (const GlFrameRecord::Draw& d : r_.draws) {
    const Program& p = programs_[size_t(d.program)];
    if (bound_ != p.id) gl.UseProgram(bound_ = p.id);
    gl.Uniform4f(p.view, d.view[0], d.view[1], d.view[2], d.view[3]);
    if (d.floatsPerVertex == kFloatsPerVertex) {
      gl.Uniform4f(p.paintMap, d.paintMap[0], d.paintMap[1], d.paintMap[2], d.paintMap[3]);
      if (d.matrixCount) {
        gl.UniformMatrix4fv(p.matrix, d.matrixCount, GL_FALSE, d.matrices.data());
        gl.Uniform4fv(p.matrixOffset, d.matrixCount, d.matrixOffsets.data());
      }
      gl.Uniform1i(p.matrixCount, d.matrixCount);
      gl.Uniform1i(p.output, d.output);
    }
    useFormat(d.floatsPerVertex);
    Texture& t = textures_[d.texture];
    if (boundTexture_ != t.id) gl.BindTexture(GL_TEXTURE_2D, boundTexture_ = t.id);
    // Filtering belongs to the texture object and not to the unit, so it is remembered per texture
    // and survives binding another one.
    if (t.linear != d.linear) {
      t.linear = d.linear;
      const GLint filter = d.linear ? GL_LINEAR : GL_NEAREST;
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    // Packs both factors into one number for a single comparison: GL_ONE with
    // GL_ONE_MINUS_SRC_ALPHA gives 0x100000303. Factors are never negative, so -2 can't clash with
    // a pair.
    const int64_t blend = d.blend ? int64_t(d.sourceFactor) << 32 | d.destinationFactor : -2;
    if (blend != blend_) {
      blend_ = blend;
      if (d.blend) {
        gl.Enable(GL_BLEND);
        gl.BlendFunc(d.sourceFactor, d.destinationFactor);
      } else {
        gl.Disable(GL_BLEND);
      }
    }
    // Replaces the contents of the same buffer object, so the attribute pointers set by useFormat
    // stay valid from draw to draw.
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(float)), d.vertices.data(), GL_STREAM_DRAW);
    gl.DrawElements(GL_TRIANGLES, d.quads * 6, GL_UNSIGNED_SHORT, nullptr);
  }
}

// Reads the framebuffer bound at the time of the call, so it belongs after frame and before a
// buffer swap.
size_t GlFrameReplay::differingPixels() const {
  std::vector<uint32_t> rows(size_t(r_.width) * size_t(r_.height));
  gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl_.ReadPixels(0, 0, r_.width, r_.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
  size_t differ = 0;
  for (int y = 0; y < r_.height; ++y)
    for (int x = 0; x < r_.width; ++x) {
      const size_t at = size_t(y) * size_t(r_.width) + size_t(x);
      // GL returns the bottom row first and the picture starts at the top, so rows are matched in
      // reverse: at height 3, picture row 0 meets read row 2. Pixels beyond a short picture count
      // as different.
      differ += at >= r_.picture.size() ||
                rows[size_t(r_.height - 1 - y) * size_t(r_.width) + size_t(x)] != r_.picture[at];
    }
  return differ;
}

// The vertex attributes of the renderer's vertex formats, by floats per vertex.
void GlFrameReplay::useFormat(int floats) {
  if (floats == format_) return;
  format_ = floats;
  const GlApi& gl = gl_;
  auto attribute = [&](GLuint i, GLint size, size_t offset) {
    gl.EnableVertexAttribArray(i);
    gl.VertexAttribPointer(i, size, GL_FLOAT, GL_FALSE, GLsizei(floats * int(sizeof(float))),
                           reinterpret_cast<const void*>(offset * sizeof(float)));
  };
  // An attribute left enabled from a wider format would keep its old stride and offset and could
  // read past the end of the new vertices.
  for (GLuint i = 0; i < kAttributeCount; ++i) gl.DisableVertexAttribArray(i);
  if (floats == kCompactImageFloatsPerVertex) {
    attribute(kPos, 2, 0), attribute(kTex, 2, 2), attribute(kMul, 1, 4);
  } else if (floats == kLowImageFloatsPerVertex) {
    attribute(kPos, 2, 0), attribute(kTex, 2, 2), attribute(kRect, 2, 4), attribute(kMul, 1, 6);
  } else if (floats == kImageFloatsPerVertex) {
    attribute(kPos, 2, 0), attribute(kTex, 2, 2), attribute(kRect, 4, 4), attribute(kMul, 1, 8);
  } else {
    // Attributes are packed in index order, at float offsets 0, 2, 4, 6, 10, 14 and 18, for 20
    // floats in all.
    static const GLint sizes[kAttributeCount] = {2, 2, 2, 4, 4, 4, 2};
    size_t offset = 0;
    for (GLuint i = 0; i < kAttributeCount; ++i) {
      attribute(i, sizes[i], offset);
      offset += size_t(sizes[i]);
    }
  }
}

}  // namespace platform::render::gl
