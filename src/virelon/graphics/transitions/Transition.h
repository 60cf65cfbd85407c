#pragma once
// A scene transition: the leaving one runs before a scene change, the entering one after it. The
// engine owns the two current transitions: it calls start() once when one begins, update(10) in
// every fixed step and draw() in every frame while it is the running one, and cleanup() once when
// it is done with it. An effect draws only into display objects of its own, which it places on the
// engine's transition layer, and calls stop() (normally from a tween's completion) when its time is
// up. The plain transition shows nothing; with duration 0 it is active and complete at once,
// otherwise neither (it then never completes and is replaced by the next scene change).
#include <string>

#include "core/Object.h"

namespace virelon::graphics {

// A value scripts hold ("virelon.graphics.transitions.Transition"): its duration and direction
// read by name, and it is handed back to the scene switch.
class Transition : public core::Object {
  CORE_REFLECTED_CLASS()

 public:
  static inline const std::string IN = "in";
  static inline const std::string OUT = "out";
  static inline const std::string THROUGH = "through";

  explicit Transition(double durationSeconds = 0)
      : duration(durationSeconds), active_(durationSeconds == 0), complete_(durationSeconds == 0) {}
  virtual ~Transition() = default;

  virtual void start() {}
  virtual void cleanup() {}
  virtual void update(double /*elapsedMs*/) {}
  virtual void draw() {}

  void stop() { complete_ = true; }
  void reset() { complete_ = false; }
  void deactivate() { active_ = false; }
  bool isActive() const { return active_; }
  bool isComplete() const { return complete_; }
  double getDuration() const { return duration; }

  double duration;
  std::string direction;  // Transition::IN or OUT for the shaped effects; unread by the fades

 protected:
  bool active_;
  bool complete_;
};

}  // namespace virelon::graphics
