#include "platform/display/Stage.h"

#include <algorithm>
#include <vector>

namespace platform {

Stage::Stage(int width, int height, std::optional<uint32_t> color)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), color_(color) {}

void Stage::resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  Event e(events::kResize);
  dispatchEvent(e);
}

void Stage::setDisplayState(DisplayState s) {
  if (displayStateHandler)
    displayStateHandler(s);
  else
    displayState_ = s;
}

void Stage::broadcast(std::string_view type) {
  std::vector<DisplayObject*> targets;
  if (hasEventListener(type)) targets.push_back(this);
  forEachDescendant([&](DisplayObject& o) {
    if (o.hasEventListener(type)) targets.push_back(&o);
  });
  // Keep them alive: listeners may remove objects from the tree.
  std::vector<std::shared_ptr<core::Object>> keep;
  for (auto* t : targets)
    if (auto s = t->weak_from_this().lock()) keep.push_back(std::move(s));
  for (auto* t : targets) {
    if (t != this && t->stage() != this) continue;  // left the stage meanwhile
    Event e(type);
    t->dispatchEvent(e);
  }
}

}  // namespace platform
