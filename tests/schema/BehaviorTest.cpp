// Behaviour definitions, placed behaviours and stored values into plain Values: keys, order,
// the "list" and "map" keywords, hidden attributes, and malformed or self-nested values.
#include <gtest/gtest.h>

#include <functional>

#include "core/Trace.h"
#include "mbs/io/MbsReader.h"
#include "mbswriter/MbsWriter.h"
#include "virelon/io/AttributeValues.h"
#include "virelon/io/BehaviorReader.h"
#include "virelon/io/MbsValue.h"
#include "virelon/io/BorrowedTexts.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"

using core::Value;
using virelon::io::AttributeValues;
using virelon::io::findPlacement;
using virelon::io::valuesMap;
using virelon::io::BehaviorReader;
namespace rec = virelon::io::mbs;

namespace {

using Obj = std::shared_ptr<mbs::MbsObject>;

// An image whose root is what `build` returns, and a reader over it.
struct Image {
  // The steps run in a fixed order: `build` writes into the writer, its result becomes the root,
  // `finish` yields the bytes, and only then may `damage` alter them, just before the reader takes
  // them over. A test can therefore note addresses in `build` and use them in `damage`.
  explicit Image(const std::function<mbs::MbsDynamic(mbs::tools::MbsWriter&)>& build,
                 const std::function<void(std::vector<uint8_t>&)>& damage = {})
      : reader(rec::Typedefs::get(), false, true) {
    mbs::tools::MbsWriter w(rec::Typedefs::get());
    w.header().setRoot(build(w));
    auto bytes = w.finish();
    if (damage) damage(bytes);
    reader.readData(std::move(bytes));
  }
  // The root must have been stored as an object: the cast's result is used without a check, so a
  // `build` that returns a plain number has no address to give.
  int32_t rootAddress() { return mbs::dynamicAs<mbs::MbsObject>(reader.getRoot())->getAddress(); }
  // `T` has to be the record kind that `build` put in the root list, since only the address is
  // taken over here and nothing compares the kinds. The list is made over this image's reader, so
  // the Image must outlive it.
  template <class T>
  std::unique_ptr<mbs::MbsListOf<T>> rootList() {
    auto list = std::make_unique<mbs::MbsListOf<T>>(reader);
    list->setAddress(rootAddress());
    return list;
  }
  mbs::MbsReader reader;
};

// The length is fixed by `allocateNew` before any item goes in. An item that is itself a list must
// already be in the same writer, so nested lists are written innermost first.
std::shared_ptr<mbs::MbsDynamicList> dynamicList(mbs::tools::MbsWriter& w, std::vector<mbs::MbsDynamic> items) {
  auto list = std::make_shared<mbs::MbsDynamicList>(w);
  list->allocateNew(static_cast<int32_t>(items.size()));
  for (const auto& item : items) list->writeObject(item);
  return list;
}

// Entries are stored in the order given and equal keys are not merged, so a test can store one key
// twice and see what reading makes of it.
std::shared_ptr<mbs::MbsListOf<rec::MbsMapElement>> mapList(mbs::tools::MbsWriter& w,
                                                             std::vector<std::pair<std::string, mbs::MbsDynamic>> entries) {
  auto list = std::make_shared<mbs::MbsListOf<rec::MbsMapElement>>(w);
  list->allocateNew(static_cast<int32_t>(entries.size()));
  for (const auto& [key, value] : entries) {
    rec::MbsMapElement& e = list->getNextObject();
    e.setKey(key);
    e.setValue(value);
  }
  return list;
}

std::string text(const Value& v) { return v.toString(); }

// Placements 3, 5 (disabled), 9 and 3 again come back as two: 3 first, then 9. The repeated 3 adds
// no entry, but the values it carries are the ones read.
TEST(Behaviors, DisabledPlacementsAreLeftOutAndIdsBecomeDecimalKeys) {
  Image image([](mbs::tools::MbsWriter& w) {
    auto snippets = std::make_shared<mbs::MbsListOf<rec::MbsSnippet>>(w);
    snippets->allocateNew(4);
    const std::pair<int, bool> placed[] = {{3, true}, {5, false}, {9, true}, {3, true}};
    int n = 0;
    for (auto [id, enabled] : placed) {
      rec::MbsSnippet& s = snippets->getNextObject();
      s.setId(id);
      s.setEnabled(enabled);
      if (n++ == 3) {  // the later placement of 3 carries values, a later one of 7 replacing the first
        // Three slots for two distinct ids: the second 7 is stored as an entry of its own, and
        // only reading reduces the two to 42.
        auto& props = s.createProperties(3);
        for (auto [attribute, value] : {std::pair{7, 41}, {8, 1}, {7, 42}}) {
          rec::MbsAttribute& a = props.getNextObject();
          a.setId(attribute);
          a.setType("int");
          a.setValue(int32_t{value});
        }
      }
    }
    return mbs::MbsDynamic{Obj(snippets)};
  });
  auto behaviors = AttributeValues::readBehaviors(*image.rootList<rec::MbsSnippet>());
  ASSERT_EQ(behaviors.size(), 2u);
  // `std::tie` makes both names refer to the vector's own elements, not copies, which the address
  // comparison with `findPlacement` below depends on.
  const auto& [three, nine] = std::tie(behaviors[0], behaviors[1]);
  EXPECT_EQ(three.behaviorID, 3);
  EXPECT_TRUE(three.enabled);
  EXPECT_EQ(text(Value(valuesMap(three.values))), "{7: 42, 8: 1}");
  EXPECT_EQ(nine.behaviorID, 9);
  EXPECT_TRUE(nine.values.empty());  // no properties list at all: no values
  EXPECT_EQ(findPlacement(behaviors, 9), &nine);
  // A disabled placement cannot be found by its id either, because it never entered the list.
  EXPECT_EQ(findPlacement(behaviors, 5), nullptr);

  // A list of length zero is still an object with an address, so it can serve as the root; it
  // reads as no placements.
  Image empty([](mbs::tools::MbsWriter& w) {
    auto snippets = std::make_shared<mbs::MbsListOf<rec::MbsSnippet>>(w);
    snippets->allocateNew(0);
    return mbs::MbsDynamic{Obj(snippets)};
  });
  EXPECT_TRUE(AttributeValues::readBehaviors(*empty.rootList<rec::MbsSnippet>()).empty());
}

// One attribute per row: its keyword, its stored value, and the Value it reads as.
TEST(Behaviors, ValuesTakenByTheirTypeKeyword) {
  struct Row {
    const char* type;
    // A function rather than a finished value, because a list or map has to be written by the
    // writer of the image that will hold it, and each row gets its own image.
    std::function<mbs::MbsDynamic(mbs::tools::MbsWriter&)> value;
    std::string expected;
  };
  // The rows show how deep each keyword unfolds. Under "list" only the outer list becomes a plain
  // one and a list inside it stays a view, printed as MbsList; under "map" nested maps and lists
  // are unfolded too. A value of the wrong kind for "list" or "map" reads as null, while the other
  // keywords here leave the stored value as it is.
  const std::vector<Row> rows = {
      {"list", [](auto& w) { return Obj(dynamicList(w, {int32_t{1}, std::string("text"), true})); }, "[1,text,true]"},
      {"list",
       [](auto& w) { return Obj(dynamicList(w, {Obj(dynamicList(w, {int32_t{2}})), 2.5})); },
       "[MbsList,2.5]"},
      {"list", [](auto&) { return int32_t{4}; }, "null"},
      {"list",
       [](auto& w) {
         // A list of integers is not a list of dynamic values, so the "list" keyword does not
         // accept it even though it is a list.
         auto ints = std::make_shared<mbs::MbsIntList>(w);
         ints->allocateNew(1);
         return Obj(ints);
       },
       "null"},
      {"list", [](auto&) { return std::monostate{}; }, "null"},
      {"map",
       [](auto& w) {
         return Obj(mapList(w, {{"a", 2.5}, {"b", Obj(dynamicList(w, {std::string("x"), std::string("y")}))}}));
       },
       "{a: 2.5, b: [x,y]}"},
      {"map",
       [](auto& w) {
         // Built from the inside out, as each outer entry stores a list that must already exist.
         // The key k is stored twice, with 1 and then 2, and the later one wins.
         auto deepest = mapList(w, {{"c", Obj(dynamicList(w, {true}))}});
         auto middle = mapList(w, {{"b", Obj(deepest)}});
         return Obj(mapList(w, {{"a", Obj(middle)}, {"k", int32_t{1}}, {"k", int32_t{2}}}));
       },
       "{a: {b: {c: [true]}}, k: 2}"},
      {"map", [](auto& w) { return Obj(dynamicList(w, {int32_t{1}})); }, "null"},
      {"map", [](auto&) { return std::string("m"); }, "null"},
      {"int", [](auto&) { return int32_t{-7}; }, "-7"},
      {"text", [](auto&) { return std::string("hello"); }, "hello"},
      {"number", [](auto&) { return 0.5; }, "0.5"},
      {"", [](auto&) { return false; }, "false"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " -> " + row.expected);
    // Capturing `row` by reference is fine here because the Image constructor runs the function
    // before it returns.
    Image image([&](mbs::tools::MbsWriter& w) {
      auto props = std::make_shared<mbs::MbsListOf<rec::MbsAttribute>>(w);
      props->allocateNew(1);
      rec::MbsAttribute& a = props->getNextObject();
      a.setId(1);
      a.setType(row.type);
      a.setValue(row.value(w));
      return mbs::MbsDynamic{Obj(props)};
    });
    auto values = AttributeValues::readBehaviorProperties(*image.rootList<rec::MbsAttribute>());
    // An attribute whose value reads as null still keeps its entry, so the size is 1 for the null
    // rows as well.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].attributeID, 1);
    EXPECT_EQ(text(values[0].value), row.expected);
  }
}

// The keyword "int" does not turn the stored value into a number: what was stored decides, and a
// list comes back wrapped as a record object.
TEST(Behaviors, AnIntAttributeStoredAsAListStaysTheListView) {
  Image image([](mbs::tools::MbsWriter& w) {
    auto props = std::make_shared<mbs::MbsListOf<rec::MbsAttribute>>(w);
    props->allocateNew(1);
    rec::MbsAttribute& a = props->getNextObject();
    a.setType("int");
    auto ints = std::make_shared<mbs::MbsIntList>(w);
    ints->allocateNew(2);
    // Only the first of the two slots is filled, so the checks below look at the length and the
    // first number and leave the second alone.
    ints->writeInt(5);
    a.setValue(Obj(ints));
    return mbs::MbsDynamic{Obj(props)};
  });
  auto values = AttributeValues::readBehaviorProperties(*image.rootList<rec::MbsAttribute>());
  ASSERT_EQ(values.size(), 1u);
  auto view = values[0].value.objectAs<virelon::io::MbsRecordObject>();
  ASSERT_NE(view, nullptr);
  // The wrapper hands the list out under its concrete type, and reading starts at the first
  // element.
  auto ints = view->as<mbs::MbsIntList>();
  ASSERT_NE(ints, nullptr);
  EXPECT_EQ(ints->length(), 2);
  EXPECT_EQ(ints->readInt(), 5);
}

TEST(Behaviors, DefinitionsWithAttributes) {
  // Two definitions: an attached event (all its attributes hidden) and a behaviour whose
  // attributes keep their stored flags; the second has two attributes with one id.
  Image image([](mbs::tools::MbsWriter& w) {
    auto defs = std::make_shared<mbs::MbsListOf<rec::MbsSnippetDef>>(w);
    defs->allocateNew(3);
    for (int d = 0; d < 3; ++d) {
      rec::MbsSnippetDef& def = defs->getNextObject();
      def.setId(233 + d);
      def.setName(d == 0 ? "Event" : "Die After Time");
      def.setClassname("scripts.Design_233_233_DieAfterTime");
      def.setType(d == 0 ? "scene" : "actor");
      def.setAttachedEvent(d == 0);
      // The third definition leaves its attribute field unset, which must read as no attributes
      // instead of failing.
      if (d == 2) continue;  // no attribute list at all
      auto& attrs = def.createAttributes(3);
      for (int a = 0; a < 3; ++a) {
        rec::MbsAttributeDef& attr = attrs.getNextObject();
        // The stored ids are 0, 1, 1, so the third attribute collides with the second.
        attr.setId(a == 2 ? 1 : a);
        attr.setName("_Time" + std::to_string(a));
        attr.setFullname("Time " + std::to_string(a));
        // Only the middle attribute is stored as hidden. In the event all must come out hidden
        // regardless, and in the behaviour the flag must vanish together with the attribute that
        // is replaced.
        attr.setHidden(a == 1);
        attr.setType(a == 0 ? "list" : "number");
        attr.setDefaultValue(a == 0 ? mbs::MbsDynamic{Obj(dynamicList(w, {1.5}))} : mbs::MbsDynamic{double(a)});
      }
    }
    return mbs::MbsDynamic{Obj(defs)};
  });
  // Each `getNextObject` call moves on by one definition, so the three `readBehavior` calls below
  // depend on their order: event, behaviour, then the one without attributes.
  auto defs = image.rootList<rec::MbsSnippetDef>();
  auto event = BehaviorReader::readBehavior(defs->getNextObject());
  EXPECT_EQ(event.ID, 233);
  EXPECT_TRUE(event.isEvent);
  EXPECT_EQ(event.type(), "scene");
  for (const auto& attr : event.attributes) EXPECT_TRUE(attr.hidden) << attr.ID;

  auto behavior = BehaviorReader::readBehavior(defs->getNextObject());
  EXPECT_EQ(behavior.name(), "Die After Time");
  EXPECT_EQ(behavior.classname(), "scripts.Design_233_233_DieAfterTime");
  EXPECT_TRUE(behavior.enabled && behavior.drawable && !behavior.isEvent);
  // Three attributes were stored but two ids, hence two entries.
  ASSERT_EQ(behavior.attributes.size(), 2u);
  const auto& first = behavior.attributes[0];
  EXPECT_EQ(behavior.attribute(0), &first);
  // Lookup goes by id, not by position: three attributes were written, yet none has the id 2.
  EXPECT_EQ(behavior.attribute(2), nullptr);
  EXPECT_EQ(first.fieldName(), "_Time0");
  EXPECT_EQ(first.fullName(), "Time 0");
  EXPECT_FALSE(first.hidden);
  EXPECT_EQ(text(first.value), "[1.5]");
  const auto& later = behavior.attributes[1];  // the later definition of id 1 replaced the earlier
  EXPECT_EQ(later.ID, 1);
  EXPECT_EQ(later.fieldName(), "_Time2");
  EXPECT_FALSE(later.hidden);
  EXPECT_TRUE(later.value.isFloat());

  EXPECT_TRUE(BehaviorReader::readBehavior(defs->getNextObject()).attributes.empty());
}

TEST(Behaviors, BorrowedTextsAreTheTextsTheyWereGiven) {
  // Empty texts at either end and between, a long text and a text with a zero byte inside: each
  // comes back whole and in place (nothing copied), in a copy too.
  using Texts = std::array<std::string_view, 3>;
  // The explicit length 3 is needed, as a string made from the bare literal would end at the zero
  // byte.
  const std::string withZero("a\0b", 3);
  // The longest text that must still be accepted; the last check of this test adds one character
  // to it. Both strings are named locals so that the views into them stay valid through the loop.
  const std::string longest(virelon::io::BorrowedTexts<3>::kLongest, 'x');
  for (const Texts& texts : {Texts{"", "", ""}, Texts{"", "scripts.Design_233_233_DieAfterTime", ""},
                             Texts{withZero, "list", longest}}) {
    const virelon::io::BorrowedTexts<3> borrowed(texts);
    const virelon::io::BorrowedTexts<3> copied = borrowed;
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(borrowed[i], texts[i]) << i;
      // Compares addresses, not characters: the copy must point into the very text that was passed
      // in.
      EXPECT_EQ(copied[i].data(), texts[i].data()) << i;
      EXPECT_EQ(copied[i].size(), texts[i].size()) << i;
    }
  }
  EXPECT_EQ(virelon::io::BorrowedTexts<2>()[1], "");
  // One character more than a definition's text holds is refused, not cut.
  const std::string tooLong(longest.size() + 1, 'x');
  EXPECT_THROW(virelon::io::BorrowedTexts<1>({tooLong}), std::length_error);
}

TEST(Behaviors, SelfNestedAndRunawayMapsAreBounded) {
  // A map element whose value is the very list it stands in.
  Image self([](mbs::tools::MbsWriter& w) {
    // "me" starts out as a placeholder number, because the list's address is known only once the
    // list exists.
    auto list = mapList(w, {{"me", int32_t{0}}, {"n", int32_t{1}}});
    rec::MbsMapElement first(w);
    // The elements begin 8 bytes after the list's address, so this places a second view on the
    // first entry and overwrites its value with the list itself.
    first.setAddress(list->getAddress() + 8);
    first.setValue(Obj(list));
    return mbs::MbsDynamic{Obj(list)};
  });
  {
    core::TraceCapture trace;
    auto root = mbs::dynamicAs<mbs::MbsList>(self.reader.getRoot());
    // Only the entry that leads back into its own list becomes null, with one trace line; the
    // entry after it is still read.
    EXPECT_EQ(text(AttributeValues::readMap(root.get())), "{me: null, n: 1}");
    EXPECT_EQ(trace.lines().size(), 1u);
  }
  // Forty levels, each entry of each level naming the next level twice: far more entries
  // than the file holds bytes, and deeper than maps may nest.
  Image wide([](mbs::tools::MbsWriter& w) {
    auto level = mapList(w, {{"leaf", true}});
    // Both entries share one stored level, so the file holds just 1 + 40 * 2 = 81 entries, while
    // unfolding them all would reach 2^40 leaves. Reading has to stop on a bound of its own.
    for (int i = 0; i < 40; ++i) level = mapList(w, {{"a", Obj(level)}, {"b", Obj(level)}});
    return mbs::MbsDynamic{Obj(level)};
  });
  core::TraceCapture trace;
  auto root = mbs::dynamicAs<mbs::MbsList>(wide.reader.getRoot());
  // Reaching the bound still yields a map, not null, and leaves at least one trace line.
  EXPECT_TRUE(AttributeValues::readMap(root.get()).isMap());
  EXPECT_FALSE(trace.lines().empty());
  EXPECT_TRUE(AttributeValues::readMap(nullptr).isNull());
  EXPECT_TRUE(AttributeValues::readList(nullptr).isNull());
}

TEST(Behaviors, MalformedValuesReadAsNullWithATrace) {
  // Filled in while the image is built and read when its bytes are damaged, hence captured by
  // reference in both functions.
  int32_t badCodeAt = 0, badEntryAt = 0;
  Image image(
      [&](mbs::tools::MbsWriter& w) {
        auto points = std::make_shared<mbs::MbsListOf<rec::MbsPoint>>(w);
        points->allocateNew(1);
        auto props = std::make_shared<mbs::MbsListOf<rec::MbsAttribute>>(w);
        props->allocateNew(3);
        rec::MbsAttribute& a = props->getNextObject();
        a.setId(1);
        a.setType("int");
        // The address of the record plus the offset of its value field, which is where the stored
        // value's type code lies.
        badCodeAt = a.getAddress() + rec::MbsAttribute::value->getAddress();
        rec::MbsAttribute& b = props->getNextObject();
        b.setId(2);
        b.setType("map");
        b.setValue(Obj(points));  // a record list, but not of map elements
        rec::MbsAttribute& c = props->getNextObject();
        c.setId(3);
        c.setType("map");
        auto map = mapList(w, {{"ok", int32_t{1}}, {"bad", int32_t{2}}});
        // Skips the 8 bytes before the elements and one whole element, "ok", to reach the value of
        // the second entry, "bad".
        badEntryAt = map->getAddress() + 8 + rec::MbsMapElement::MBS_MAP_ELEMENT->getSize() +
                     rec::MbsMapElement::value->getAddress();
        c.setValue(Obj(map));
        return mbs::MbsDynamic{Obj(props)};
      },
      [&](std::vector<uint8_t>& bytes) {
        for (int32_t at : {badCodeAt, badEntryAt}) {
          mbs::tools::MbsWriter::putInt(bytes, static_cast<size_t>(at), 99);  // no such type code
        }
      });
  // Capturing starts after the image is made, so only lines traced while the attributes are read
  // are counted.
  core::TraceCapture trace;
  auto values = AttributeValues::readBehaviorProperties(*image.rootList<rec::MbsAttribute>());
  // A bad value directly in an attribute reads as null and the attribute stays, but a bad entry
  // inside a map is left out, key and all. Each of the three problems traces one line.
  EXPECT_EQ(text(Value(valuesMap(values))), "{1: null, 2: null, 3: {ok: 1}}");
  EXPECT_EQ(trace.lines().size(), 3u);
}

}  // namespace
