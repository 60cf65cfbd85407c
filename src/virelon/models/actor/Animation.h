#pragma once
// One animation of a sprite: the frame grid of one strip image, each frame's display time, the
// looping and synchronisation flags, the origin (rotation and scaling pivot) and the collision
// shapes an actor takes while the animation is shown, for both physics modes.
//
// The strip is read from "assets/graphics/<scale folder>/sprite-<sprite id>-<animation id>.png"
// and cut into one image per frame (row by row, left to right) when the sprite's atlas is active;
// until then, and after unloading, every frame is the shared 1 x 1 placeholder UNLOADED (the
// animation then holds no list of frames: sprites are kept for the run, most of their animations
// unloaded).
//
// Looping animations of two or more frames run one shared clock each, advanced once per fixed
// step by updateAll; an actor shows it when the animation is also synchronised.
//
// Frames decoded because some scene showed the animation can be released once a later scene has
// not shown it (releaseFrames, run by the engine after a scene switch): the frames become the
// placeholder again and the animation is decoded anew, by the same loadGraphics, the next time an
// actor shows it while its atlas is active (show). Releasing drops this animation's references
// only: an image a script or a display object still holds stays as it is.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <box2d/b2_shape.h>

#include "platform/display/BitmapData.h"
#include "virelon/utils/SortedIdTable.h"

namespace virelon::models {

class Sprite;

// A box mask of an animation for simple physics, as stored: size, offset in the frame, whether it
// is solid and its collision group (-1000: the actor's own). Each actor makes its own mask from it.
struct HitboxDef {
  int32_t width = 0;
  int32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool solid = true;
  int32_t groupID = 0;
  bool operator==(const HitboxDef&) const = default;
};

// A fixture definition of an animation for normal physics: the shape in physics units relative
// to the frame centre (a decomposed polygon gives several convex pieces; none when the stored
// outline made no Box2D shape), and the fixture's material, sensor flag and group (-1000: the
// body's own).
struct FixtureDef {
  std::vector<std::shared_ptr<b2Shape>> shapes;
  double density = 0;
  double friction = 0.2;
  double restitution = 0;
  bool isSensor = false;
  int32_t groupID = 3;
};

class Animation {
 public:
  using Frames = std::vector<std::shared_ptr<platform::BitmapData>>;
  // The shapes by their stored ids, in id order. Kept for the run with their sprite: a sorted
  // vector holds them in one block without spare room, where a tree spent a node on each.
  using SimpleShapes = utils::SortedIdTable<HitboxDef>;
  using PhysicsShapes = utils::SortedIdTable<std::shared_ptr<FixtureDef>>;

  Animation(int32_t animID, std::string animName, Sprite* parent, SimpleShapes simpleShapes,
            PhysicsShapes physicsShapes, bool looping, bool sync, int32_t imgWidth,
            int32_t imgHeight, double originX, double originY, std::vector<int32_t> durations, int32_t frameCount,
            int32_t framesAcross, int32_t framesDown);
  ~Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  void loadGraphics();
  void unloadGraphics();
  // An actor shows the animation or reads its frames: marks it shown in the current scene, and
  // decodes frames released by releaseFrames when the sprite's atlas is active.
  void show();
  // Drops the decoded frames (without disposing them: other holders keep theirs) until the
  // animation is next shown. Nothing for an animation that is not loaded.
  void releaseFrames();
  // Lets each decoded frame give up its CPU copy where it can be decoded again from its file
  // (BitmapData::dropDecodedCopy); the frames stay loaded and readable. Answers whether any did.
  bool giveUpDecodedFrames();
  // True when the first frame still has its pixels; otherwise traces which sprite's images were
  // given up to the GPU and answers false.
  bool checkImageReadable() const;
  // Advances the shared clock by `elapsed` ms: at most one frame per call, the remainder kept.
  void update(double elapsed);

  // The shared clocks of every looping animation of two or more frames.
  static void updateAll(double elapsed);
  static void resetStatics();
  // A scene is being built (restart: the one that ran last, built again): show() marks
  // animations with this visit from now on.
  static void enterScene(bool restart);
  // Whether an actor showed the animation in the scene now running, or in the run just before
  // it of the same scene (a restarted level keeps what its last run showed).
  bool shownLately() const;
  static const std::shared_ptr<platform::BitmapData>& unloadedImage();
  // The frame shown at `index`: the decoded image while the graphics are loaded, the placeholder
  // while they are not; null past the last frame. A placeholder animation (no sprite) has one.
  const std::shared_ptr<platform::BitmapData>& frame(size_t index) const;
  size_t frameSlots() const { return parent != nullptr ? size_t(frameCount) : 1; }
  static const std::vector<Animation*>& allAnimations() { return all(); }

  // The members run from the widest to the narrowest, so that no padding lies between them: every
  // animation of every sprite a scene used is kept for the run.
  std::string animName;
  Sprite* parent;  // the owning sprite (it owns this animation); null for placeholders
  SimpleShapes simpleShapes;
  PhysicsShapes physicsShapes;
  std::vector<int32_t> durations;
  // The decoded frames, one per frame while the graphics are loaded; empty otherwise (read them
  // through frame()).
  Frames frames;
  double originX;
  double originY;
  double sharedTimer = 0;
  // The scene visit (counted by enterScene) in which an actor last showed the animation; 0: none.
  uint64_t lastShownVisit = 0;
  int32_t sharedFrameIndex = 0;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  int32_t imgWidth;
  int32_t imgHeight;
  int32_t frameCount;
  int32_t framesAcross;
  int32_t framesDown;
  int32_t animID;
  bool looping;
  bool sync;
  bool graphicsLoaded = false;
  // Whether the frames were given up by releaseFrames and have not been loaded since.
  bool released = false;

 private:
  // The looping animations whose clocks updateAll advances. Never destroyed: an animation held by
  // a static of its own may go after any other static at the program's end, and still leaves it.
  static std::vector<Animation*>& all();
  static inline uint64_t visit_ = 0;
  static inline bool restart_ = false;
};

using AnimationPtr = std::shared_ptr<Animation>;

}  // namespace virelon::models
