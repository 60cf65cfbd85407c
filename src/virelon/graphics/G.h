#pragma once
// The one drawing context handed to draw listeners. A listener draws lines, rectangles, rounded
// rectangles, circles, polygons, single pixels, images and bitmap-font text through it; G turns
// the listener's coordinates into pixels of the vector surface the engine has bound to it
// (a layer's overlay for actor drawing, the transition layer for scene drawing).
//
// Coordinate rule: a point (px, py) lands at (x + px * scaleX, y + py * scaleY); widths and radii
// scale by scaleX, heights by scaleY; arcs, line thicknesses, image and text sizes are not scaled.
// When drawing for an actor that is not on the HUD, the camera position is subtracted.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Object.h"
#include "platform/display/BitmapData.h"
#include "platform/display/BlendMode.h"
#include "platform/display/Matrix.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"

namespace platform {
class Graphics;
}

namespace virelon::models {
class Actor;
class Font;
}  // namespace virelon::models

namespace virelon::graphics {

class BitmapFont;

class G : public core::Object {
  CORE_REFLECTED_CLASS()

 public:
  G();

  // Shapes. Outline shapes draw nothing visible while strokeSize is 0; filled ones get an
  // outline whenever strokeSize is not 0.
  void drawLine(double x1, double y1, double x2, double y2);
  void drawRect(double x, double y, double width, double height);
  void fillRect(double x, double y, double width, double height);
  void drawRoundRect(double x, double y, double width, double height, double arc);
  void fillRoundRect(double x, double y, double width, double height, double arc);
  void drawCircle(double x, double y, double radius);
  void fillCircle(double x, double y, double radius);
  // One filled square of one asset pixel (whole device pixels), never outlined.
  void fillPixel(double x, double y);

  // Polygons: begin, add corners, end. The camera shift and the line style hold from begin to end.
  void beginDrawPolygon();
  void beginFillPolygon();
  void addPointToPolygon(double x, double y);
  void endDrawingPolygon();

  // An image with its top-left corner at (x, y), at its own pixel size, turned by angle radians
  // about that corner, faded by alpha. No image draws nothing.
  void drawImage(const std::shared_ptr<platform::BitmapData>& image, double x, double y, double angle = 0);
  // Text in the current font through the text cache.
  void drawString(std::string_view text, double x, double y);

  // The camera shift and line style of one shape, and their undoing.
  void startGraphics();
  void endGraphics();

  void translate(double dx, double dy);
  void translateToActor(const std::shared_ptr<models::Actor>& a);
  void translateToScreen();
  void moveTo(double x, double y);

  // alpha 1, no stroke, fill and stroke colour 0, the default font.
  void resetGraphicsSettings();
  // The default font, at the engine's scale.
  void resetFont();
  // None keeps the current font.
  void setFont(const std::shared_ptr<models::Font>& f);
  // rgb + newAlpha * 2^24, wrapping in 32 bits.
  static int32_t toARGB(int32_t rgb, int32_t newAlpha);

  // The text cache: aged by the engine once per frame, after the drawing listeners.
  static void visitStringCache();
  static void resetStatics();

  // Whether the bound actor's drawing moves with the camera (an actor that is not on the HUD).
  bool cameraShiftApplies() const;

  std::shared_ptr<models::Font> defaultFont;
  platform::Graphics* graphics = nullptr;
  double x = 0, y = 0;
  double scaleX = 1, scaleY = 1;
  double alpha = 1;
  platform::BlendMode blendMode = platform::BlendMode::Normal;
  int32_t strokeSize = 0;
  int32_t fillColor = 0;
  int32_t strokeColor = 0;
  std::shared_ptr<models::Font> font;
  std::shared_ptr<BitmapFont> fontData;
  platform::Matrix mtx;
  platform::Rectangle rect, rect2;
  platform::Point point, point2;
  std::vector<double> data{0, 0, 0};
  bool drawPoly = false;
  int32_t pointCounter = 0;
  double firstX = 0, firstY = 0;
  bool drawActor = false;
  std::weak_ptr<models::Actor> actor;

 private:
  void applyLineStyle();
  void shiftByCamera(double sign);
  // Cuts the current alpha into a copy of the image (null when it has no readable pixels).
  std::shared_ptr<platform::BitmapData> faded(const platform::BitmapData& image);
  // Whether a polygon is open: its begin shifted the origin by the camera.
  bool polygonOpen_ = false;
};

}  // namespace virelon::graphics
