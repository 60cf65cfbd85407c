#include "platform/display/Stage.h"

#include <algorithm>
#include <vector>

#include "core/Scratch.h"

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

namespace {

// Appends the descendants of `c` that listen for `type`, depth-first, parents before children.
// Only reads the tree, so it walks the child lists themselves.
void collectListeners(const DisplayObjectContainer& c, std::string_view type, std::vector<DisplayObject*>& out) {
  for (const DisplayObjectPtr& child : c.children()) {
    if (child->hasEventListener(type)) out.push_back(child.get());
    if (child->displayKind() == DisplayKind::Container) {
      collectListeners(static_cast<const DisplayObjectContainer&>(*child), type, out);
    }
  }
}

}  // namespace

void Stage::broadcast(std::string_view type) {
  thread_local core::ScratchSpare<DisplayObject*> spareTargets;
  thread_local core::ScratchSpare<std::shared_ptr<core::Object>> spareKept;
  core::ScratchList targets(spareTargets);
  if (hasEventListener(type)) targets->push_back(this);
  collectListeners(*this, type, *targets);
  // Keep them alive: listeners may remove objects from the tree.
  core::ScratchList keep(spareKept);
  for (auto* t : *targets)
    if (auto s = t->weak_from_this().lock()) keep->push_back(std::move(s));
  for (auto* t : *targets) {
    if (t != this && t->stage() != this) continue;  // left the stage meanwhile
    Event e(type);
    t->dispatchEvent(e);
  }
}

}  // namespace platform
