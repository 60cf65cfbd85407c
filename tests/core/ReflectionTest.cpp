/*
 * Builds two small reflected classes, one derived from the other, and reaches their members by
 * name through the class info. A lookup starts at the object's own class and goes on to its base,
 * and values are converted on the way in and out. The later tests build class infos by hand to
 * check ordering and name clashes, and use local registries to find and create classes by name.
 * Class infos are compared by address, so each one has to be a single long-lived object.
 */
#include "core/ClassInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/ValuePrinter.h"

namespace {

using core::Value;

// The base of the pair. Its describe is not virtual, so a call by name picks a version through the
// class info, not through C++ dispatch.
struct Shape : core::Object {
  CORE_REFLECTED_CLASS()
  int32_t id = 0;
  std::string name;
  std::string describe() const { return "shape " + name; }
};

// The info is built on the first call and lives until the program ends, so pointers to it held by
// subclasses and registries stay valid.
const core::ClassInfo& Shape::staticClassInfo() {
  static const core::ClassInfo info = core::ClassBuilder<Shape>("test.Shape")
                                          .field("id", &Shape::id)
                                          .field("name", &Shape::name)
                                          .method("describe", &Shape::describe)
                                          .factory()
                                          .build();
  return info;
}

// Has a field for each conversion tested below: float, bool, a Value of free kind, a list
// reference and an object reference, next to the int and string inherited from Shape.
struct Circle : Shape {
  CORE_REFLECTED_CLASS()
  double radius = 1;
  bool filled = false;
  Value tag;
  core::ListRef points;
  std::shared_ptr<Shape> parent;
  // Not registered as a field; the test reads it directly to see that grow really ran.
  int32_t grows = 0;

  // The factor 3 keeps results exact, so a radius of 1 gives precisely 3.0.
  double area() const { return 3 * radius * radius; }
  void grow(double by) {
    radius += by;
    ++grows;
  }
  int32_t add(int32_t a, int32_t b) const { return a + b; }
  std::string describe() const { return "circle " + name; }
  double diameter() const { return 2 * radius; }
  void setDiameter(double d) { radius = d / 2; }
};

// Asking for Shape's info while building this one makes sure the base exists first, whichever
// class is used first.
const core::ClassInfo& Circle::staticClassInfo() {
  static const core::ClassInfo info =
      core::ClassBuilder<Circle>("test.Circle", &Shape::staticClassInfo())
          .field("radius", &Circle::radius)
          .field("filled", &Circle::filled)
          .field("tag", &Circle::tag)
          .field("points", &Circle::points)
          .field("parent", &Circle::parent)
          .field("baseId", &Circle::id)  // a base's member under another name
          .property("diameter", &Circle::diameter, &Circle::setDiameter)
          .method("area", &Circle::area)
          .method("grow", &Circle::grow)
          .method("add", &Circle::add)
          .method("describe", &Circle::describe)  // hides the base's
          .method("sum", [](Circle&, std::span<const Value> args) {
            double total = 0;
            // A lambda taking the argument span gets the values unconverted and in any number.
            // asFloat takes Int as well as Float, so 1, 2.5 and 3 add up to 6.5.
            for (const Value& v : args) total += v.asFloat();
            return total;
          })
          .method("rename", [](Circle& c, std::span<const Value> args) { c.name = args[0].asString(); })
          .factory([](std::span<const Value> args) {
            // The object must be created inside a shared_ptr, or shared_from_this on it would
            // throw.
            auto c = std::make_shared<Circle>();
            // Without arguments the default radius of 1 stays.
            if (!args.empty()) c->radius = args[0].asFloat();
            return c;
          })
          .build();
  return info;
}

// A subclass without class info of its own answers with its base's.
struct Unreflected : Circle {};

TEST(Reflection, FieldsByNameWalkToTheBase) {
  Circle c;
  c.id = 4;
  c.name = "ring";
  c.radius = 2.5;
  EXPECT_EQ(c.getField("id"), Value(4));
  EXPECT_EQ(c.getField("id").kind(), Value::Kind::Int);
  EXPECT_EQ(c.getField("name"), Value("ring"));
  EXPECT_EQ(c.getField("radius").kind(), Value::Kind::Float);
  // The alias reads the same member as "id", although that member is declared in Shape.
  EXPECT_EQ(c.getField("baseId"), Value(4));
  EXPECT_EQ(c.getField("diameter"), Value(5.0));
  EXPECT_TRUE(c.hasField("name"));
  EXPECT_FALSE(c.hasField("missing"));
  EXPECT_TRUE(c.getField("missing").isNull());
  EXPECT_FALSE(c.setField("missing", 1));
  // The Int 9 is converted to double for the property's setter, which halves it to a radius of
  // 4.5.
  EXPECT_TRUE(c.setField("diameter", 9));
  EXPECT_EQ(c.radius, 4.5);

  Shape s;
  EXPECT_FALSE(s.hasField("radius"));  // a base knows nothing of its subclasses
  Unreflected u;
  u.radius = 3;
  EXPECT_EQ(u.getField("radius"), Value(3.0));
  // The same address, not an equal copy, shows that the subclass shares Circle's info.
  EXPECT_EQ(&u.classInfo(), &Circle::staticClassInfo());
}

TEST(Reflection, SettersConvert) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* field;
    Value in;
    Value stored;  // read back with getField, compared with deepEquals (kind-exact)
  };
  // Null resets a field to the zero of its type: 0, 0.0, false, empty text or a null reference.
  // Floats stored in an int field are truncated and then wrapped, so 3e9 becomes 3000000000 -
  // 4294967296 = -1294967296. For a bool, nonzero numbers are true and NaN is false.
  const Case cases[] = {
      {"id", Value(7), Value(7)},
      {"id", Value(2.9), Value(2)},
      {"id", Value(-2.9), Value(-2)},
      {"id", Value(3e9), Value(-1294967296)},  // wraps like every float-to-int conversion
      {"id", Value(nan), Value(0)},
      {"id", Value(true), Value(1)},
      {"id", Value(), Value(0)},
      {"radius", Value(3), Value(3.0)},
      {"radius", Value(false), Value(0.0)},
      {"radius", Value(), Value(0.0)},
      {"filled", Value(2), Value(true)},
      {"filled", Value(0.0), Value(false)},
      {"filled", Value(0.5), Value(true)},
      {"filled", Value(nan), Value(false)},
      {"filled", Value(), Value(false)},
      {"name", Value("n"), Value("n")},
      {"name", Value(), Value("")},
      {"tag", Value(1.0), Value(1.0)},
      {"tag", Value("t"), Value("t")},
      {"points", Value(), Value()},
  };
  for (const Case& c : cases) {
    Circle circle;
    // Start from values other than the expected false and empty text, so that a setter which
    // reports success without storing is noticed.
    circle.filled = true;
    circle.name = "old";
    ASSERT_TRUE(circle.setField(c.field, c.in)) << c.field;
    // The == of Value would not do here: it holds Int 3 and Float 3.0 equal and would miss a field
    // that reads back as the wrong kind.
    EXPECT_TRUE(core::deepEquals(circle.getField(c.field), c.stored))
        << c.field << " <- " << c.in.toString() << " reads " << circle.getField(c.field).toString();
  }
}

// An unknown field name makes setField return false, but a value of an unsuitable kind for a known
// field throws.
TEST(Reflection, SettersRejectValuesTheFieldCannotTake) {
  Circle c;
  EXPECT_THROW(c.setField("id", "12"), core::TypeError);  // text is not parsed
  EXPECT_THROW(c.setField("radius", Value::list()), core::TypeError);
  EXPECT_THROW(c.setField("filled", "yes"), core::TypeError);
  EXPECT_THROW(c.setField("name", 3), core::TypeError);  // numbers do not become text
  EXPECT_THROW(c.setField("points", Value::map()), core::TypeError);
  // A plain Object is not a Shape, so the reference cannot be narrowed to the field's type.
  EXPECT_THROW(c.setField("parent", Value(std::make_shared<core::Object>())), core::TypeError);
  // The failed conversions left the old values in place.
  EXPECT_EQ(c.id, 0);
  EXPECT_EQ(c.radius, 1.0);
}

TEST(Reflection, ReferenceFieldsShareWhatTheyAreGiven) {
  Circle c;
  const Value list = Value::list({1});
  ASSERT_TRUE(c.setField("points", list));
  EXPECT_EQ(c.points, list.asList());
  // Lists compare equal by identity, so this shows that the very list given comes back and not a
  // copy.
  EXPECT_EQ(c.getField("points"), list);

  auto other = std::make_shared<Circle>();  // a Circle is a Shape
  ASSERT_TRUE(c.setField("parent", Value(other)));
  EXPECT_EQ(c.parent, other);
  EXPECT_EQ(c.getField("parent"), Value(other));
  ASSERT_TRUE(c.setField("parent", Value()));
  EXPECT_EQ(c.parent, nullptr);
  EXPECT_TRUE(c.getField("parent").isNull());
}

TEST(Reflection, MethodsConvertArgumentsAndResults) {
  Circle c;
  c.name = "ring";
  EXPECT_EQ(c.callMethod("area"), Value(3.0));
  // The calls from here on build on one another: grow takes the radius from 1 to 2.5, and rename
  // sets the name that describe returns.
  EXPECT_EQ(c.callMethod("add", {2, 3.9}), Value(5));       // 3.9 converts to 3
  // The missing second argument is Null, which converts to 0, so the result is 2 + 0.
  EXPECT_EQ(c.callMethod("add", {2}), Value(2));            // a missing argument reads as Null
  EXPECT_EQ(c.callMethod("add", {1, 2, "extra"}), Value(3));  // extras are ignored
  EXPECT_TRUE(c.callMethod("grow", {1.5}).isNull());       // void gives Null
  EXPECT_EQ(c.radius, 2.5);
  EXPECT_EQ(c.grows, 1);
  EXPECT_EQ(c.callMethod("sum", {1, 2.5, 3}), Value(6.5));
  EXPECT_TRUE(c.callMethod("rename", {"disc"}).isNull());
  EXPECT_EQ(c.name, "disc");
  EXPECT_EQ(c.callMethod("describe"), Value("circle disc"));
  Shape s;
  s.name = "blob";
  // The same name on a Shape finds Shape's own version, untouched by the one that hides it in
  // Circle.
  EXPECT_EQ(s.callMethod("describe"), Value("shape blob"));
  EXPECT_TRUE(c.hasMethod("describe"));
  EXPECT_FALSE(s.hasMethod("area"));
  EXPECT_THROW(c.callMethod("add", {"a", 1}), core::TypeError);
}

TEST(Reflection, UnknownMethods) {
  Circle c;
  // An empty optional means that no such method exists, which differs from a method that ran and
  // returned Null.
  EXPECT_EQ(c.tryCallMethod("nope"), std::nullopt);
  ASSERT_TRUE(c.tryCallMethod("area").has_value());
  // Caught by hand because the message is checked too: it has to name the class and the method.
  try {
    c.callMethod("nope");
    FAIL() << "no exception";
  } catch (const core::TypeError& e) {
    EXPECT_STREQ(e.what(), "test.Circle has no method named \"nope\"");
  }
}

TEST(Reflection, FieldEnumerationOrderAndHiding) {
  // Static, because the derived info below keeps a pointer to it.
  static const core::ClassInfo base = [] {
    core::ClassInfo info("test.Base");
    for (const char* n : {"a", "shared", "b"})
      info.addField({n, [](const core::Object&) { return Value("base"); }, nullptr});
    return info;
  }();
  static const core::ClassInfo derived = [] {
    core::ClassInfo info("test.Derived", &base);
    for (const char* n : {"z", "shared"})
      info.addField({n, [](const core::Object&) { return Value("derived"); }, nullptr});
    return info;
  }();
  std::vector<std::string> names;
  derived.forEachField([&](const core::FieldInfo& f) { names.push_back(f.name); });
  // The class's own fields come first in the order they were added, then the base's. The base's
  // "shared" is skipped because the derived one was already visited.
  EXPECT_EQ(names, (std::vector<std::string>{"z", "shared", "a", "b"}));
  // The getters ignore the object they are given, so a plain Object serves for both classes.
  core::Object any;
  EXPECT_EQ(derived.findField("shared")->get(any), Value("derived"));
  EXPECT_EQ(derived.findField("a")->get(any), Value("base"));
  // Holds the class's own two fields, while the walk above also visits the two visible ones of the
  // base.
  EXPECT_EQ(derived.fields().size(), 2u);
}

// A repeated name throws at the call that adds it, even when it stands for a different member.
// Reusing a base's name is allowed, as Circle does with describe.
TEST(Reflection, DuplicateNamesInOneClassAreRejected) {
  core::ClassBuilder<Circle> builder("test.Dup");
  builder.field("r", &Circle::radius);
  EXPECT_THROW(builder.field("r", &Circle::id), std::logic_error);
  builder.method("m", &Circle::area);
  EXPECT_THROW(builder.method("m", &Circle::area), std::logic_error);
}

TEST(Reflection, ClassIdentityAndText) {
  Circle c;
  EXPECT_EQ(c.classInfo().name(), "test.Circle");
  EXPECT_EQ(c.classInfo().base(), &Shape::staticClassInfo());
  EXPECT_TRUE(c.isInstanceOf(Shape::staticClassInfo()));
  EXPECT_TRUE(c.isInstanceOf(core::Object::staticClassInfo()));
  EXPECT_FALSE(Shape().isInstanceOf(Circle::staticClassInfo()));
  EXPECT_EQ(c.toString(), "[object test.Circle]");
  EXPECT_EQ(core::Object::staticClassInfo().name(), "Object");
  EXPECT_EQ(core::Object::staticClassInfo().base(), nullptr);
  EXPECT_FALSE(core::Object::staticClassInfo().hasFactory());
}

TEST(Registry, FindsAndCreatesByName) {
  core::ClassRegistry reg;
  reg.add(Shape::staticClassInfo());
  reg.add(Circle::staticClassInfo());
  reg.add(Circle::staticClassInfo());  // again: no effect
  reg.add(core::Object::staticClassInfo());
  // Shape, Circle and Object; adding the same info twice counts once.
  EXPECT_EQ(reg.size(), 3u);

  EXPECT_EQ(reg.find("test.Circle"), &Circle::staticClassInfo());
  // Names match in full and with their case.
  EXPECT_EQ(reg.find("test.circle"), nullptr);
  EXPECT_EQ(reg.find("Circle"), nullptr);
  EXPECT_EQ(reg.create("test.Unknown"), nullptr);
  EXPECT_EQ(reg.create("Object"), nullptr);  // no factory

  // The registry returns the object as its common base type, so the concrete class has to be
  // recovered with a cast.
  auto shape = std::dynamic_pointer_cast<Shape>(reg.create("test.Shape"));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(&shape->classInfo(), &Shape::staticClassInfo());

  const Value args[] = {Value(4)};
  auto circle = std::dynamic_pointer_cast<Circle>(reg.create("test.Circle", args));
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->radius, 4.0);
  EXPECT_EQ(circle->shared_from_this(), circle);  // owned by a shared_ptr from the start
}

TEST(Registry, NameClashIsRejected) {
  // Has the name of Shape's info but is another object, which makes it a clash rather than a
  // harmless second add.
  static const core::ClassInfo impostor("test.Shape");
  core::ClassRegistry reg;
  reg.add(Shape::staticClassInfo());
  EXPECT_THROW(reg.add(impostor), std::logic_error);
  // The refused add left the first entry in place.
  EXPECT_EQ(reg.find("test.Shape"), &Shape::staticClassInfo());
  EXPECT_EQ(&core::registry(), &core::registry());
}

}  // namespace
