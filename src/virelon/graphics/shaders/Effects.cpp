/*
 * Pairs GLSL fragment programs, kept as string constants, with factories that wrap each in an
 * effect object. A create function constructs the object, has makePass build the pass around the
 * program, then pushes the starting values into the pass as uniforms. Setters go through
 * setProperty, so the effects keep no copy of their values and later calls change the live pass.
 * The string given to setProperty must match the uniform's name in the program, since nothing else
 * ties the two together.
 */
#include "virelon/graphics/shaders/Effects.h"

#include <numbers>

namespace virelon::graphics {
namespace {

// Every built-in program starts the same way: medium precision on GL ES, the input picture and
// the texture coordinates.
#define VIRELON_FRAGMENT_HEAD                                  \
  "#ifdef GL_ES\nprecision mediump float;\n#endif\n"           \
  "varying vec2 vTexCoord;\nuniform sampler2D uImage0;\n"

// A blend toward a flat colour, not a multiply: amount 0 shows the picture, 1 shows only the tint.
// A channel of 0.8 with tint 0.2 and amount 0.25 gives 0.6 + 0.05 = 0.65.
const char* kTint = VIRELON_FRAGMENT_HEAD
    "uniform float red;\nuniform float green;\nuniform float blue;\nuniform float amount;\n"
    "void main() {\n"
    "  vec4 c = texture2D(uImage0, vTexCoord);\n"
    "  gl_FragColor = vec4(c.rgb * (1.0 - amount) + vec3(red, green, blue) * amount, 1.0);\n"
    "}\n";

// The three rows of weights sum to 1.351, 1.203 and 0.937, so white comes out with red and green
// above 1, which an ordinary 8-bit target clamps, and blue slightly below: a warm white. Alpha
// passes through.
const char* kSepia = VIRELON_FRAGMENT_HEAD
    "void main() {\n"
    "  vec4 c = texture2D(uImage0, vTexCoord);\n"
    "  gl_FragColor = vec4(dot(c.rgb, vec3(0.393, 0.769, 0.189)), dot(c.rgb, vec3(0.349, 0.686, 0.168)),\n"
    "                      dot(c.rgb, vec3(0.272, 0.534, 0.131)), c.a);\n"
    "}\n";

// Only the colour is flipped, 0.2 becoming 0.8; alpha is kept. Two of these in a chain cancel out,
// apart from rounding.
const char* kInvert = VIRELON_FRAGMENT_HEAD
    "void main() {\n"
    "  vec4 c = texture2D(uImage0, vTexCoord);\n"
    "  gl_FragColor = vec4(1.0 - c.rgb, c.a);\n"
    "}\n";

// The weights sum to 1, so white stays white and greys keep their level, while pure green becomes
// 0.587.
const char* kGrayscale = VIRELON_FRAGMENT_HEAD
    "void main() {\n"
    "  vec4 c = texture2D(uImage0, vTexCoord);\n"
    "  float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));\n"
    "  gl_FragColor = vec4(y, y, y, 1.0);\n"
    "}\n";

// Brightness (y) is split from two chroma axes, whose length and angle are taken so that only the
// angle changes. The chroma test matters because atan(0, 0) is undefined in GLSL. The i and q
// weights each sum to 0, so greys have practically no chroma and stay grey at any angle.
const char* kHue = VIRELON_FRAGMENT_HEAD
    "uniform float hue;\n"
    "void main() {\n"
    "  vec4 c = texture2D(uImage0, vTexCoord);\n"
    "  float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));\n"
    "  float i = dot(c.rgb, vec3(0.595716, -0.274453, -0.321263));\n"
    "  float q = dot(c.rgb, vec3(0.211456, -0.522591, 0.311135));\n"
    "  float chroma = sqrt(i * i + q * q);\n"
    "  float angle = (chroma > 0.0 ? atan(q, i) : 0.0) + hue;\n"
    "  i = chroma * cos(angle);\n"
    "  q = chroma * sin(angle);\n"
    "  gl_FragColor = vec4(y + 0.9563 * i + 0.6210 * q, y - 0.2721 * i - 0.6474 * q,\n"
    "                      y - 1.1070 * i + 1.7046 * q, 1.0);\n"
    "}\n";

// Saturation scales the distance from the pixel's own luma (0 gives grey), and contrast scales the
// distance from mid-grey 0.5. A grey of 0.5 with brightness 1.2 becomes 0.6, and contrast 2 then
// makes it 0.5 + 0.1 x 2 = 0.7. Nothing is clamped between the steps, so a value pushed above 1 by
// brightness can still be pulled back by contrast.
const char* kCSB = VIRELON_FRAGMENT_HEAD
    "uniform float contrast;\nuniform float brightness;\nuniform float saturation;\n"
    "void main() {\n"
    "  vec3 k = texture2D(uImage0, vTexCoord).rgb * brightness;\n"
    "  float l = dot(k, vec3(0.2125, 0.7154, 0.0721));\n"
    "  vec3 s = vec3(l) + (k - vec3(l)) * saturation;\n"
    "  gl_FragColor = vec4(vec3(0.5) + (s - vec3(0.5)) * contrast, 1.0);\n"
    "}\n";

const char* kSharpen = VIRELON_FRAGMENT_HEAD
    "uniform vec2 uResolution;\nuniform float amount;\n"
    "void main() {\n"
    "  float d = 1.0 / uResolution.x;\n"
    "  vec4 c = texture2D(uImage0, vTexCoord);\n"
    "  vec4 n = texture2D(uImage0, vTexCoord + vec2(d, 0.0)) + texture2D(uImage0, vTexCoord - vec2(d, 0.0))\n"
    "         + texture2D(uImage0, vTexCoord + vec2(0.0, d)) + texture2D(uImage0, vTexCoord - vec2(0.0, d));\n"
    "  vec4 sum = c * (1.0 + 4.0 * amount) - amount * n;\n"
    "  gl_FragColor = vec4(sum.rgb, 1.0);\n"
    "}\n";

// The row position divided by scale gives the band number, and even bands are black. With scale 2,
// rows 0 and 1 fall in band 0 and are black, rows 2 and 3 in band 1 show the picture. The scale is
// a divisor and must be above 0.
const char* kScanline = VIRELON_FRAGMENT_HEAD
    "uniform vec2 uResolution;\nuniform float scale;\n"
    "void main() {\n"
    "  float k = floor(vTexCoord.y * uResolution.y / scale);\n"
    "  if (mod(k, 2.0) == 0.0) gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "  else gl_FragColor = texture2D(uImage0, vTexCoord);\n"
    "}\n";

// The centre weight plus twice the four side weights comes to 1, so the blur does not change
// overall brightness. The direction is not normalised: its length multiplies the tap spacing, and
// (0, 0) puts all taps on the same pixel. A blur in both axes takes two effects combined, one with
// direction (1, 0) and one with (0, 1).
const char* kBlur = VIRELON_FRAGMENT_HEAD
    "uniform vec2 uResolution;\nuniform float radius;\nuniform float dirx;\nuniform float diry;\n"
    "void main() {\n"
    "  float s = radius / uResolution.x;\n"
    "  vec2 step = vec2(s * dirx, s * diry);\n"
    "  vec4 sum = texture2D(uImage0, vTexCoord) * 0.2270270270;\n"
    "  sum += (texture2D(uImage0, vTexCoord - step) + texture2D(uImage0, vTexCoord + step)) * 0.1945945946;\n"
    "  sum += (texture2D(uImage0, vTexCoord - 2.0 * step) + texture2D(uImage0, vTexCoord + 2.0 * step)) * 0.1216216216;\n"
    "  sum += (texture2D(uImage0, vTexCoord - 3.0 * step) + texture2D(uImage0, vTexCoord + 3.0 * step)) * 0.0540540541;\n"
    "  sum += (texture2D(uImage0, vTexCoord - 4.0 * step) + texture2D(uImage0, vTexCoord + 4.0 * step)) * 0.0162162162;\n"
    "  gl_FragColor = vec4(sum.rgb, 1.0);\n"
    "}\n";

// The sample counts are uniforms; the loops run over a fixed range and skip what lies outside
// them, as GL ES 2 wants constant loop bounds (64 samples a side at most).
const char* kBloom = VIRELON_FRAGMENT_HEAD
    "uniform float currPixelWeight;\nuniform float neighborPixelWeight;\n"
    "uniform float sampleX;\nuniform float sampleY;\n"
    "uniform float lowThreshold;\nuniform float mediumThreshold;\n"
    "uniform float lowMultiplier;\nuniform float mediumMultiplier;\nuniform float highMultiplier;\n"
    "void main() {\n"
    "  vec4 o = texture2D(uImage0, vTexCoord);\n"
    "  int nx = int(sampleX);\n  int ny = int(sampleY);\n"
    "  vec4 sum = vec4(0.0);\n"
    "  for (int i = -64; i < 64; i++) {\n"
    "    if (i < -nx || i >= nx) continue;\n"
    "    for (int j = -64; j < 64; j++) {\n"
    "      if (j < -ny || j >= ny) continue;\n"
    "      sum += texture2D(uImage0, vTexCoord + vec2(float(j), float(i)) * neighborPixelWeight) * currPixelWeight;\n"
    "    }\n"
    "  }\n"
    "  float m = o.r < lowThreshold ? lowMultiplier : (o.r < mediumThreshold ? mediumMultiplier : highMultiplier);\n"
    "  gl_FragColor = sum * sum * m + o;\n"
    "}\n";

// Gradient noise: rnm hashes a position shifted by uTime, corner gives one lattice corner's
// contribution, and pnoise3D blends eight corners with a curve that is flat at both ends, hiding
// cell edges. The third coordinate (0, 1, 2) and a different rotation give each colour channel its
// own noise. The lum term fades grain at both extremes: L = 0 and L = 1 both give lum 1 and no
// grain, while L = 0.5 keeps 1 - 0.0625 = 0.9375 of it.
const char* kGrain = VIRELON_FRAGMENT_HEAD
    "uniform vec2 uResolution;\nuniform float uTime;\n"
    "uniform float grainamount;\nuniform float coloramount;\nuniform float grainsize;\n"
    "uniform float lumamount;\nuniform float colored;\n"
    "vec4 rnm(vec2 p) {\n"
    "  float n = sin(dot(p + vec2(uTime, uTime), vec2(12.9898, 78.233))) * 43758.5453;\n"
    "  return vec4(fract(n), fract(n * 1.2154), fract(n * 1.3453), fract(n * 1.3647)) * 2.0 - 1.0;\n"
    "}\n"
    "float fade(float t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }\n"
    "float corner(vec3 P, vec3 F, vec3 o, float unit) {\n"
    "  float k = rnm(P.xy + o.xy * unit).w;\n"
    "  vec3 g = rnm(vec2(k, P.z + o.z * unit)).xyz * 4.0 - 1.0;\n"
    "  return dot(g, F - o);\n"
    "}\n"
    "float pnoise3D(vec3 p) {\n"
    "  float unit = 1.0 / 256.0;\n"
    "  vec3 P = unit * floor(p) + unit / 2.0;\n"
    "  vec3 F = p - floor(p);\n"
    "  float n000 = corner(P, F, vec3(0.0, 0.0, 0.0), unit);\n"
    "  float n100 = corner(P, F, vec3(1.0, 0.0, 0.0), unit);\n"
    "  float n010 = corner(P, F, vec3(0.0, 1.0, 0.0), unit);\n"
    "  float n110 = corner(P, F, vec3(1.0, 1.0, 0.0), unit);\n"
    "  float n001 = corner(P, F, vec3(0.0, 0.0, 1.0), unit);\n"
    "  float n101 = corner(P, F, vec3(1.0, 0.0, 1.0), unit);\n"
    "  float n011 = corner(P, F, vec3(0.0, 1.0, 1.0), unit);\n"
    "  float n111 = corner(P, F, vec3(1.0, 1.0, 1.0), unit);\n"
    "  float fx = fade(F.x);\n"
    "  vec4 nx = mix(vec4(n000, n010, n001, n011), vec4(n100, n110, n101, n111), fx);\n"
    "  vec2 nxy = mix(nx.xz, nx.yw, fade(F.y));\n"
    "  return mix(nxy.x, nxy.y, fade(F.z));\n"
    "}\n"
    "vec2 coordRot(vec2 t, float a, float aspect) {\n"
    "  float x = (t.x * 2.0 - 1.0) * aspect;\n"
    "  float y = t.y * 2.0 - 1.0;\n"
    "  float rx = x * cos(a) - y * sin(a);\n"
    "  float ry = y * cos(a) + x * sin(a);\n"
    "  return vec2(rx / aspect * 0.5 + 0.5, ry * 0.5 + 0.5);\n"
    "}\n"
    "void main() {\n"
    "  float w = uResolution.x;\n  float h = uResolution.y;\n"
    "  float aspect = w / h;\n"
    "  vec2 S = vec2(w / grainsize, h / grainsize);\n"
    "  vec3 c = texture2D(uImage0, vTexCoord).rgb;\n"
    "  float n = pnoise3D(vec3(coordRot(vTexCoord, uTime + 1.425, aspect) * S, 0.0));\n"
    "  vec3 grain = vec3(n);\n"
    "  if (colored == 1.0) {\n"
    "    grain.g = mix(n, pnoise3D(vec3(coordRot(vTexCoord, uTime + 3.892, aspect) * S, 1.0)), coloramount);\n"
    "    grain.b = mix(n, pnoise3D(vec3(coordRot(vTexCoord, uTime + 5.835, aspect) * S, 2.0)), coloramount);\n"
    "  }\n"
    "  float L = lumamount * dot(c, vec3(0.299, 0.587, 0.114));\n"
    "  float q = clamp((0.2 - L) / 0.2, 0.0, 1.0);\n"
    "  float lum = q * q * (3.0 - 2.0 * q) + L;\n"
    "  grain = grain * (1.0 - lum * lum * lum * lum);\n"
    "  gl_FragColor = vec4(c + grain * grainamount, 1.0);\n"
    "}\n";

#undef VIRELON_FRAGMENT_HEAD

}  // namespace

std::shared_ptr<TintShader> TintShader::create(uint32_t color, double amount) {
  auto e = make<TintShader>();
  // Must come before the setters: setProperty silently drops a value while there is no pass. It
  // also needs the object to be held by a shared_ptr already, which make ensures, because makePass
  // calls shared_from_this.
  e->makePass(kTint, true, "TintShader");
  e->setColor(color);
  e->setAmount(amount);
  return e;
}

// Splits 0xRRGGBB into fractions, ignoring bits above the lowest 24: 0xFF8000 gives 1.0, 128 / 255
// = about 0.502, and 0.
void TintShader::setColor(uint32_t color) {
  setProperty("red", double((color >> 16) & 255) / 255);
  setProperty("green", double((color >> 8) & 255) / 255);
  setProperty("blue", double(color & 255) / 255);
}

// Not clamped; values outside 0 to 1 extrapolate past the picture or the tint.
void TintShader::setAmount(double amount) { setProperty("amount", amount); }

// Sepia, invert and grayscale have no adjustable uniforms, so building the pass completes them.
std::shared_ptr<SepiaShader> SepiaShader::create() {
  auto e = make<SepiaShader>();
  e->makePass(kSepia, true, "SepiaShader");
  return e;
}

std::shared_ptr<InvertShader> InvertShader::create() {
  auto e = make<InvertShader>();
  e->makePass(kInvert, true, "InvertShader");
  return e;
}

std::shared_ptr<GrayscaleShader> GrayscaleShader::create() {
  auto e = make<GrayscaleShader>();
  e->makePass(kGrayscale, true, "GrayscaleShader");
  return e;
}

std::shared_ptr<HueShader> HueShader::create(double hue, bool inDegrees) {
  auto e = make<HueShader>();
  e->makePass(kHue, true, "HueShader");
  e->setHue(hue, inDegrees);
  return e;
}

// The uniform itself holds radians, so 90 degrees is stored as about 1.5708. Code that bypasses
// this setter, such as tweenProperty on "hue", must pass radians. Full turns need no wrapping, as
// the program only uses the angle's sine and cosine.
void HueShader::setHue(double hue, bool inDegrees) {
  setProperty("hue", inDegrees ? hue * std::numbers::pi / 180 : hue);
}

std::shared_ptr<CSBShader> CSBShader::create(double contrast, double brightness, double saturation) {
  auto e = make<CSBShader>();
  e->makePass(kCSB, true, "CSBShader");
  e->setContrast(contrast);
  e->setBrightness(brightness);
  e->setSaturation(saturation);
  return e;
}

// The comparison is exact and case-sensitive, so "Contrast" falls through to brightness. For
// example, "saturation" with 0 yields create(1.0, 1.0, 0), a greyscale picture.
std::shared_ptr<CSBShader> CSBShader::createFor(const std::string& mode, double amount) {
  if (mode.empty() || mode == "contrast") return create(amount, 1.0, 1.0);
  if (mode == "saturation") return create(1.0, 1.0, amount);
  return create(1.0, amount, 1.0);
}

// For all three values 1.0 is neutral.
void CSBShader::setContrast(double x) { setProperty("contrast", x); }
void CSBShader::setBrightness(double x) { setProperty("brightness", x); }
void CSBShader::setSaturation(double x) { setProperty("saturation", x); }

// The text is handed on without the common head used above, so the program has to declare its own
// precision, varying and sampler. Its uniforms are set by the caller through setProperty.
std::shared_ptr<InlineShader> InlineShader::create(const std::string& program) {
  auto e = make<InlineShader>();
  e->makePass(program, true, "InlineShader");
  return e;
}

std::shared_ptr<ExternalShader> ExternalShader::create(const std::string& name) {
  auto e = make<ExternalShader>();
  // The false flag marks the text as an asset path rather than program source. The name is
  // appended as given, so it needs its extension.
  e->makePass("assets/data/" + name, false, "");
  return e;
}

std::shared_ptr<SharpenShader> SharpenShader::create(double amount) {
  auto e = make<SharpenShader>();
  e->makePass(kSharpen, true, "SharpenShader");
  e->setAmount(amount);
  return e;
}

void SharpenShader::setAmount(double amount) { setProperty("amount", amount); }

std::shared_ptr<ScanlineShader> ScanlineShader::create(double scale) {
  auto e = make<ScanlineShader>();
  e->makePass(kScanline, true, "ScanlineShader");
  e->setScale(scale);
  return e;
}

void ScanlineShader::setScale(double scale) { setProperty("scale", scale); }

std::shared_ptr<BlurShader> BlurShader::create(double radius, double dirX, double dirY) {
  auto e = make<BlurShader>();
  e->makePass(kBlur, true, "BlurShader");
  e->setRadius(radius);
  e->setDirectionX(dirX);
  e->setDirectionY(dirY);
  return e;
}

// Measured in pixels of the picture's width: radius 2 on a picture 640 wide spaces the taps
// 0.003125 apart for direction x = 1, and the outermost, four steps out, lies 8 pixels away.
void BlurShader::setRadius(double radius) { setProperty("radius", radius); }
void BlurShader::setDirectionX(double x) { setProperty("dirx", x); }
void BlurShader::setDirectionY(double y) { setProperty("diry", y); }

std::shared_ptr<BloomShader> BloomShader::create(double currPixelWeight, double neighborPixelWeight, double sampleX,
                                                 double sampleY, double lowThreshold, double mediumThreshold,
                                                 double lowMultiplier, double mediumMultiplier, double highMultiplier) {
  auto e = make<BloomShader>();
  e->makePass(kBloom, true, "BloomShader");
  e->setProperty("currPixelWeight", currPixelWeight);
  e->setProperty("neighborPixelWeight", neighborPixelWeight);
  e->setProperty("sampleX", sampleX);
  e->setProperty("sampleY", sampleY);
  e->setProperty("lowThreshold", lowThreshold);
  e->setProperty("mediumThreshold", mediumThreshold);
  e->setProperty("lowMultiplier", lowMultiplier);
  e->setProperty("mediumMultiplier", mediumMultiplier);
  e->setProperty("highMultiplier", highMultiplier);
  return e;
}

std::shared_ptr<GrainShader> GrainShader::create(double grainAmount, bool colored, double colorAmount,
                                                 double grainSize, double luminance) {
  auto e = make<GrainShader>();
  e->makePass(kGrain, true, "GrainShader");
  e->setGrainAmount(grainAmount);
  e->setColorAmount(colorAmount);
  e->setGrainSize(grainSize);
  e->setLuminance(luminance);
  // Sent as a float because the program compares it with 1.0; while it is 0.0, the colour amount
  // has no effect.
  e->setProperty("colored", colored ? 1.0 : 0.0);
  return e;
}

void GrainShader::setGrainAmount(double x) { setProperty("grainamount", x); }
// At 0 green and blue repeat the red channel's noise, giving grey grain; at 1 each has noise of
// its own.
void GrainShader::setColorAmount(double x) { setProperty("coloramount", x); }
// A divisor, so it must not be 0. Larger values mean fewer noise cells and coarser grain: 1.6 on a
// width of 640 gives 400 cells across.
void GrainShader::setGrainSize(double x) { setProperty("grainsize", x); }
// Scales the luma that drives the fading. At 0 every pixel counts as black, which removes the
// grain altogether.
void GrainShader::setLuminance(double x) { setProperty("lumamount", x); }
// Leaves the colour amount untouched, so switching colour off and on again restores the same look.
void GrainShader::enableColor() { setProperty("colored", 1.0); }
void GrainShader::disableColor() { setProperty("colored", 0.0); }

}  // namespace virelon::graphics
