// The scripting interface's image calls: attached images and their tweens and filters, the
// colour-filter makers, and image data (making, loading, capturing, cutting, masking, drawing on,
// filtering, flipping, resizing, pixels, the text form, backgrounds from images). The work is
// done by graphics::ImageFunctions and graphics::ImageData; this file gives scripts their
// signatures, the download through the program's HTTP client, and the by-name table.
#include "core/ScriptError.h"
#include "core/Trace.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Filters.h"
#include "virelon/behavior/Script.h"
#include "virelon/behavior/ScriptClass.h"
#include "virelon/graphics/BitmapWrapper.h"
#include "virelon/graphics/ImageData.h"
#include "virelon/graphics/ImageFunctions.h"
#include "virelon/models/Font.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/utils/motion/Easing.h"

namespace virelon::behavior {

using core::Value;
using graphics::ImageData;
using graphics::ImageFunctions;

bool& Script::imageApiAutoscale = graphics::ImageData::imageApiAutoscale;

namespace {

std::shared_ptr<utils::motion::EasingFunction> easingOf(const Value& easing) {
  return easing.objectAs<utils::motion::EasingFunction>();
}

}  // namespace

// ---- attached images -----------------------------------------------------------------------------

void Script::attachImageToActor(const Wrapper& img, const std::shared_ptr<models::Actor>& actor, int32_t x, int32_t y,
                                int32_t pos) {
  ImageFunctions::attachImageToActor(img, actor, x, y, pos);
}
void Script::attachImageToHUD(const Wrapper& img, int32_t x, int32_t y) { ImageFunctions::attachImageToHUD(img, x, y); }
void Script::attachImageToLayer(const Wrapper& img, const std::shared_ptr<models::RegularLayer>& layer, int32_t x,
                                int32_t y, int32_t pos) {
  ImageFunctions::attachImageToLayer(img, std::dynamic_pointer_cast<models::Layer>(layer), x, y, pos);
}
void Script::removeImage(const Wrapper& img) { ImageFunctions::removeImage(img); }
void Script::bringImageBack(const Wrapper& img) { ImageFunctions::bringImageBack(img); }
void Script::bringImageForward(const Wrapper& img) { ImageFunctions::bringImageForward(img); }
void Script::bringImageToBack(const Wrapper& img) { ImageFunctions::bringImageToBack(img); }
void Script::bringImagetoFront(const Wrapper& img) { ImageFunctions::bringImagetoFront(img); }
int32_t Script::getOrderForImage(const Wrapper& img) { return ImageFunctions::getOrderForImage(img); }
void Script::setOrderForImage(const Wrapper& img, int32_t order) { ImageFunctions::setOrderForImage(img, order); }
void Script::setOriginForImage(const Wrapper& img, double x, double y) { ImageFunctions::setOriginForImage(img, x, y); }
void Script::setXForImage(const Wrapper& img, double x) { ImageFunctions::setXForImage(img, x); }
void Script::setYForImage(const Wrapper& img, double y) { ImageFunctions::setYForImage(img, y); }
void Script::moveImageTo(const Wrapper& img, double x, double y, double duration, const Value& easing) {
  ImageFunctions::moveImageTo(img, x, y, duration, easingOf(easing));
}
void Script::moveImageBy(const Wrapper& img, double x, double y, double duration, const Value& easing) {
  ImageFunctions::moveImageBy(img, x, y, duration, easingOf(easing));
}
void Script::spinImageTo(const Wrapper& img, double angle, double duration, const Value& easing) {
  ImageFunctions::spinImageTo(img, angle, duration, easingOf(easing));
}
void Script::spinImageBy(const Wrapper& img, double angle, double duration, const Value& easing) {
  ImageFunctions::spinImageBy(img, angle, duration, easingOf(easing));
}
void Script::fadeImageTo(const Wrapper& img, double value, double duration, const Value& easing) {
  ImageFunctions::fadeImageTo(img, value, duration, easingOf(easing));
}
void Script::growImageTo(const Wrapper& img, double scaleX, double scaleY, double duration, const Value& easing) {
  ImageFunctions::growImageTo(img, scaleX, scaleY, duration, easingOf(easing));
}
void Script::setFilterForImage(const Wrapper& img, const Filter& filter) {
  ImageFunctions::setFilterForImage(img, filter);
}
void Script::clearFiltersForImage(const Wrapper& img) { ImageFunctions::clearFiltersForImage(img); }

std::shared_ptr<platform::ColorMatrixFilter> Script::createBrightnessFilter(double amount) {
  return ImageFunctions::createBrightnessFilter(amount);
}
std::shared_ptr<platform::ColorMatrixFilter> Script::createHueFilter(double h) {
  return ImageFunctions::createHueFilter(h);
}
std::shared_ptr<platform::ColorMatrixFilter> Script::createSaturationFilter(double s) {
  return ImageFunctions::createSaturationFilter(s);
}
std::shared_ptr<platform::ColorMatrixFilter> Script::createTintFilter(int32_t color, double amount) {
  return ImageFunctions::createTintFilter(color, amount);
}
std::shared_ptr<platform::ColorMatrixFilter> Script::createGrayscaleFilter() {
  return ImageFunctions::createGrayscaleFilter();
}
std::shared_ptr<platform::ColorMatrixFilter> Script::createNegativeFilter() {
  return ImageFunctions::createNegativeFilter();
}
std::shared_ptr<platform::ColorMatrixFilter> Script::createSepiaFilter() {
  return ImageFunctions::createSepiaFilter();
}

// ---- image data ------------------------------------------------------------------------------------

Script::Image Script::newImage(int32_t width, int32_t height) { return ImageData::newImage(width, height); }
Script::Image Script::getImageForActor(const std::shared_ptr<models::Actor>& actor) {
  return ImageData::getImageForActor(actor);
}
Script::Image Script::getSubImage(const Image& img, int32_t x, int32_t y, int32_t width, int32_t height) {
  return ImageData::getSubImage(img, x, y, width, height);
}
Script::Image Script::getExternalImage(const std::string& filename) { return ImageData::getExternalImage(filename); }

void Script::loadImageFromURL(const std::string& url, const Value& onComplete) {
  if (!onComplete.isFunction()) return;
  ImageData::loadImageFromURL(httpClient(), url, [onComplete](Image image) {
    try {
      onComplete.call({Value(std::move(image))});
    } catch (const core::ScriptError& e) {
      core::trace(e.text());
    }
  });
}

Script::Image Script::captureScreenshot() { return ImageData::captureScreenshot(); }
void Script::clearImage(const Image& img) { ImageData::clearImage(img); }
void Script::clearImagePartially(const Image& img, int32_t x, int32_t y, int32_t width, int32_t height) {
  ImageData::clearImagePartially(img, x, y, width, height);
}
void Script::clearImageUsingMask(const Image& img, const Image& mask, int32_t x, int32_t y) {
  ImageData::clearImageUsingMask(img, mask, x, y);
}
void Script::retainImageUsingMask(const Image& img, const Image& mask, int32_t x, int32_t y) {
  ImageData::retainImageUsingMask(img, mask, x, y);
}
void Script::drawImageOnImage(const Image& source, const Image& dest, int32_t x, int32_t y, const Value& blendMode) {
  std::optional<int32_t> mode;
  if (blendMode.isNumber()) mode = convert::toInt(blendMode);
  ImageData::drawImageOnImage(source, dest, x, y, mode);
}
void Script::drawTextOnImage(const Image& img, const std::string& text, int32_t x, int32_t y,
                             const std::shared_ptr<models::Font>& font) {
  ImageData::drawTextOnImage(img, text, x, y, font.get());
}
void Script::fillImage(const Image& img, int32_t color) { ImageData::fillImage(img, color); }
void Script::filterImage(const Image& img, const Filter& filter) { ImageData::filterImage(img, filter.get()); }
void Script::flipImageHorizontal(const Image& img) { ImageData::flipImageHorizontal(img); }
void Script::flipImageVertical(const Image& img) { ImageData::flipImageVertical(img); }
Script::Image Script::resizeImage(const Image& img, double xScale, double yScale, bool smoothing) {
  return ImageData::resizeImage(img, xScale, yScale, smoothing);
}
int32_t Script::imageGetPixel(const Image& img, int32_t x, int32_t y) { return ImageData::imageGetPixel(img, x, y); }
void Script::imageSetPixel(const Image& img, int32_t x, int32_t y, int32_t color) {
  ImageData::imageSetPixel(img, x, y, color);
}
void Script::imageSwapColor(const Image& img, int32_t fromColor, int32_t toColor) {
  ImageData::imageSwapColor(img, fromColor, toColor);
}
std::string Script::imageToText(const Image& img) { return ImageData::imageToText(img); }
Script::Image Script::imageFromText(const std::string& text) { return ImageData::imageFromText(text); }
void Script::addBackgroundFromImage(const Image& img, bool tile, const std::string& layerName, int32_t order) {
  ImageData::addBackgroundFromImage(img, tile, layerName, order);
}
void Script::changeBackgroundImage(const std::shared_ptr<models::RegularLayer>& layer, const Image& img) {
  ImageData::changeBackgroundImage(layer, img);
}

// ---- by name -----------------------------------------------------------------------------------------

namespace {

using Args = std::span<const Value>;

const Value& at(Args a, size_t i) {
  static const Value none;
  return i < a.size() ? a[i] : none;
}
int32_t toInt(Args a, size_t i, int32_t fallback = 0) {
  const Value& v = at(a, i);
  return v.isNull() ? fallback : convert::toInt(v);
}
double toFloat(Args a, size_t i, double fallback = 0) {
  const Value& v = at(a, i);
  return v.isNull() ? fallback : convert::toFloat(v);
}
bool toBool(Args a, size_t i, bool fallback) {
  const Value& v = at(a, i);
  if (v.isNull()) return fallback;
  return v.isBool() ? v.asBool() : convert::toInt(v) != 0;
}
std::string toText(Args a, size_t i) { return convert::toText(at(a, i)); }
Script::Image image(Args a, size_t i) { return at(a, i).objectAs<platform::BitmapData>(); }
Script::Wrapper wrapper(Args a, size_t i) { return at(a, i).objectAs<graphics::BitmapWrapper>(); }
Script::Filter filter(Args a, size_t i) { return at(a, i).objectAs<platform::BitmapFilter>(); }
template <class T>
std::shared_ptr<T> object(Args a, size_t i) {
  return at(a, i).objectAs<T>();
}

const Script::StaticMember kImageStatics[] = {
    // attached images
    {"attachImageToActor",
     [](Args a) {
       Script::attachImageToActor(wrapper(a, 0), object<models::Actor>(a, 1), toInt(a, 2), toInt(a, 3), toInt(a, 4, 1));
       return Value();
     }},
    {"attachImageToHUD",
     [](Args a) {
       Script::attachImageToHUD(wrapper(a, 0), toInt(a, 1), toInt(a, 2));
       return Value();
     }},
    {"attachImageToLayer",
     [](Args a) {
       Script::attachImageToLayer(wrapper(a, 0), object<models::RegularLayer>(a, 1), toInt(a, 2), toInt(a, 3),
                                  toInt(a, 4, 1));
       return Value();
     }},
    {"removeImage",
     [](Args a) {
       Script::removeImage(wrapper(a, 0));
       return Value();
     }},
    {"bringImageBack",
     [](Args a) {
       Script::bringImageBack(wrapper(a, 0));
       return Value();
     }},
    {"bringImageForward",
     [](Args a) {
       Script::bringImageForward(wrapper(a, 0));
       return Value();
     }},
    {"bringImageToBack",
     [](Args a) {
       Script::bringImageToBack(wrapper(a, 0));
       return Value();
     }},
    {"bringImagetoFront",
     [](Args a) {
       Script::bringImagetoFront(wrapper(a, 0));
       return Value();
     }},
    {"getOrderForImage", [](Args a) { return Value(Script::getOrderForImage(wrapper(a, 0))); }},
    {"setOrderForImage",
     [](Args a) {
       Script::setOrderForImage(wrapper(a, 0), toInt(a, 1));
       return Value();
     }},
    {"setOriginForImage",
     [](Args a) {
       Script::setOriginForImage(wrapper(a, 0), toFloat(a, 1), toFloat(a, 2));
       return Value();
     }},
    {"setXForImage",
     [](Args a) {
       Script::setXForImage(wrapper(a, 0), toFloat(a, 1));
       return Value();
     }},
    {"setYForImage",
     [](Args a) {
       Script::setYForImage(wrapper(a, 0), toFloat(a, 1));
       return Value();
     }},
    {"moveImageTo",
     [](Args a) {
       Script::moveImageTo(wrapper(a, 0), toFloat(a, 1), toFloat(a, 2), toFloat(a, 3, 1), at(a, 4));
       return Value();
     }},
    {"moveImageBy",
     [](Args a) {
       Script::moveImageBy(wrapper(a, 0), toFloat(a, 1), toFloat(a, 2), toFloat(a, 3, 1), at(a, 4));
       return Value();
     }},
    {"spinImageTo",
     [](Args a) {
       Script::spinImageTo(wrapper(a, 0), toFloat(a, 1), toFloat(a, 2, 1), at(a, 3));
       return Value();
     }},
    {"spinImageBy",
     [](Args a) {
       Script::spinImageBy(wrapper(a, 0), toFloat(a, 1), toFloat(a, 2, 1), at(a, 3));
       return Value();
     }},
    {"fadeImageTo",
     [](Args a) {
       Script::fadeImageTo(wrapper(a, 0), toFloat(a, 1), toFloat(a, 2, 1), at(a, 3));
       return Value();
     }},
    {"growImageTo",
     [](Args a) {
       Script::growImageTo(wrapper(a, 0), toFloat(a, 1, 1), toFloat(a, 2, 1), toFloat(a, 3, 1), at(a, 4));
       return Value();
     }},
    {"setFilterForImage",
     [](Args a) {
       Script::setFilterForImage(wrapper(a, 0), filter(a, 1));
       return Value();
     }},
    {"clearFiltersForImage",
     [](Args a) {
       Script::clearFiltersForImage(wrapper(a, 0));
       return Value();
     }},
    // colour filters
    {"createBrightnessFilter", [](Args a) { return Value(Script::createBrightnessFilter(toFloat(a, 0))); }},
    {"createHueFilter", [](Args a) { return Value(Script::createHueFilter(toFloat(a, 0))); }},
    {"createSaturationFilter", [](Args a) { return Value(Script::createSaturationFilter(toFloat(a, 0))); }},
    {"createTintFilter", [](Args a) { return Value(Script::createTintFilter(toInt(a, 0), toFloat(a, 1, 1))); }},
    {"createGrayscaleFilter", [](Args) { return Value(Script::createGrayscaleFilter()); }},
    {"createNegativeFilter", [](Args) { return Value(Script::createNegativeFilter()); }},
    {"createSepiaFilter", [](Args) { return Value(Script::createSepiaFilter()); }},
    // image data
    {"newImage", [](Args a) { return Value(Script::newImage(toInt(a, 0), toInt(a, 1))); }},
    {"getImageForActor", [](Args a) { return Value(Script::getImageForActor(object<models::Actor>(a, 0))); }},
    {"getSubImage",
     [](Args a) {
       return Value(Script::getSubImage(image(a, 0), toInt(a, 1), toInt(a, 2), toInt(a, 3), toInt(a, 4)));
     }},
    {"getExternalImage", [](Args a) { return Value(Script::getExternalImage(toText(a, 0))); }},
    {"loadImageFromURL",
     [](Args a) {
       Script::loadImageFromURL(toText(a, 0), at(a, 1));
       return Value();
     }},
    {"captureScreenshot", [](Args) { return Value(Script::captureScreenshot()); }},
    {"clearImage",
     [](Args a) {
       Script::clearImage(image(a, 0));
       return Value();
     }},
    {"clearImagePartially",
     [](Args a) {
       Script::clearImagePartially(image(a, 0), toInt(a, 1), toInt(a, 2), toInt(a, 3), toInt(a, 4));
       return Value();
     }},
    {"clearImageUsingMask",
     [](Args a) {
       Script::clearImageUsingMask(image(a, 0), image(a, 1), toInt(a, 2), toInt(a, 3));
       return Value();
     }},
    {"retainImageUsingMask",
     [](Args a) {
       Script::retainImageUsingMask(image(a, 0), image(a, 1), toInt(a, 2), toInt(a, 3));
       return Value();
     }},
    {"drawImageOnImage",
     [](Args a) {
       Script::drawImageOnImage(image(a, 0), image(a, 1), toInt(a, 2), toInt(a, 3), at(a, 4));
       return Value();
     }},
    {"drawTextOnImage",
     [](Args a) {
       Script::drawTextOnImage(image(a, 0), toText(a, 1), toInt(a, 2), toInt(a, 3), object<models::Font>(a, 4));
       return Value();
     }},
    {"fillImage",
     [](Args a) {
       Script::fillImage(image(a, 0), toInt(a, 1));
       return Value();
     }},
    {"filterImage",
     [](Args a) {
       Script::filterImage(image(a, 0), filter(a, 1));
       return Value();
     }},
    {"flipImageHorizontal",
     [](Args a) {
       Script::flipImageHorizontal(image(a, 0));
       return Value();
     }},
    {"flipImageVertical",
     [](Args a) {
       Script::flipImageVertical(image(a, 0));
       return Value();
     }},
    {"resizeImage",
     [](Args a) {
       return Value(Script::resizeImage(image(a, 0), toFloat(a, 1, 1), toFloat(a, 2, 1), toBool(a, 3, true)));
     }},
    {"imageGetPixel", [](Args a) { return Value(Script::imageGetPixel(image(a, 0), toInt(a, 1), toInt(a, 2))); }},
    {"imageSetPixel",
     [](Args a) {
       Script::imageSetPixel(image(a, 0), toInt(a, 1), toInt(a, 2), toInt(a, 3));
       return Value();
     }},
    {"imageSwapColor",
     [](Args a) {
       Script::imageSwapColor(image(a, 0), toInt(a, 1), toInt(a, 2));
       return Value();
     }},
    {"imageToText", [](Args a) { return Value(Script::imageToText(image(a, 0))); }},
    {"imageFromText", [](Args a) { return Value(Script::imageFromText(toText(a, 0))); }},
    {"addBackgroundFromImage",
     [](Args a) {
       Script::addBackgroundFromImage(image(a, 0), toBool(a, 1, false), toText(a, 2), toInt(a, 3));
       return Value();
     }},
    {"changeBackgroundImage",
     [](Args a) {
       Script::changeBackgroundImage(object<models::RegularLayer>(a, 0), image(a, 1));
       return Value();
     }},
};

}  // namespace

std::span<const Script::StaticMember> Script::imageStatics() { return kImageStatics; }

}  // namespace virelon::behavior
