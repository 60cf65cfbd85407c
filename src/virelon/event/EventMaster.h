#pragma once
// Notifications from outside services (advertising, a game-centre service, an on-screen
// keyboard) for game scripts. A service records a VirelonEvent in the engine's EventMaster by
// kind of service; a NativeListener hands the events of its kind and type to its callback.
//
// On this platform no service exists: scripts can register listeners, and nothing is delivered.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Value.h"

namespace virelon::event {

struct VirelonEvent {
  static inline int32_t AD_USER_OPEN = 100;
  static inline int32_t AD_USER_CLOSE = 101;
  static inline int32_t AD_LOADED = 102;
  static inline int32_t AD_FAILED = 103;
  static inline int32_t AD_CLICKED = 104;
  static inline int32_t FULL_AD_USER_OPEN = 105;
  static inline int32_t FULL_AD_USER_CLOSE = 106;
  static inline int32_t FULL_AD_LOADED = 107;
  static inline int32_t FULL_AD_FAILED = 108;
  static inline int32_t FULL_AD_CLICKED = 109;
  static inline int32_t GAME_CENTER_READY = 300;
  static inline int32_t GAME_CENTER_SCORE = 301;
  static inline int32_t GAME_CENTER_ACHIEVEMENT = 302;
  static inline int32_t GAME_CENTER_ACHIEVEMENT_RESET = 303;
  static inline int32_t GAME_CENTER_READY_FAIL = 304;
  static inline int32_t GAME_CENTER_SCORE_FAIL = 305;
  static inline int32_t GAME_CENTER_ACHIEVEMENT_FAIL = 306;
  static inline int32_t GAME_CENTER_ACHIEVEMENT_RESET_FAIL = 307;
  static inline int32_t KEYBOARD_EVENT = 400;
  static inline int32_t KEYBOARD_DONE = 401;
  static inline int32_t KEYBOARD_SHOW = 402;
  static inline int32_t KEYBOARD_HIDE = 403;

  // A null payload becomes "".
  explicit VirelonEvent(int32_t type, const core::Value& data1 = {});

  int32_t type;
  std::string data1;
};

class EventMaster {
 public:
  static inline int32_t TYPE_ADS = 1;
  static inline int32_t TYPE_GAMECENTER = 3;
  static inline int32_t TYPE_KEYBOARD = 4;

  // One empty list per kind.
  EventMaster();

  // The list is chosen by the operation, whatever the event's own type.
  void addAdEvent(std::shared_ptr<VirelonEvent> e);
  void addGameCenterEvent(std::shared_ptr<VirelonEvent> e);
  void addKeyboardEvent(std::shared_ptr<VirelonEvent> e);
  // Empties each kind's list in place.
  void clear();

  // kind -> pending events of that kind.
  std::map<int32_t, std::vector<std::shared_ptr<VirelonEvent>>> eventTable;
};

class NativeListener {
 public:
  NativeListener(int32_t metaType, int32_t type, core::Value fn);

  // Calls fn for each pending event of this listener's kind and type: with no argument for ads,
  // with the event's data1 for the game centre and the keyboard. Events stay in the table.
  void checkEvents(EventMaster& q);

  int32_t metaType;
  int32_t type;
  core::Value fn;
};

}  // namespace virelon::event
