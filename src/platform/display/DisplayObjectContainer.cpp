/*
 * Holds the ordered child list of a container and keeps each child's parent link in step with it,
 * telling listeners as children come and go. Adding links the child first and then dispatches,
 * while removing dispatches first and then unlinks, so in both cases the events start while the
 * child is in the tree. Listeners run in the middle of these changes and may alter the same lists,
 * so the code works on copies or looks again after dispatching.
 */
#include "platform/display/DisplayObjectContainer.h"

#include <algorithm>

#include "core/Scratch.h"
#include "platform/display/Stage.h"

namespace platform {

namespace {

// The object and all its descendants, parents first.
void collect(const DisplayObjectPtr& o, std::vector<DisplayObjectPtr>& out) {
  // The cast below relies on displayKind: a class that answers Container must derive from
  // DisplayObjectContainer.
  out.push_back(o);
  if (o->displayKind() == DisplayKind::Container)
    for (const auto& c : static_cast<const DisplayObjectContainer&>(*o).children()) collect(c, out);
}

void dispatchToSubtree(const DisplayObjectPtr& o, std::string_view type) {
  thread_local core::ScratchSpare<DisplayObjectPtr> spareSubtree;
  core::ScratchList all(spareSubtree);
  // The whole subtree is listed before any listener runs, so listeners can move or remove nodes
  // without upsetting the loop, and the shared pointers keep those nodes alive until it ends.
  collect(o, *all);
  for (const auto& d : *all) {
    if (!d->hasEventListener(type)) continue;
    Event e(type);
    d->dispatchEvent(e);
  }
}

}  // namespace

DisplayObjectContainer::DisplayObjectContainer() = default;

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children can outlive the container when others hold them, and their raw parent pointer would
  // dangle.
  for (auto& c : children_) c->parent_ = nullptr;
}

void DisplayObjectContainer::attached(const DisplayObjectPtr& child) {
  Event added(events::kAdded, true);
  child->dispatchEvent(added);
  // A listener of the first event may already have taken the child out again or moved it
  // elsewhere.
  if (child->parent_ == this && stage()) dispatchToSubtree(child, events::kAddedToStage);
}

void DisplayObjectContainer::detaching(const DisplayObjectPtr& child) {
  Event removed(events::kRemoved, true);
  child->dispatchEvent(removed);
  if (stage()) dispatchToSubtree(child, events::kRemovedFromStage);
}

DisplayObjectPtr DisplayObjectContainer::addChild(DisplayObjectPtr child) {
  return addChildAt(std::move(child), numChildren());
}

DisplayObjectPtr DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index) {
  if (!child) return nullptr;
  // Refuse cycles: this container or any ancestor of it.
  for (const DisplayObject* p = this; p; p = p->parent_)
    if (p == child.get()) return nullptr;
  // Already a child here: only its position changes, and no events are sent.
  if (child->parent_ == this) {
    setChildIndex(child.get(), std::min(index, numChildren() - 1));
    return child;
  }
  if (child->parent_) child->parent_->removeChild(child.get());
  // Clamped only after the removal above, whose listeners may have changed the number of children.
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, child);
  child->parent_ = this;
  attached(child);
  return child;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(const DisplayObject* child) {
  // For a stranger the index is -1, which removeChildAt answers with null.
  return removeChildAt(getChildIndex(child));
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index) {
  if (index < 0 || index >= numChildren()) return nullptr;
  DisplayObjectPtr child = children_[size_t(index)];
  detaching(child);
  // Listeners may have moved it meanwhile; remove it wherever it still is in this container
  // (most often where it was, looked at first).
  auto it = index < numChildren() && children_[size_t(index)] == child
                ? children_.begin() + index
                : std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) {
    children_.erase(it);
    child->parent_ = nullptr;
  }
  return child;
}

void DisplayObjectContainer::removeChildren(int begin, int end) {
  begin = std::max(begin, 0);
  end = std::min(end, numChildren() - 1);
  // Each removal moves the later children down one, so the same index is used every time: begin 1
  // and end 3 remove three children at index 1.
  for (int i = end; i >= begin; --i) removeChildAt(begin);
}

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[size_t(index)];
}

DisplayObjectPtr DisplayObjectContainer::getChildByName(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name() == name) return c;
  return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return int(i);
  return -1;
}

void DisplayObjectContainer::setChildIndex(const DisplayObject* child, int index) {
  int from = getChildIndex(child);
  if (from < 0) return;
  index = std::clamp(index, 0, numChildren() - 1);
  if (from == index) return;
  DisplayObjectPtr keep = children_[size_t(from)];
  children_.erase(children_.begin() + from);
  // The index counts in the list without the child: moving A to 2 in A B C leaves B C, then gives
  // B C A.
  children_.insert(children_.begin() + index, std::move(keep));
}

void DisplayObjectContainer::swapChildren(const DisplayObject* a, const DisplayObject* b) {
  swapChildrenAt(getChildIndex(a), getChildIndex(b));
}

void DisplayObjectContainer::swapChildrenAt(int i, int j) {
  // Also catches the -1 that swapChildren passes for an object that is not a child.
  if (i < 0 || j < 0 || i >= numChildren() || j >= numChildren()) return;
  std::swap(children_[size_t(i)], children_[size_t(j)]);
}

bool DisplayObjectContainer::contains(const DisplayObject* o) const {
  for (; o; o = o->parent_)
    if (o == this) return true;
  return false;
}

void DisplayObjectContainer::forEachDescendant(const std::function<void(DisplayObject&)>& visit) const {
  // Visits a copy, so the callback may add or remove children during the walk.
  std::vector<DisplayObjectPtr> copy = children_;
  for (const auto& c : copy) {
    visit(*c);
    if (c->displayKind() == DisplayKind::Container)
      static_cast<const DisplayObjectContainer&>(*c).forEachDescendant(visit);
  }
}

Rectangle DisplayObjectContainer::boundsThrough(const Matrix& toSpace) const {
  Rectangle r = toSpace.transformRect(contentBounds());
  for (const auto& c : children_) {
    // A child's points go through its own matrix, then the shift by this container's scroll
    // corner, then toSpace. Nothing is clipped to scrollRect, so content outside it still counts.
    Matrix m = c->matrix();
    if (scrollRect()) m.translate(-scrollRect()->x, -scrollRect()->y);
    r = r.unite(c->boundsThrough(m.then(toSpace)));
  }
  return r;
}

}  // namespace platform
