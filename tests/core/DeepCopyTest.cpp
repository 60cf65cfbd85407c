/*
 * Checks deep copying and deep comparison of values, from plain scalars through nested and cyclic
 * containers to reflected objects. Two kinds of equality work together here: == on lists, maps and
 * objects asks whether both sides are the same instance, while deepEquals compares structure. A
 * good copy is therefore unequal by == and equal by deepEquals. Node and Fixed differ in having a
 * factory, which decides whether an object is copied or shared. Tests that build cycles must take
 * them apart before they end.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/ClassInfo.h"
#include "core/Object.h"
#include "core/Value.h"
#include "core/ValuePrinter.h"

namespace {

using core::Value;

// Breaks the reference cycles a test made, so that the leak checker sees none.
void breakCycles(std::initializer_list<Value> values) {
  // Emptying a container drops the references it holds, which is enough to open a cycle running
  // through it. Other kinds of value are passed over, so cycles through object fields have to be
  // undone by hand.
  for (const Value& v : values) {
    if (auto* l = v.getIfList()) l->clear();
    if (auto* m = v.getIfMap()) m->clear();
  }
}

TEST(DeepCopy, CopiesNestedContainersIndependently) {
  const Value original = Value::map({{"n", 1},
                                     {"f", 1.0},
                                     {"s", "text"},
                                     {"b", true},
                                     {"null", Value()},
                                     {"list", Value::list({1, Value::map({{"deep", 2.5}})})}});
  const Value copy = core::deepCopy(original);
  EXPECT_TRUE(core::deepEquals(copy, original));
  // The same instance would also pass the deepEquals check above, so this line is what proves that
  // a copy was made.
  EXPECT_NE(copy, original);  // a different map
  const Value list = copy.asMap()->get("list");
  EXPECT_NE(list, original.asMap()->get("list"));
  // The kinds are checked one by one so that 1 and 1.0 cannot trade places on the way.
  EXPECT_EQ(copy.asMap()->get("n").kind(), Value::Kind::Int);
  EXPECT_EQ(copy.asMap()->get("f").kind(), Value::Kind::Float);

  // Changing the copy at any depth leaves the original alone.
  list.asList()->at(1).asMap()->set("deep", 0);
  copy.asMap()->set("n", 2);
  // The nested map sits two levels down, inside the list, so a copy that shared either level would
  // show 0 here instead of 2.5.
  EXPECT_EQ(original.asMap()->get("list").asList()->at(1).asMap()->get("deep"), Value(2.5));
  EXPECT_EQ(original.asMap()->get("n"), Value(1));
}

TEST(DeepCopy, ScalarsAsTheyAreFunctionsBecomeNull) {
  for (const Value& v : {Value(3), Value(-0.5), Value("s"), Value(false), Value()})
    EXPECT_TRUE(core::deepEquals(core::deepCopy(v), v)) << v.toString();
  const Value fn = Value::function([](std::span<const Value>) { return Value(1); });
  EXPECT_TRUE(core::deepCopy(fn).isNull());
  // Inside a container the function's slot is kept and holds null; had the entry been dropped,
  // index 0 would hold the 1.
  const Value copy = core::deepCopy(Value::list({fn, 1}));
  EXPECT_TRUE(copy.asList()->at(0).isNull());
}

TEST(DeepCopy, SharedPartsStaySharedAndCyclesStayCycles) {
  const Value shared = Value::list({1});
  const Value outer = Value::list({shared, shared, Value::map({{"again", shared}})});
  const Value copy = core::deepCopy(outer);
  // This reference points into the list owned by copy, which has to stay alive while items is in
  // use.
  const core::List& items = *copy.asList();
  EXPECT_EQ(items[0], items[1]);  // one copy of the shared list...
  EXPECT_EQ(items[2].asMap()->get("again"), items[0]);
  EXPECT_NE(items[0], shared);  // ...that is not the original

  // A list and a map that reach each other and themselves.
  const Value list = Value::list({1});
  const Value map = Value::map();
  // After these pushes list is [1, list, map], and map holds both list and itself, so the copier
  // meets each container again while still busy with it.
  list.getIfList()->push_back(list);
  list.getIfList()->push_back(map);
  map.getIfMap()->set("list", list);
  map.getIfMap()->set("self", map);
  const Value c = core::deepCopy(list);
  ASSERT_TRUE(c.isList());
  EXPECT_NE(c, list);
  // The inner reference must lead to the new list; pointing back to the original would leave the
  // copy tied to it.
  EXPECT_EQ(c.asList()->at(1), c);
  const Value cm = c.asList()->at(2);
  EXPECT_NE(cm, map);
  EXPECT_EQ(cm.asMap()->get("list"), c);
  EXPECT_EQ(cm.asMap()->get("self"), cm);
  EXPECT_TRUE(core::deepEquals(c, list));
  // Comes last because the checks above read the contents that this empties. Original and copy
  // each form their own cycle, so all four are listed.
  breakCycles({list, map, c, cm});
}

TEST(DeepEquals, StrictStructuralComparison) {
  // By the usual floating point rule NaN differs from itself, yet the table expects deepEquals to
  // treat two NaNs as equal.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Functions compare by identity: fn equals itself, while another function with the same body
  // does not.
  const Value fn = Value::function([](std::span<const Value>) { return Value(); });
  struct Case {
    Value a, b;
    bool equal;
  };
  const Case cases[] = {
      {Value(1), Value(1.0), false},  // Int and Float are different here
      {Value(true), Value(1), false},
      {Value(nan), Value(nan), true},
      {Value(0.0), Value(-0.0), true},
      {Value("a"), Value("a"), true},
      {Value(), Value(), true},
      {Value::list({1, "x"}), Value::list({1, "x"}), true},
      {Value::list({1, "x"}), Value::list({1}), false},
      {Value::list({1}), Value::list({1.0}), false},
      {Value::map({{"a", 1}, {"b", 2}}), Value::map({{"a", 1}, {"b", 2}}), true},
      {Value::map({{"a", 1}, {"b", 2}}), Value::map({{"b", 2}, {"a", 1}}), false},  // order counts
      {Value::map({{"a", 1}}), Value::map({{"b", 1}}), false},
      {Value::map({{"a", Value::list()}}), Value::map({{"a", Value::map()}}), false},
      {fn, fn, true},
      {fn, Value::function([](std::span<const Value>) { return Value(); }), false},
  };
  // Both values are printed on failure, since the loop gives no row number.
  for (const Case& c : cases)
    EXPECT_EQ(core::deepEquals(c.a, c.b), c.equal) << c.a.toString() << " vs " << c.b.toString();
}

TEST(DeepEquals, TerminatesOnCycles) {
  // a = [1, a] and b = [1, b] have the same shape; d = [2, d] does not.
  const Value a = Value::list({1}), b = Value::list({1}), d = Value::list({2});
  // A list can hold itself only once it exists, so the cycle is closed by a push after
  // construction.
  a.getIfList()->push_back(a);
  b.getIfList()->push_back(b);
  d.getIfList()->push_back(d);
  EXPECT_TRUE(core::deepEquals(a, b));
  EXPECT_FALSE(core::deepEquals(a, d));
  // A two-step cycle against a one-step one: [1, [1, ...]] unrolls to the same infinite tree.
  const Value e = Value::list({1}), f = Value::list({1});
  e.getIfList()->push_back(f);
  f.getIfList()->push_back(e);
  // Walked in step, the pairs are (a, e), then (a, f), then (a, e) again. Every pair agrees on the
  // leading 1, and a comparison that did not recognise a repeated pair would never finish.
  EXPECT_TRUE(core::deepEquals(a, e));
  breakCycles({a, b, d, e, f});
}

// ---- Objects -------------------------------------------------------------------------------------

struct Node : core::Object {
  CORE_REFLECTED_CLASS()
  int32_t id = 0;
  core::Value payload;
  std::shared_ptr<Node> next;
  int32_t notReflected = 0;
};

const core::ClassInfo& Node::staticClassInfo() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid. notReflected is left out of the fields on purpose, for the copy test below.
  static const core::ClassInfo info = core::ClassBuilder<Node>("test.Node")
                                          .field("id", &Node::id)
                                          .field("payload", &Node::payload)
                                          .field("next", &Node::next)
                                          .factory()
                                          .build();
  return info;
}

// Has fields but no factory: copies share it.
struct Fixed : core::Object {
  CORE_REFLECTED_CLASS()
  int32_t id = 0;
};

const core::ClassInfo& Fixed::staticClassInfo() {
  // Without a factory call here there is no way to make a new instance, which is why a deep copy
  // keeps the original pointer.
  static const core::ClassInfo info =
      core::ClassBuilder<Fixed>("test.Fixed").field("id", &Fixed::id).build();
  return info;
}

TEST(DeepCopy, ObjectsWithFactoryAndFieldsAreCopiedFieldByField) {
  auto node = std::make_shared<Node>();
  node->id = 7;
  node->payload = Value::list({1, 2});
  node->notReflected = 99;
  auto fixed = std::make_shared<Fixed>();
  auto plain = std::make_shared<core::Object>();  // no fields, no factory

  const Value copy = core::deepCopy(Value::list({node, fixed, plain}));
  const auto copiedNode = copy.asList()->at(0).objectAs<Node>();
  ASSERT_NE(copiedNode, nullptr);
  EXPECT_NE(copiedNode, node);
  EXPECT_EQ(copiedNode->id, 7);
  // The copy starts as a fresh Node with the default 0, and the 99 is not carried over.
  EXPECT_EQ(copiedNode->notReflected, 0);  // only reflected fields travel
  // The field's value is deep copied too: a new list with the same contents, not a second
  // reference to the old one.
  EXPECT_NE(copiedNode->payload, node->payload);
  EXPECT_TRUE(core::deepEquals(copiedNode->payload, node->payload));
  EXPECT_EQ(copy.asList()->at(1), Value(fixed));
  EXPECT_EQ(copy.asList()->at(2), Value(plain));
}

TEST(DeepCopy, ObjectGraphsKeepTheirShape) {
  // a -> b -> a, and a's payload holds a itself.
  auto a = std::make_shared<Node>();
  auto b = std::make_shared<Node>();
  a->id = 1;
  b->id = 2;
  a->next = b;
  b->next = a;
  a->payload = Value::list({Value(a)});
  const Value copy = core::deepCopy(Value(a));
  const auto ca = copy.objectAs<Node>();
  ASSERT_NE(ca, nullptr);
  ASSERT_NE(ca->next, nullptr);
  EXPECT_NE(ca, a);
  EXPECT_NE(ca->next, b);
  EXPECT_EQ(ca->next->id, 2);
  // Following next twice returns to the start within the copy, so a was copied once although it is
  // reached by three routes: directly, through b and through its own payload.
  EXPECT_EQ(ca->next->next, ca);
  EXPECT_EQ(ca->payload.asList()->at(0), Value(ca));
  // The braces hold their own shared pointers, so the node behind ca->next survives until its turn
  // even after ca has let go of it. Payload and next are both cleared because each closes a cycle.
  for (const auto& n : {a, b, ca, ca->next}) {
    n->payload = Value();
    n->next.reset();
  }
}

}  // namespace
