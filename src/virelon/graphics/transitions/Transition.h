#pragma once
// A scene transition: the leaving one runs before a scene change, the entering one after it. The
// plain one shows nothing; with duration 0 it is active and complete at once, otherwise neither
// (it then never completes and is replaced by the next scene change). The shaped transitions
// derive and add their display objects to the engine's transition layer in start().
namespace virelon::graphics {

class Transition {
 public:
  explicit Transition(double durationSeconds = 0)
      : duration(durationSeconds), active_(durationSeconds == 0), complete_(durationSeconds == 0) {}
  virtual ~Transition() = default;

  virtual void start() {}
  virtual void cleanup() {}
  virtual void update(double /*elapsedMs*/) {}
  virtual void draw() {}

  bool isActive() const { return active_; }
  bool isComplete() const { return complete_; }
  void deactivate() { active_ = false; }
  void reset() { complete_ = false; }

  double duration;

 protected:
  bool active_;
  bool complete_;
};

}  // namespace virelon::graphics
