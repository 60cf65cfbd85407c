/*
 * Holds the GLSL sources of the renderer's draw programs and turns them into linked GL programs,
 * either by compiling them or by reloading a binary the driver handed out earlier. One source
 * serves several programs: a version head and #define lines go in front of it and the preprocessor
 * picks the variant. DrawProgramCache::build tries the stored binary first, falls back to
 * buildDrawProgram, then stores the new program's binary. Failure comes back as program 0, with
 * the reason appended to the log. Once source-built kinds have their binaries stored,
 * releaseCompiler can let the driver drop its compiler.
 */
#include "platform/render/gl/GlShaders.h"

#include <vector>

namespace platform::render::gl {

namespace {

// Hands the per-vertex values on untouched and maps positions to clip space, uView.xy scaling and
// uView.zw shifting. With uView (0.02, -0.02, -1, 1) the point (50, 25) lands on (0, 0.5). There
// is no #version line here because buildDrawProgram puts one in front.
constexpr const char* kVertex = R"(
attribute vec2 aPos;
attribute vec2 aTex;
attribute vec2 aMask;
attribute vec4 aRect;
attribute vec4 aMul;
attribute vec4 aAdd;
attribute vec2 aMode;
uniform vec4 uView;
varying vec2 vTex;
varying vec2 vMask;
varying vec4 vRect;
varying vec4 vMul;
varying vec4 vAdd;
varying vec2 vMode;
void main() {
  vTex = aTex;
  vMask = aMask;
  vRect = aRect;
  vMul = aMul;
  vAdd = aAdd;
  vMode = aMode;
  gl_Position = vec4(aPos * uView.xy + uView.zw, 0.0, 1.0);
}
)";

// Sampling, colour work and blending follow the software renderer step by step, rounding to
// 8-bit values where it does, so the two pictures agree to a unit or two per channel.
constexpr const char* kFragment = R"(
uniform sampler2D uPaint;
uniform sampler2D uMask;
uniform vec4 uPaintMap;
uniform int uMatrixCount;
uniform mat4 uMatrix[4];
uniform vec4 uMatrixOffset[4];
uniform int uOutput;
#ifdef READS_DESTINATION
uniform sampler2D uDst;
uniform vec4 uDstMap;
uniform int uBlend;
#endif
varying vec2 vTex;
varying vec2 vMask;
varying vec4 vRect;
varying vec4 vMul;
varying vec4 vAdd;
varying vec2 vMode;

vec4 q(vec4 c) { return floor(c * 255.0 + 0.5) / 255.0; }

vec4 texel(vec2 t) { return texture2D(uPaint, (t + 0.5) * uPaintMap.xy + uPaintMap.zw); }

vec2 limit(vec2 t, bool repeat) {
  if (repeat) return vRect.xy + mod(t - vRect.xy, vRect.zw - vRect.xy);
  return clamp(t, vRect.xy, vRect.zw - 1.0);
}

#ifdef FULL
vec4 paint() {
  float kind = floor(vMode.x + 0.5);
  if (kind < 0.5) return vec4(1.0);
  if (kind < 4.5) {
    bool repeat = kind > 2.5;
    if (kind == 1.0 || kind == 3.0) return texel(limit(floor(vTex), repeat));
    vec2 p = vTex - 0.5;
    vec2 i = floor(p);
    vec2 f = floor((p - i) * 256.0) / 256.0;
    vec4 a = texel(limit(i, repeat));
    vec4 b = texel(limit(i + vec2(1.0, 0.0), repeat));
    vec4 c = texel(limit(i + vec2(0.0, 1.0), repeat));
    vec4 d = texel(limit(i + vec2(1.0, 1.0), repeat));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
  }
  float t = kind < 5.5 ? (vTex.x + 819.2) / 1638.4 : length(vTex) / 819.2;
  float spread = floor(vRect.y + 0.5);
  if (spread > 1.5) {
    t -= floor(t);
  } else if (spread > 0.5) {
    t = mod(abs(t), 2.0);
    if (t > 1.0) t = 2.0 - t;
  }
  float index = t <= 0.0 ? 0.0 : (t >= 1.0 ? 255.0 : floor(t * 255.0 + 0.5));
  return texel(vec2(index, vRect.x));
}

vec4 colourWork(vec4 p) {
  if (vMode.y < 0.5) return p * vMul;
  vec4 c = p.a > 0.0 ? q(vec4(min(p.rgb / p.a, vec3(1.0)), p.a)) : vec4(0.0);
  for (int i = 0; i < 4; ++i) {
    if (i >= uMatrixCount) break;
    c = q(clamp(uMatrix[i] * c + uMatrixOffset[i], 0.0, 1.0));
  }
  c = q(clamp(c * vMul + vAdd, 0.0, 1.0));
  return q(vec4(c.rgb * c.a, c.a));
}
#else
// Solid paint and unsmoothed images with their colour work done by a multiplier: most of what
// a game draws.
vec4 paint() {
  if (vMode.x < 0.5) return vec4(1.0);
  return texel(clamp(floor(vTex), vRect.xy, vRect.zw - 1.0));
}

vec4 colourWork(vec4 p) { return p * vMul; }
#endif

#ifdef READS_DESTINATION
float straight(float c, float a) { return a <= 0.0 ? 0.0 : min(1.0, floor(c * 255.0 / a + 0.5) / 255.0); }

float hard(float sc, float dc, float sa, float da) {
  float cs = straight(sc, sa), cd = straight(dc, da);
  float b = cs <= 127.0 / 255.0 ? 2.0 * cs * cd : 1.0 - 2.0 * (1.0 - cs) * (1.0 - cd);
  return sa * da * b;
}

float mixOf(float sc, float dc, float sa, float da) {
  if (uBlend == 14) return max(0.0, dc * sa - sc * da);
  if (uBlend == 9) return sc * dc;
  if (uBlend == 8) return max(sc * da, dc * sa);
  if (uBlend == 2) return min(sc * da, dc * sa);
  if (uBlend == 3) return abs(sc * da - dc * sa);
  if (uBlend == 5) return hard(sc, dc, sa, da);
  if (uBlend == 11) return hard(dc, sc, da, sa);
  return sa * (da - dc);
}

vec4 blended(vec4 s, vec4 d) {
  if (s.a <= 0.0) return d;
  if (d.a <= 0.0) return s;
  vec3 o;
  o.r = s.r * (1.0 - d.a) + d.r * (1.0 - s.a) + mixOf(s.r, d.r, s.a, d.a);
  o.g = s.g * (1.0 - d.a) + d.g * (1.0 - s.a) + mixOf(s.g, d.g, s.a, d.a);
  o.b = s.b * (1.0 - d.a) + d.b * (1.0 - s.a) + mixOf(s.b, d.b, s.a, d.a);
  float a = q(vec4(s.a + d.a - s.a * d.a)).a;
  return vec4(min(q(vec4(clamp(o, 0.0, 1.0), 1.0)).rgb, vec3(a)), a);
}
#endif

void main() {
  float coverage = texture2D(uMask, vMask).a;
  vec4 s = colourWork(paint());
  if (uOutput == 1) {
    gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0 - (1.0 - s.a) * coverage);
    return;
  }
  s *= coverage;
#ifdef READS_DESTINATION
  vec4 d = texture2D(uDst, (gl_FragCoord.xy - uDstMap.xy) * uDstMap.zw);
  gl_FragColor = blended(q(s), d);
#else
  gl_FragColor = s;
#endif
}
)";

// Most of what a game draws: one texture read, the texture's filtering doing any smoothing,
// the colour the premultiplied texel times the alpha multiplier. CLAMP says how sampling is kept
// inside the source rectangle: 2 on all sides, 1 only below its first texel centres (where
// nothing else can leave it), 0 not at all (every pixel centre on a texel centre of the source).
// Each step down spares the rasteriser two interpolated values a pixel.
constexpr const char* kImageVertex = R"(
attribute vec2 aPos;
attribute vec2 aTex;
attribute vec4 aRect;
attribute float aMul;
uniform vec4 uView;
varying vec2 vTex;
#if CLAMP == 2
varying vec4 vRect;
#elif CLAMP == 1
varying vec2 vLow;
#endif
varying float vMul;
void main() {
  vTex = aTex;
#if CLAMP == 2
  vRect = aRect;
#elif CLAMP == 1
  vLow = aRect.xy;
#endif
  vMul = aMul;
  gl_Position = vec4(aPos * uView.xy + uView.zw, 0.0, 1.0);
}
)";

// The varyings under each CLAMP value must match those in kImageVertex: one read here but not
// declared there fails to link. With CLAMP 1 and vLow (0.25, 0.25), a vTex of (0.1, 0.7) samples
// at (0.25, 0.7).
constexpr const char* kImageFragment = R"(
uniform sampler2D uPaint;
varying vec2 vTex;
varying float vMul;
#if CLAMP == 2
varying vec4 vRect;
void main() { gl_FragColor = texture2D(uPaint, clamp(vTex, vRect.xy, vRect.zw)) * vMul; }
#elif CLAMP == 1
varying vec2 vLow;
void main() { gl_FragColor = texture2D(uPaint, max(vTex, vLow)) * vMul; }
#else
void main() { gl_FragColor = texture2D(uPaint, vTex) * vMul; }
#endif
)";

// Returns a shader the caller must delete, or 0 after appending the driver's message, prefixed
// with the stage, to log if there is one.
GLuint compile(const GlApi& gl, GLenum stage, const std::string& src, std::string* log) {
  GLuint s = gl.CreateShader(stage);
  const char* text = src.c_str();
  // The null length array makes GL read text up to its terminating zero.
  gl.ShaderSource(s, 1, &text, nullptr);
  gl.CompileShader(s);
  GLint ok = 0;
  gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    gl.GetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
    // At least one zeroed byte, so that buf.data() is a valid empty string even when the driver
    // reports a log length of 0.
    std::vector<char> buf(size_t(n > 0 ? n : 1), '\0');
    gl.GetShaderInfoLog(s, GLsizei(buf.size()), nullptr, buf.data());
    if (log) *log += std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + buf.data();
    gl.DeleteShader(s);
    return 0;
  }
  return s;
}

// The fragment stage is compiled only once the vertex stage has succeeded, so the log gets the
// first failure alone. The caller owns the returned program.
GLuint link(const GlApi& gl, const std::string& vertex, const std::string& fragment, std::string* log,
            bool bindRendererAttributes) {
  GLuint vs = compile(gl, GL_VERTEX_SHADER, vertex, log);
  GLuint fs = vs ? compile(gl, GL_FRAGMENT_SHADER, fragment, log) : 0;
  if (!vs || !fs) {
    if (vs) gl.DeleteShader(vs);
    return 0;
  }
  GLuint p = gl.CreateProgram();
  gl.AttachShader(p, vs);
  gl.AttachShader(p, fs);
  // Deleting an attached shader only marks it; GL frees it when the program goes. The program is
  // thus the one object left to clean up.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  // Locations take effect at the next link, so they must be bound before LinkProgram. A name's
  // place in the array is its location: aRect is 3 in every draw program, even in the image
  // programs, which declare just four of the seven. Binding a name a shader lacks is allowed.
  if (bindRendererAttributes) {
    static const char* names[kAttributeCount] = {"aPos", "aTex", "aMask", "aRect", "aMul", "aAdd", "aMode"};
    for (GLuint i = 0; i < kAttributeCount; ++i) gl.BindAttribLocation(p, i, names[i]);
  }
  gl.LinkProgram(p);
  GLint ok = 0;
  gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    gl.GetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
    std::vector<char> buf(size_t(n > 0 ? n : 1), '\0');
    gl.GetProgramInfoLog(p, GLsizei(buf.size()), nullptr, buf.data());
    if (log) *log += std::string("link: ") + buf.data();
    gl.DeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace

// Takes complete sources, version line included, and leaves attribute locations to the GL linker.
GLuint linkProgram(const GlApi& gl, const std::string& vertex, const std::string& fragment, std::string* log) {
  return link(gl, vertex, fragment, log, false);
}

GLuint buildDrawProgram(const GlApi& gl, DrawProgram kind, bool es, std::string* log) {
  // #version has to come before everything but comments and white space, so defines are appended
  // after this head. ES fragment shaders have no default float precision and would not compile
  // without one; the desktop head leaves it out.
  std::string head = es ? "#version 100\n#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\n"
                          "precision mediump float;\n#endif\n"
                        : "#version 110\n";
  if (kind == DrawProgram::Image || kind == DrawProgram::ImageClampedBelow || kind == DrawProgram::ImageAligned) {
    // Both stages get the same CLAMP, which keeps their varyings in agreement.
    const std::string variant = head + "#define CLAMP " +
                                (kind == DrawProgram::Image ? "2" : kind == DrawProgram::ImageClampedBelow ? "1" : "0") +
                                "\n";
    return link(gl, variant + kImageVertex, variant + kImageFragment, log, true);
  }
  // Simple takes any vMode.x from 0.5 up as an unsmoothed, clamped image and ignores vMode.y, so
  // smoothing, repeat, gradients, colour matrices or an added colour need one of the FULL
  // variants. Only the fragment source tests these defines, so the vertex stage goes without them.
  std::string defines = kind == DrawProgram::Simple ? ""
                        : kind == DrawProgram::Full ? "#define FULL 1\n"
                                                    : "#define FULL 1\n#define READS_DESTINATION 1\n";
  return link(gl, head + kVertex, head + defines + kFragment, log, true);
}

// Fills the cache ahead of drawing: each program is built for its binary and then deleted. Without
// binary support nothing would remain of that work, so it returns at once. Calling it again
// retries only the kinds that still have no bytes.
void DrawProgramCache::prepare(const GlApi& gl, bool es) {
  if (!loadsBinaries(gl)) return;
  for (int kind = 0; kind < kDrawProgramKinds; ++kind) {
    if (!binaries_[size_t(kind)].bytes.empty()) continue;
    std::string log;  // a kind that does not build says why when it is built for drawing
    if (const GLuint program = build(gl, DrawProgram(kind), es, &log)) gl.DeleteProgram(program);
  }
}

// A stored binary is used whatever es says, so one cache must keep to one value of es. The caller
// owns the returned program.
GLuint DrawProgramCache::build(const GlApi& gl, DrawProgram kind, bool es, std::string* log) {
  // A reference into the cache, so clearing or filling it below changes what the next call finds.
  Binary& binary = binaries_[size_t(kind)];
  if (!binary.bytes.empty()) {
    const GLuint program = gl.CreateProgram();
    gl.ProgramBinary(program, binary.format, binary.bytes.data(), GLsizei(binary.bytes.size()));
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) {
      ++binaryBuilds_;
      return program;
    }
    // Refused (the spec lets a driver refuse any binary): compiled from the sources again.
    gl.DeleteProgram(program);
    // Dropping the refused bytes spares later calls the same failed load and leaves the entry
    // empty for keepBinary.
    binary = Binary{};
  }
  const GLuint program = buildDrawProgram(gl, kind, es, log);
  if (!program) return 0;
  ++sourceBuilds_;
  compiled_ = true;
  if (loadsBinaries(gl)) keepBinary(gl, program, binary);
  // This kind can only be built from source next time, so the compiler must stay; releaseCompiler
  // does nothing while this flag is set.
  if (binary.bytes.empty()) keepCompiler_ = true;
  return program;
}

// Returns true only when it really released the compiler. Clearing compiled_ makes a second call
// return false until build compiles from source again.
bool DrawProgramCache::releaseCompiler(const GlApi& gl) {
  if (!compiled_ || keepCompiler_) return false;
  compiled_ = false;
  // The pointer is known to be set here: getting past the test above takes a stored binary, and
  // loadsBinaries allows those only when this function exists.
  gl.ReleaseShaderCompiler();
  ++compilerReleases_;
  return true;
}

// loads_ is negative until the first call, then 0 or 1, so the driver is asked once and the answer
// holds for the life of the cache.
bool DrawProgramCache::loadsBinaries(const GlApi& gl) {
  if (loads_ < 0) {
    GLint formats = 0;
    if (gl.GetProgramBinary && gl.ProgramBinary && gl.ReleaseShaderCompiler) {
      gl.GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
      gl.GetError();  // a context without binaries refuses the query
    }
    loads_ = formats > 0 ? 1 : 0;
  }
  return loads_ == 1;
}

// Leaves bytes empty when the driver gives no binary, which is how build learns that nothing was
// kept.
void DrawProgramCache::keepBinary(const GlApi& gl, GLuint program, Binary& binary) {
  GLint length = 0;
  gl.GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  binary.bytes.resize(size_t(length));
  GLsizei written = 0;
  gl.GetProgramBinary(program, length, &written, &binary.format, binary.bytes.data());
  // The driver may write less than it announced: of 5000 bytes announced and 4800 written, 4800
  // stay. A failed call leaves written at 0 and so empties the entry.
  binary.bytes.resize(written > 0 ? size_t(written) : 0);
  binary.bytes.shrink_to_fit();
}

}  // namespace platform::render::gl
