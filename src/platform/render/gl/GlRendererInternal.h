#pragma once

// What the GL renderer's source files share: the state the renderer and its render targets
// hold together, its limits and the small helpers both halves of its drawing use. Only for
// the renderer's own files.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/display/BlendMode.h"
#include "platform/render/DrawList.h"
#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/GlTextures.h"

namespace platform::render::gl {

class GlRenderer;

// What the renderer and its render targets share; targets may outlive the renderer, and then
// leave GL alone.
struct GlShared {
  GlApi gl;
  std::unique_ptr<TextureCache> cache;
  DrawProgramCache programs;
  GlRenderer* renderer = nullptr;
  GLuint boundFramebuffer = 0;
};

namespace internal {

inline constexpr int kRampWidth = 256, kRampRows = 256;
inline constexpr int kLayerGranule = 64;
inline constexpr int kMaskAtlasSide = 2048;
// The coverage atlas's side when a shape first needs it. When full it doubles its width, then its
// height (256 x 256, 512 x 256, 512 x 512, ...): its storage is all resident under a software
// driver, so it is only as large as the masks in use need, and a mask as large as the window
// takes a 2048 x 1024 atlas rather than a 2048 x 2048 one.
inline constexpr int kFirstMaskSide = 256;
inline constexpr double kTexelEdgeBias = 1.0 / 1024;
inline constexpr uint64_t kLayerIdleFrames = 600;
// The vertex stream's first reserve: 512 quads of the widest vertex.
inline constexpr size_t kFirstVertexFloats = size_t(512) * 4 * kFloatsPerVertex;
// The quad indices' first size; a larger batch grows them (up to kMaxQuads) until the next scene.
inline constexpr int kFirstIndexQuads = 512;

// Items whose colour work is done on the CPU (mode 0) combine with any filter uniforms.
inline const FilterList kAnyFiltersList;
inline const FilterList* const kAnyFilters = &kAnyFiltersList;

inline BlendMode normalised(BlendMode m) { return m == BlendMode::Layer || m == BlendMode::Shader ? BlendMode::Normal : m; }

// Modes fixed-function blending reproduces exactly; the rest read the destination.
inline bool readsDestination(BlendMode m) {
  switch (m) {
    case BlendMode::Normal:
    case BlendMode::Add:
    case BlendMode::Screen:
    case BlendMode::Erase:
    case BlendMode::Alpha:
      return false;
    default:
      return true;
  }
}

inline uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDull;
}
inline uint64_t bitsOf(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// Within 1e-9 of a whole number. (Its fraction is taken with floor, which compiles inline where
// round is a library call: it is asked of every image quad.)
inline bool integral(double v) {
  const double f = v - std::floor(v);
  return f < 1e-9 || f > 1 - 1e-9;
}

inline std::array<float, 4> channels(uint32_t c) {
  return {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f,
          float(c >> 24) / 255.0f};
}

}  // namespace internal

}  // namespace platform::render::gl
