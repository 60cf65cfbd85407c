// Decoded data-file values as the engine's plain values.
#include <gtest/gtest.h>

#include "Images.h"
#include "core/Trace.h"
#include "virelon/io/MbsValue.h"

using namespace mbs;
using namespace mbstest;
using virelon::io::MbsRecordObject;
using virelon::io::toValue;

namespace {

using Root = std::shared_ptr<MbsObject>;

TEST(ValueBridge, ListsBecomeValuesAndRecordsKeepTheirOwnViews) {
  auto bytes = image([](tools::MbsWriter& w) {
    auto records = std::make_shared<MbsListOf<TestRecord>>(w);
    records->allocateNew(2);
    // Each getNextObject moves on to the next element, so the counts 1 and 2 land in different
    // records.
    records->getNextObject().setCount(1);
    records->getNextObject().setCount(2);
    auto floats = std::make_shared<MbsFloatList>(w);
    floats->allocateNew(1);
    floats->writeFloat(1.0);
    auto inner = std::make_shared<MbsDynamicList>(w);
    inner->allocateNew(2);
    inner->writeObject(std::string("a"));
    // An empty dynamic, which must arrive as null and not be dropped from the list.
    inner->writeObject(std::monostate{});
    auto root = std::make_shared<MbsDynamicList>(w);
    root->allocateNew(5);
    root->writeObject(int32_t{1});
    root->writeObject(1.0);
    // The dynamic holds objects through a pointer to the base class, so each list is converted to
    // Root before it is written.
    root->writeObject(Root(floats));
    root->writeObject(Root(inner));
    root->writeObject(Root(records));
    return MbsDynamic{Root(root)};
  });
  MbsReader r = reader();
  r.readData(bytes);
  auto cursor = dynamicAs<MbsDynamicList>(r.getRoot());
  cursor->readObject();  // a partly read cursor still converts from its first element
  const core::Value value = toValue(MbsDynamic{Root(cursor)});
  ASSERT_TRUE(value.isList());
  const core::List& items = *value.asList();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_TRUE(items[0].isInt());
  // The image holds 1 and 1.0, equal in value; the stored type code is what keeps their kinds
  // apart after the conversion.
  EXPECT_TRUE(items[1].isFloat());  // integer and float stay apart
  EXPECT_TRUE((*items[2].asList())[0].isFloat());
  const core::List& inner = *items[3].asList();
  EXPECT_EQ(inner[0], core::Value("a"));
  EXPECT_TRUE(inner[1].isNull());
  const core::List& records = *items[4].asList();
  ASSERT_EQ(records.size(), 2u);
  auto first = records[0].objectAs<MbsRecordObject>()->as<TestRecord>();
  auto second = records[1].objectAs<MbsRecordObject>()->as<TestRecord>();
  ASSERT_TRUE(first && second);
  // Were both values backed by one moving cursor, the two pointers would be equal and both counts
  // would read the same. Separate views let the script keep one record while it looks at another.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->getCount(), 1);
  EXPECT_EQ(second->getCount(), 2);
  EXPECT_EQ(records[0].asObject()->toString(), "TestRecord");
}

TEST(ValueBridge, SelfReferencingListsStopAtTheDepthLimit) {
  auto bytes = image([](tools::MbsWriter& w) {
    auto loop = std::make_shared<MbsDynamicList>(w);
    loop->allocateNew(1);
    // The list can refer to itself because allocateNew has already given it an address; the
    // element stores that address, not a copy.
    loop->writeObject(Root(loop));  // the list holds itself
    return MbsDynamic{Root(loop)};
  });
  MbsReader r = reader();
  r.readData(bytes);
  std::vector<std::string> traces;
  core::setTraceSink([&](std::string_view, int, std::string_view message) { traces.emplace_back(message); });
  const core::Value value = toValue(r.getRoot());
  // The sink refers to the local `traces`, so it is removed before that vector goes out of scope.
  core::setTraceSink({});
  int depth = 0;
  // Follows the first element down until it is no longer a list. The root is at depth 0, so a
  // limit of 2 would leave lists at depths 0, 1 and 2, which counts as 3; hence the + 1 below.
  for (core::Value v = value; v.isList(); v = (*v.asList())[0]) ++depth;
  EXPECT_EQ(depth, virelon::io::kMaxValueDepth + 1);
  // Reaching the limit is reported once for the conversion.
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_NE(traces[0].find("nested deeper"), std::string::npos);
}

TEST(ValueBridge, ListsHoldingThemselvesManyTimesStopAtTheValueBudget) {
  // Eight references to itself at every level describe 8^64 values in a few bytes.
  auto bytes = image([](tools::MbsWriter& w) {
    auto loop = std::make_shared<MbsDynamicList>(w);
    loop->allocateNew(8);
    // With eight branches at each level the depth limit alone would not end the conversion in
    // practical time, so the total number of values must be bounded too.
    for (int i = 0; i < 8; ++i) loop->writeObject(Root(loop));
    return MbsDynamic{Root(loop)};
  });
  MbsReader r = reader();
  r.readData(bytes);
  core::TraceCapture capture;
  const core::Value value = toValue(r.getRoot());
  ASSERT_TRUE(value.isList());
  // Running out of budget must not shorten the outer list: it keeps its eight elements, and the
  // cut is traced once instead of once per value left out.
  EXPECT_EQ(value.asList()->size(), 8u);
  EXPECT_EQ(capture.lines().size(), 1u);
}

}  // namespace
