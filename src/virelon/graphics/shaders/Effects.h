#pragma once
// The ready-made post-processing effects. The colour effects change each pixel on its own
// (tint, sepia, invert, grayscale, hue, contrast-saturation-brightness); the filter effects read
// neighbouring pixels or add animated noise (sharpen, scanlines, blur, bloom, film grain); two
// take their fragment program from outside (as text, or from a file under "assets/data/"). Each
// keeps its adjustable state in its pass's uniforms, all floats, set at creation in the order
// listed with each class.
#include <cstdint>
#include <memory>
#include <string>

#include "virelon/graphics/shaders/BasicShader.h"

namespace virelon::graphics {

// "red", "green", "blue", "amount": rgb = c x (1 - amount) + tint x amount, alpha 1.
class TintShader : public BasicShader {
 public:
  static std::shared_ptr<TintShader> create(uint32_t color, double amount = 1.0);
  void setColor(uint32_t color);
  void setAmount(double amount);
};

class SepiaShader : public BasicShader {
 public:
  static std::shared_ptr<SepiaShader> create();
};

class InvertShader : public BasicShader {
 public:
  static std::shared_ptr<InvertShader> create();
};

// BT.601 luma, alpha 1.
class GrayscaleShader : public BasicShader {
 public:
  static std::shared_ptr<GrayscaleShader> create();
};

// "hue" (radians): a rotation of the chroma in YIQ space.
class HueShader : public BasicShader {
 public:
  static std::shared_ptr<HueShader> create(double hue = 0, bool inDegrees = true);
  void setHue(double hue, bool inDegrees = true);
};

// "contrast", "brightness", "saturation": brightness first, then saturation, then contrast.
class CSBShader : public BasicShader {
 public:
  static std::shared_ptr<CSBShader> create(double contrast = 1.0, double brightness = 1.0, double saturation = 1.0);
  // The one value the mode names ("contrast", also for an empty mode; "saturation"; any other
  // text brightness) set to the amount, the other two 1.0.
  static std::shared_ptr<CSBShader> createFor(const std::string& mode = "contrast", double amount = 1.0);
  void setContrast(double x);
  void setBrightness(double x);
  void setSaturation(double x);
};

// The whole fragment program as text.
class InlineShader : public BasicShader {
 public:
  static std::shared_ptr<InlineShader> create(const std::string& program);
};

// The fragment program from the asset "assets/data/" + name: a ".glslx" file (XML with a
// "fragment" and an optional "vertex" element) or a plain fragment program.
class ExternalShader : public BasicShader {
 public:
  static std::shared_ptr<ExternalShader> create(const std::string& name);
};

// "amount".
class SharpenShader : public BasicShader {
 public:
  static std::shared_ptr<SharpenShader> create(double amount = 2.0);
  void setAmount(double amount);
};

// "scale": bands `scale` device pixels high from v = 0 (the bottom row), black first.
class ScanlineShader : public BasicShader {
 public:
  static std::shared_ptr<ScanlineShader> create(double scale = 1.0);
  void setScale(double scale);
};

// "radius", "dirx", "diry": one 9-tap pass along the direction.
class BlurShader : public BasicShader {
 public:
  static std::shared_ptr<BlurShader> create(double radius = 2.0, double dirX = 1.0, double dirY = 1.0);
  void setRadius(double radius);
  void setDirectionX(double x);
  void setDirectionY(double y);
};

// "currPixelWeight", "neighborPixelWeight", "sampleX", "sampleY", "lowThreshold",
// "mediumThreshold", "lowMultiplier", "mediumMultiplier", "highMultiplier".
class BloomShader : public BasicShader {
 public:
  static std::shared_ptr<BloomShader> create(double currPixelWeight = 0.25, double neighborPixelWeight = 0.004,
                                             double sampleX = 4, double sampleY = 3, double lowThreshold = 0.4,
                                             double mediumThreshold = 0.6, double lowMultiplier = 0.012,
                                             double mediumMultiplier = 0.009, double highMultiplier = 0.0075);
};

// "grainamount", "coloramount", "grainsize", "lumamount", "colored" (exactly 1.0 for coloured
// noise).
class GrainShader : public BasicShader {
 public:
  static std::shared_ptr<GrainShader> create(double grainAmount = 0.05, bool colored = false, double colorAmount = 0.6,
                                             double grainSize = 1.6, double luminance = 1.0);
  void setGrainAmount(double x);
  void setColorAmount(double x);
  void setGrainSize(double x);
  void setLuminance(double x);
  void enableColor();
  void disableColor();
};

}  // namespace virelon::graphics
