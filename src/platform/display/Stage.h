#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/display/DisplayObjectContainer.h"

namespace platform {

enum class DisplayState { Normal, FullScreen, FullScreenInteractive };

// The root of the visible display list: its size in device pixels, background colour, display
// state and pointer position. A back end (window or headless) drives it: it sets the size and
// pointer, dispatches input and window events, broadcasts "enterFrame" once per frame, and
// carries out display-state requests through displayStateHandler.
class Stage : public DisplayObjectContainer {
 public:
  Stage(int width, int height, std::optional<uint32_t> color = 0xFFFFFF);

  int stageWidth() const { return width_; }
  int stageHeight() const { return height_; }
  // Changes the size (negative counts as 0) and dispatches "resize" when it differs.
  void resize(int width, int height);

  // Background colour 0xRRGGBB; none leaves the frame transparent black.
  const std::optional<uint32_t>& color() const { return color_; }
  void setColor(std::optional<uint32_t> c) { color_ = c; }

  // The current display state, none before the back end reports one.
  const std::optional<DisplayState>& displayState() const { return displayState_; }
  // A request from the program: forwarded to the back end, which reports the outcome
  // through reportDisplayState.
  void setDisplayState(DisplayState s);
  void reportDisplayState(DisplayState s) { displayState_ = s; }
  std::function<void(DisplayState)> displayStateHandler;

  // Size of the monitor in full screen.
  unsigned fullScreenWidth() const { return fullScreenWidth_; }
  unsigned fullScreenHeight() const { return fullScreenHeight_; }
  void setFullScreenSize(unsigned w, unsigned h) {
    fullScreenWidth_ = w;
    fullScreenHeight_ = h;
  }

  // Pointer position in stage pixels, kept up to date by the back end.
  double pointerX() const { return pointerX_; }
  double pointerY() const { return pointerY_; }
  void setPointer(double x, double y) {
    pointerX_ = x;
    pointerY_ = y;
  }

  std::string align = "TL";
  std::string scaleMode = "noScale";
  double frameRate = 60;

  // Dispatches an event to every object of the tree (stage first, then descendants parents
  // first) that has a listener for its type. Used for "enterFrame", "activate", "deactivate".
  void broadcast(std::string_view type);

 private:
  int width_;
  int height_;
  std::optional<uint32_t> color_;
  std::optional<DisplayState> displayState_;
  unsigned fullScreenWidth_ = 1920;
  unsigned fullScreenHeight_ = 1080;
  double pointerX_ = 0;
  double pointerY_ = 0;
};

using StagePtr = std::shared_ptr<Stage>;

}  // namespace platform
