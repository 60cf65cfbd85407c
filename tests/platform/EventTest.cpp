/*
 * Checks the order in which event listeners run and what a running listener may change. Most cases
 * append to a string or vector from inside the listeners and then compare that record with the
 * expected sequence, so a wrong order and a missing or extra call both show. The first three tests
 * use a bare dispatcher; the later ones build small trees of display objects, some under a Stage,
 * to follow bubbling, stage events and broadcasts. The listeners capture locals by reference, so
 * those locals must outlive the dispatch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"

namespace platform {
namespace {

TEST(EventDispatch, PriorityThenRegistrationOrder) {
  struct Reg {
    std::string name;
    int priority;
  };
  const std::vector<Reg> regs = {{"a0", 0}, {"b2", 2}, {"c0", 0}, {"d-1", -1}, {"e2", 2}, {"f5", 5}};
  EventDispatcher d;
  std::string order;
  for (const auto& r : regs)
    d.addEventListener(
        "x", [&order, n = r.name](Event&) { order += n + " "; }, r.priority);
  Event e("x");
  d.dispatchEvent(e);
  // Higher priority goes first and ties keep the order of registration: f5, then b2 and e2 at 2,
  // a0 and c0 at 0, and the negative d-1 last.
  EXPECT_EQ(order, "f5 b2 e2 a0 c0 d-1 ");
}

TEST(EventDispatch, RemovalAndAdditionDuringDispatch) {
  EventDispatcher d;
  std::string order;
  // Declared before the listeners because they capture these by reference; the first one reads
  // second when the event fires, by which time the real id has been stored.
  ListenerId second = 0, third = 0;
  d.addEventListener("x", [&](Event&) {
    order += "1";
    d.removeEventListener("x", second);                      // not yet called: skipped in this dispatch
    d.addEventListener("x", [&](Event&) { order += "N"; });  // waits for the next event
  });
  second = d.addEventListener("x", [&](Event&) { order += "2"; });
  third = d.addEventListener("x", [&](Event&) {
    order += "3";
    d.removeEventListener("x", third);  // removing itself is fine
  });
  Event e1("x");
  d.dispatchEvent(e1);
  EXPECT_EQ(order, "13");
  order.clear();
  Event e2("x");
  d.dispatchEvent(e2);
  // Listener 1 adds another N on this pass too, but that one waits again, so just the N from the
  // first event runs; 2 and 3 are gone.
  EXPECT_EQ(order, "1N");
  EXPECT_FALSE(d.removeEventListener("x", second)) << "already removed";
  EXPECT_FALSE(d.removeEventListener("y", 1)) << "unknown type";
}

TEST(EventDispatch, StopImmediatePropagationAndPreventDefault) {
  EventDispatcher d;
  int calls = 0;
  d.addEventListener("x", [&](Event& e) {
    ++calls;
    e.stopImmediatePropagation();
    e.preventDefault();
  });
  d.addEventListener("x", [&](Event&) { ++calls; });
  Event plain("x");
  EXPECT_TRUE(d.dispatchEvent(plain)) << "a non-cancelable event cannot be prevented";
  EXPECT_EQ(calls, 1);
  Event cancelable("x", false, true);
  EXPECT_FALSE(d.dispatchEvent(cancelable));
}

TEST(EventDispatch, BubblingReachesAncestorsUnlessStopped) {
  auto root = std::make_shared<Sprite>();
  auto mid = std::make_shared<Sprite>();
  auto leaf = std::make_shared<Sprite>();
  root->addChild(mid);
  mid->addChild(leaf);
  std::string order;
  for (auto* o : {root.get(), mid.get(), leaf.get()}) {
    o->addEventListener("ping", [&order, o, &leaf, &mid](Event& e) {
      order += o == leaf.get() ? "leaf" : (o == mid.get() ? "mid" : "root");
      order += e.eventPhase() == EventPhase::AtTarget ? "@ " : "^ ";
      EXPECT_EQ(e.target(), leaf.get());
      EXPECT_EQ(e.currentTarget(), o);
    });
  }
  Event bubbling("ping", true);
  leaf->dispatchEvent(bubbling);
  EXPECT_EQ(order, "leaf@ mid^ root^ ");

  order.clear();
  Event flat("ping", false);
  leaf->dispatchEvent(flat);
  EXPECT_EQ(order, "leaf@ ");

  order.clear();
  // Registered after the recording listener on mid, so mid is still written down before the event
  // is kept from root.
  mid->addEventListener("ping", [](Event& e) { e.stopPropagation(); });
  Event stopped("ping", true);
  leaf->dispatchEvent(stopped);
  EXPECT_EQ(order, "leaf@ mid^ ") << "the rest of mid's listeners run, root's do not";
}

TEST(EventDispatch, AddedToStageRunsInsideAddChildForTheWholeSubtree) {
  Stage stage(100, 100);
  auto parent = std::make_shared<Sprite>();
  auto child = std::make_shared<Sprite>();
  parent->addChild(child);
  std::vector<std::string> log;
  parent->addEventListener(events::kAddedToStage, [&](Event&) {
    log.push_back("parent");
    EXPECT_EQ(parent->stage(), &stage) << "already on stage when the listener runs";
  });
  child->addEventListener(events::kAddedToStage, [&](Event&) { log.push_back("child"); });
  child->addEventListener(events::kRemovedFromStage, [&](Event&) {
    log.push_back("child-removed");
    EXPECT_EQ(child->stage(), &stage) << "still on stage when told it leaves";
  });

  auto offStage = std::make_shared<Sprite>();
  offStage->addChild(std::make_shared<Sprite>());
  EXPECT_TRUE(log.empty());

  stage.addChild(parent);
  EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
  log.clear();
  // Only child listens for removal, so one entry is expected. The event fires while stage() still
  // gives the old stage, and the pointer is null once removeChild has returned.
  stage.removeChild(parent.get());
  EXPECT_EQ(log, (std::vector<std::string>{"child-removed"}));
  EXPECT_EQ(child->stage(), nullptr);
}

TEST(EventDispatch, BroadcastReachesEveryListeningObjectOnStage) {
  Stage stage(10, 10);
  auto a = std::make_shared<Sprite>();
  auto b = std::make_shared<Shape>();
  a->addChild(b);
  stage.addChild(a);
  auto detached = std::make_shared<Sprite>();
  std::string order;
  stage.addEventListener(events::kEnterFrame, [&](Event&) { order += "stage "; });
  a->addEventListener(events::kEnterFrame, [&](Event&) {
    order += "a ";
    a->removeChild(b.get());  // b left the stage: not called this frame
  });
  b->addEventListener(events::kEnterFrame, [&](Event&) { order += "b "; });
  detached->addEventListener(events::kEnterFrame, [&](Event&) { order += "detached "; });
  stage.broadcast(events::kEnterFrame);
  EXPECT_EQ(order, "stage a ");
}

TEST(EventDispatch, ListenerMayDestroyItsTarget) {
  auto holder = std::make_shared<Sprite>();
  auto victim = std::make_shared<Sprite>();
  holder->addChild(victim);
  std::weak_ptr<Sprite> weak = victim;
  int after = 0;
  victim->addEventListener("x", [&](Event&) {
    holder->removeChild(victim.get());
    victim.reset();
  });
  victim->addEventListener("x", [&](Event&) { ++after; });
  Event e("x", true);
  // The temporary shared_ptr from lock() lasts until the end of this statement and keeps the
  // object alive after the first listener drops the other two owners. Once it goes, weak expires
  // even though e is still in scope, so the event must not own its target.
  weak.lock()->dispatchEvent(e);
  EXPECT_EQ(after, 1) << "the object lives until its dispatch ends";
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace platform
