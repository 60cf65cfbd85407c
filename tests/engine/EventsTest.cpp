// Platform-service events: which pending events reach which listener.
#include <gtest/gtest.h>

#include "virelon/event/EventMaster.h"

using virelon::event::EventMaster;
using virelon::event::NativeListener;
using virelon::event::VirelonEvent;

namespace {

// Fills an EventMaster's lists through its add calls, then runs short-lived NativeListeners over
// them, each built from a list kind, an event code and a callback. One shared callback stores the
// arguments of each call in calls, so a check can see both how often it ran and with what. That
// record is emptied between checks, while the queue keeps its events until clear.
TEST(ServiceEvents, ListenersGetTheEventsOfTheirKindAndType) {
  EventMaster q;
  ASSERT_EQ(q.eventTable.size(), 3u);
  q.clear();
  for (const auto& [kind, list] : q.eventTable) EXPECT_TRUE(list.empty());

  q.addAdEvent(std::make_shared<VirelonEvent>(VirelonEvent::AD_LOADED));
  q.addAdEvent(std::make_shared<VirelonEvent>(VirelonEvent::AD_CLICKED));
  q.addKeyboardEvent(std::make_shared<VirelonEvent>(VirelonEvent::KEYBOARD_DONE, core::Value("typed")));
  q.addKeyboardEvent(std::make_shared<VirelonEvent>(VirelonEvent::KEYBOARD_DONE));
  // Filed by the operation: a keyboard code in the game-centre list stays there.
  q.addGameCenterEvent(std::make_shared<VirelonEvent>(VirelonEvent::KEYBOARD_DONE, core::Value("gc")));

  std::vector<std::vector<core::Value>> calls;
  // args is only a view, so the values are copied out for the checks made after the call has
  // returned.
  auto record = core::Value::function([&](std::span<const core::Value> args) {
    calls.emplace_back(args.begin(), args.end());
    return core::Value();
  });
  NativeListener(EventMaster::TYPE_ADS, VirelonEvent::AD_LOADED, record).checkEvents(q);
  ASSERT_EQ(calls.size(), 1u);
  // An ad event calls back without arguments, and AD_CLICKED in the same list is passed over.
  EXPECT_TRUE(calls[0].empty());

  calls.clear();
  NativeListener(EventMaster::TYPE_KEYBOARD, VirelonEvent::KEYBOARD_DONE, record).checkEvents(q);
  // Both events match, in the order they were added; the one built without a value arrives as an
  // empty string, not as a call without arguments.
  EXPECT_EQ(calls, (std::vector<std::vector<core::Value>>{{core::Value("typed")}, {core::Value("")}}));

  calls.clear();
  NativeListener(EventMaster::TYPE_GAMECENTER, VirelonEvent::KEYBOARD_DONE, record).checkEvents(q);
  EXPECT_EQ(calls, (std::vector<std::vector<core::Value>>{{core::Value("gc")}}));

  // Delivery leaves the events in place; clear empties the lists.
  calls.clear();
  NativeListener(EventMaster::TYPE_ADS, VirelonEvent::AD_LOADED, record).checkEvents(q);
  EXPECT_EQ(calls.size(), 1u);
  q.clear();
  calls.clear();
  NativeListener(EventMaster::TYPE_ADS, VirelonEvent::AD_LOADED, record).checkEvents(q);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
