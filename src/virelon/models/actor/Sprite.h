#pragma once
// The graphics resource of an actor type: its animations by id, one of them the default.
#include <cstdint>
#include <memory>
#include <string>

#include "virelon/models/Resource.h"
#include "virelon/models/actor/Animation.h"

namespace virelon::models {

class Sprite : public Resource {
 public:
  Sprite(int32_t ID, int32_t atlasID, std::string name, int32_t defaultAnimation, bool readableImages)
      : Resource(ID, std::move(name), atlasID), defaultAnimation(defaultAnimation), readableImages(readableImages) {}

  // Frame size of the default animation (0 when the sprite has no such animation).
  int32_t width() const;
  int32_t height() const;

  void loadGraphics() override;
  void unloadGraphics() override;
  // -1: every animation, otherwise the one animation; then the live actors showing this sprite
  // take the new images.
  void reloadGraphics(int32_t animID) override;

  int32_t defaultAnimation;
  // By animation id, in id order; fixed once the sprite is read.
  utils::SortedIdTable<AnimationPtr> animations;
  bool readableImages;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace virelon::models
