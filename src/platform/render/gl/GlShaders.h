#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/gl/GlApi.h"

namespace platform::render::gl {

// Vertex attribute locations of the renderer's programs (bound before linking).
enum Attribute : GLuint {
  kPos = 0,   // device pixels
  kTex = 1,   // paint space: texels of the paint texture, or gradient space
  kMask = 2,  // coverage atlas, normalised
  kRect = 3,  // texel rectangle sampling stays in (x0, y0, x1, y1); gradients: (ramp row, spread)
  kMul = 4,   // colour multipliers
  kAdd = 5,   // colour offsets, 0..1
  kMode = 6,  // x: paint kind, y: colour work (0 multiply premultiplied colour, 1 full transform)
  kAttributeCount = 7,
};
inline constexpr int kFloatsPerVertex = 20;
// The image programs' vertex: position (kPos), texture coordinate of the paint texture,
// normalised (kTex), the rectangle sampling is clamped to, normalised (kRect) and the alpha
// multiplier (kMul, one value: the image programs' colour work is alpha only).
inline constexpr int kImageFloatsPerVertex = 9;
// The same with the rectangle's low corner only (x0, y0), for quads clamped only below their
// first texel centres, drawn by the image program that clamps only there.
inline constexpr int kLowImageFloatsPerVertex = 7;
// The same without the rectangle (position, texture coordinate, alpha multiplier), for quads
// that need no clamp, drawn by the image program that has none.
inline constexpr int kCompactImageFloatsPerVertex = 5;

// Paint kinds (vertex attribute kMode.x).
enum PaintKind {
  kSolid = 0,
  kNearest = 1,
  kBilinear = 2,
  kNearestRepeat = 3,
  kBilinearRepeat = 4,
  kLinearGradient = 5,
  kRadialGradient = 6
};

// Most colour-matrix filters applied to one item.
inline constexpr int kMaxColorMatrices = 4;

// The renderer's drawing programs. Image draws images whose colour work is an alpha multiplier,
// one texture read per pixel with the texture's own filtering (nearest, or linear for
// smoothing), clamped to the source rectangle; it has its own vertex format. With the same
// vertex format, ImageClampedBelow clamps only below the first texel centres (for unsmoothed
// quads, whose pixel centres can leave the source only there) and ImageAligned not at all (for
// quads whose pixel centres fall on texel centres inside the source). The others share one source in three builds: Simple draws
// solid paint and unsmoothed images whose colour work is a multiplier, through coverage; Full
// draws every paint kind and colour transform; ReadsDestination is Full that also reads the
// destination from a copy and blends in the shader (the blend modes fixed-function blending
// cannot express). Every vertex Simple draws, Full draws the same.
enum class DrawProgram { Simple, Full, ReadsDestination, Image, ImageClampedBelow, ImageAligned };
inline constexpr int kDrawProgramKinds = 6;

// `es` selects GLSL ES 1.00 instead of GLSL 1.10. Returns 0 and the compiler's log on failure.
GLuint buildDrawProgram(const GlApi& gl, DrawProgram kind, bool es, std::string* log);

// The renderer's drawing programs, each kind's first build compiled from its sources and later
// ones loaded from the binary the driver gave for that build (glProgramBinary), where the context
// loads binaries. The driver's GLSL compiler then serves only first builds, and is let go after
// them: under Mesa it keeps some 6 MiB of the heap (its built-in function library) from the first
// compile on, and builds it again (about 10 ms) for the next one. Where binaries do not load,
// every build compiles and the compiler stays.
class DrawProgramCache {
 public:
  // Where binaries load, compiles every kind that has none yet for its binary alone (the
  // programs are deleted): later builds then never need the compiler, which the next release
  // lets go for the rest of the run. The six compiles take about 40 ms where the driver's shader
  // cache is empty and 4 ms where it holds them; a kind first drawn with later then loads in
  // 0.3 ms instead of compiling (up to 25 ms) and building the compiler's library again.
  void prepare(const GlApi& gl, bool es);
  GLuint build(const GlApi& gl, DrawProgram kind, bool es, std::string* log);
  // Lets the compiler go when sources were compiled since the last call and every kind compiled
  // so far gave its binary; true when it was let go.
  bool releaseCompiler(const GlApi& gl);

  int sourceBuilds() const { return sourceBuilds_; }
  int binaryBuilds() const { return binaryBuilds_; }
  int compilerReleases() const { return compilerReleases_; }

 private:
  struct Binary {
    GLenum format = 0;
    std::vector<uint8_t> bytes;
  };
  // Asks the context once whether it loads binaries.
  bool loadsBinaries(const GlApi& gl);
  void keepBinary(const GlApi& gl, GLuint program, Binary& binary);

  std::array<Binary, kDrawProgramKinds> binaries_;
  int loads_ = -1;  // whether binaries load: -1 not asked yet
  bool compiled_ = false;
  bool keepCompiler_ = false;  // a compiled program gave no binary: its kind compiles again
  int sourceBuilds_ = 0, binaryBuilds_ = 0, compilerReleases_ = 0;
};

// Compiles and links a program from vertex and fragment sources as given. Returns 0 and the
// info logs on failure.
GLuint linkProgram(const GlApi& gl, const std::string& vertex, const std::string& fragment, std::string* log);

}  // namespace platform::render::gl
