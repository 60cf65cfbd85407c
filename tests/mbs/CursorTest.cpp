// List cursors, dynamic values, object pools, stored type information and writer round trips.
#include <gtest/gtest.h>

#include "Images.h"
#include "mbs/core/reflect/SubstituteType.h"

using namespace mbs;
using namespace mbstest;

namespace {

using Root = std::shared_ptr<MbsObject>;

// One dynamic list carries a value of each kind through the writer and back. Each readObject moves
// the list on by one element, so the reads below must follow the order of the writes.
TEST(Dynamic, DecodesEveryKind) {
  int32_t recordAddress = 0;
  auto bytes = image([&](tools::MbsWriter& w) {
    auto record = std::make_shared<TestRecord>(w);
    record->allocateNew();
    record->setCount(3);
    // Kept outside the lambda so the reader's view can be compared with the address the writer
    // gave the record.
    recordAddress = record->getAddress();
    auto records = std::make_shared<MbsListOf<TestRecord>>(w);
    records->allocateNew(2);
    // getNextObject returns a view of the next element, so each call fills in one record of the
    // list in place.
    records->getNextObject().setCount(10);
    records->getNextObject().setCount(20);
    auto strings = std::make_shared<MbsStringList>(w);
    strings->allocateNew(1);
    strings->writeString("Left");
    auto empty = std::make_shared<MbsIntList>(w);
    empty->allocateNew(0);
    auto root = std::make_shared<MbsDynamicList>(w);
    // The count is fixed at allocation and has to match the ten writeObject calls below.
    root->allocateNew(10);
    root->writeObject(true);
    root->writeObject(int32_t{-7});
    root->writeObject(2.5);
    root->writeObject(std::string("Space"));
    root->writeObject(std::monostate{});
    root->writeObject(Root(records));
    root->writeObject(Root(strings));
    root->writeObject(Root(record));
    root->writeObject(Root(empty));
    // A record value whose payload is 0: a view at address 0, not nothing.
    auto atZero = std::make_shared<TestRecord>(w);
    root->writeObject(Root(atZero));
    return MbsDynamic{Root(root)};
  });
  MbsReader r = reader();
  r.readData(bytes);
  auto root = dynamicAs<MbsDynamicList>(r.getRoot());
  ASSERT_EQ(root->length(), 10);
  EXPECT_EQ(std::get<bool>(root->readObject()), true);
  EXPECT_EQ(std::get<int32_t>(root->readObject()), -7);
  EXPECT_EQ(std::get<double>(root->readObject()), 2.5);
  EXPECT_EQ(std::get<std::string>(root->readObject()), "Space");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(root->readObject()));

  auto records = dynamicAs<MbsList>(root->readObject());
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records->length(), 2);
  EXPECT_EQ(records->getType(), TestRecord::MBS_TEST_RECORD);
  auto& first = static_cast<TestRecord&>(records->getNextObject());
  // The count must be read before the next getNextObject call. Both references name one object, so
  // afterwards first would also report 20.
  EXPECT_EQ(first.getCount(), 10);
  auto& second = static_cast<TestRecord&>(records->getNextObject());
  EXPECT_EQ(&first, &second);  // one shared object, re-pointed
  EXPECT_EQ(second.getCount(), 20);

  auto strings = dynamicAs<MbsStringList>(root->readObject());
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(strings->readString(), "Left");

  auto record = dynamicAs<TestRecord>(root->readObject());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->getAddress(), recordAddress);
  EXPECT_EQ(record->getCount(), 3);

  auto empty = dynamicAs<MbsIntList>(root->readObject());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->length(), 0);

  auto atZero = dynamicAs<TestRecord>(root->readObject());
  ASSERT_NE(atZero, nullptr);
  EXPECT_EQ(atZero->getAddress(), 0);

  // Reading the root again makes new objects.
  EXPECT_NE(dynamicAs<MbsDynamicList>(r.getRoot()), root);
}

// Both images are built without error and accepted by readData; the refusal comes only when
// getRoot has to choose a class for the value.
TEST(Dynamic, UndecodableTypesAreRefused) {
  struct Case {
    const char* name;
    std::function<MbsDynamic(tools::MbsWriter&)> build;
    std::string error;
    int32_t rootTypeCode = -1;  // when set, overwrites the root's type code
  };
  const Case cases[] = {
      {"a value of type dynamic",
       [](tools::MbsWriter& w) {
         auto record = std::make_shared<TestRecord>(w);
         record->allocateNew();
         return MbsDynamic{Root(record)};
       },
       "Can't create an instance of type dynamic", 5},
      {"a list of lists",
       [](tools::MbsWriter& w) {
         MbsListBase lists(w, &MbsTypes::LIST);
         lists.allocateNew(1);
         auto holder = std::make_shared<MbsIntList>(w);
         // An integer-list object is pointed at a block whose element type is list. The failure
         // shows that the reader goes by the type stored in the block, not by the class that wrote
         // the root.
         holder->setAddress(lists.getAddress());
         return MbsDynamic{Root(holder)};
       },
       "Can't create an instance of type list"},
  };
  for (const Case& c : cases) {
    auto bytes = image(c.build);
    // The finished image holds the root's type code at byte 16 and its payload at byte 20.
    // Changing the code to 5 turns a valid record root into one of type dynamic.
    if (c.rootTypeCode >= 0) tools::MbsWriter::putInt(bytes, 16, c.rootTypeCode);
    MbsReader r = reader();
    r.readData(bytes);
    EXPECT_EQ(errorOf([&] { r.getRoot(); }), c.error) << c.name;
  }
}

// A boolean cursor is laid over a block of integers on purpose, to show that type and element size
// are taken from the block when the address is set, not from the cursor's class.
TEST(Cursor, ElementSizeComesFromTheBlock) {
  auto bytes = image([](tools::MbsWriter& w) {
    auto ints = std::make_shared<MbsIntList>(w);
    ints->allocateNew(3);
    // Integers are stored with the high byte first, so 0x01000000 begins with a byte of 1 while
    // both neighbours begin with 0.
    for (int32_t v : {0, 0x01000000, 0}) ints->writeInt(v);
    return MbsDynamic{Root(ints)};
  });
  MbsReader r = reader();
  r.readData(bytes);
  // Byte 20 is the root's payload, which for a list is the address of its block.
  const int32_t block = r.readInt(20);
  MbsBoolList bools(r);
  bools.setAddress(block);
  EXPECT_EQ(bools.elementSize, 4);
  EXPECT_EQ(bools.getType(), &MbsTypes::INTEGER);
  EXPECT_FALSE(bools.readBool());
  EXPECT_TRUE(bools.readBool());  // the second integer's leading byte
  // The 8-byte block header plus two elements of 4 bytes. A cursor stepping by one byte per
  // boolean would stand at block + 10.
  EXPECT_EQ(bools.elementAddress, block + 8 + 8);

  // Address 0 stands for no list: the cursor drops the old block's type and size and reads as
  // empty.
  bools.setAddress(0);
  EXPECT_EQ(bools.length(), 0);
  EXPECT_EQ(bools.getType(), nullptr);
  EXPECT_EQ(bools.elementSize, 0);
}

TEST(Cursor, BooleansArePackedOneBytePerElement) {
  tools::MbsWriter w(TestTypedefs::get());
  MbsBoolList bools(w);
  bools.allocateNew(3);
  const int32_t block = bools.getAddress();
  for (bool v : {true, false, true}) bools.writeBool(v);
  // A one-byte allocation shows where the next free byte is: 8 bytes of header and 3 of elements,
  // with no padding after the list.
  const int32_t after = w.allocate(1);
  EXPECT_EQ(after, block + 11);
  // The root is a list that was never allocated. The checks below go to the bytes directly, so it
  // need not lead to the block.
  w.header().setRoot(Root(std::make_shared<MbsBoolList>(w)));
  auto bytes = w.finish();
  // Addresses given out by the writer are offsets into the finished bytes, so block can be used as
  // an index here.
  EXPECT_EQ(bytes[static_cast<size_t>(block + 8)], 1);
  EXPECT_EQ(bytes[static_cast<size_t>(block + 9)], 0);
  EXPECT_EQ(bytes[static_cast<size_t>(block + 10)], 1);
}

// A pool keeps one object for each type and points it at the next record of that type, which saves
// allocations but makes earlier results change under the caller.
TEST(Pool, OneObjectPerTypePerPool) {
  auto bytes = image([](tools::MbsWriter& w) {
    auto root = std::make_shared<MbsDynamicList>(w);
    root->allocateNew(3);
    for (int32_t count : {1, 2}) {
      auto record = std::make_shared<TestRecord>(w);
      record->allocateNew();
      record->setCount(count);
      root->writeObject(Root(record));
    }
    auto child = std::make_shared<TestChild>(w);
    child->allocateNew();
    root->writeObject(Root(child));
    return MbsDynamic{Root(root)};
  });
  MbsReader r = reader();
  r.readData(bytes);
  auto list = dynamicAs<MbsDynamicList>(r.getRoot());
  MbsObjectPool pool = MbsDynamicHelper::createObjectPool();
  auto a = dynamicAs<TestRecord>(list->readObjectUsingPool(pool));
  auto b = dynamicAs<TestRecord>(list->readObjectUsingPool(pool));
  auto c = dynamicAs<TestChild>(list->readObjectUsingPool(pool));
  // Equal pointers: the second read returned the first object, so a no longer shows the record
  // with count 1.
  EXPECT_EQ(a, b);
  EXPECT_EQ(b->getCount(), 2);  // the pooled object views the record read last
  ASSERT_NE(c, nullptr);
  // Three reads but two types, TestRecord and TestChild, hence two pooled objects.
  EXPECT_EQ(pool.size(), 2u);

  // Setting the cursor to its own address rewinds it, so the next read yields the first record
  // again, with count 1.
  list->setAddress(list->getAddress());
  MbsObjectPool other;
  auto d = dynamicAs<TestRecord>(list->readObjectUsingPool(other));
  EXPECT_NE(d, a);
  EXPECT_EQ(d->getCount(), 1);
}

// Everything the writer can write reads back through the same views.
TEST(RoundTrip, EveryValueKindThroughRecordViews) {
  auto bytes = image([](tools::MbsWriter& w) {
    auto child = std::make_shared<TestChild>(w);
    child->allocateNew();
    child->setFlag(true);
    child->setCount(-123456);
    // -0.375 is -3/8 and exact in binary, so the value can be compared for equality after the
    // round trip.
    child->setRatio(-0.375);
    child->setLabel("Best Times Temple 01 Incan");
    // Allocates the list and returns the child's own cursor for it; the values must be written
    // through this reference.
    MbsIntList& items = child->createItems(3);
    for (int32_t v : {4, 5, 6}) items.writeInt(v);
    child->setValue(std::string("nested"));
    child->setExtra(99);
    return MbsDynamic{Root(child)};
  });
  // The third argument of the reader switches eager strings. Both settings must give the same
  // values.
  for (bool eager : {true, false}) {
    MbsReader r = reader(false, eager);
    r.readData(bytes);
    auto child = dynamicAs<TestChild>(r.getRoot());
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->getFlag());
    EXPECT_EQ(child->getCount(), -123456);
    EXPECT_EQ(child->getRatio(), -0.375);
    EXPECT_EQ(child->getLabel(), "Best Times Temple 01 Incan");
    MbsIntList& items = child->getItems();
    EXPECT_EQ(&items, &child->getItems());  // the same member cursor on every get
    ASSERT_EQ(items.length(), 3);
    // C++ does not fix the order in which the three reads run, but the sum is 15 in any order.
    EXPECT_EQ(items.readInt() + items.readInt() + items.readInt(), 15);
    EXPECT_EQ(std::get<std::string>(child->getValue()), "nested");
    EXPECT_EQ(child->getExtra(), 99);
    // The child's own fields start where the parent record ends, so the first of them has the
    // parent's size as its address.
    EXPECT_EQ(TestChild::extra->getAddress(), TestRecord::MBS_TEST_RECORD->getSize());
  }
}

// Builds an image whose stored type table is the given one instead of the writer's own, so a test
// can make the file's type codes disagree with the schema. Values are still written with the
// schema's codes.
std::vector<uint8_t> storedTypesImage(std::vector<tools::StoredTypeEntry> table,
                                      const std::function<MbsDynamic(tools::MbsWriter&)>& build) {
  tools::FinishOptions options;
  options.typeTable = std::move(table);
  return image(build, options);
}

TEST(StoredTypes, TheFileNumbersItsOwnTypes) {
  auto table = tools::MbsWriter::storedTypesOf(TestTypedefs::get());
  // Keeps the entries for codes 0 to 8. The next one pushed takes code 9, which is TestRecord's on
  // the writer's side, and the two after it become 10 and 11.
  table.resize(9);
  table.push_back({"integer", "", 4, {}});  // code 9 of this file is the basic integer type
  table.push_back({"Orphan", "Nowhere", 12, {{"a", "float", 0}, {"b", "NoSuchType", 4}}});
  table.push_back({"Kid", "integer", 0, {}});
  auto bytes = storedTypesImage(table, [](tools::MbsWriter& w) {
    auto record = std::make_shared<TestRecord>(w);  // code 9 on the writer's side
    record->allocateNew();
    return MbsDynamic{Root(record)};
  });
  // The writer wrote TestRecord's code (9) and the record's address as payload; read with the
  // file's table, code 9 is an integer, so the payload reads as a plain number.
  MbsReader r = reader(true);
  r.readData(bytes);
  EXPECT_EQ(std::get<int32_t>(r.getRoot()), r.readInt(20));
  // Nine entries kept and three added.
  ASSERT_EQ(r.getTypeTable().size(), 12u);
  EXPECT_EQ(r.getTypeTable()[9], &MbsTypes::INTEGER);
  EXPECT_EQ(r.getTypeTable()[2], &MbsTypes::FLOAT);
  // A stored name that the schema does not know becomes a SubstituteType, which describes the
  // layout only. A parent or field type that cannot be found is null instead of an error.
  auto* orphan = dynamic_cast<const SubstituteType*>(r.getTypeTable()[10]);
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(orphan->getSize(), 12);  // the stored size, not the fields' sum
  EXPECT_EQ(orphan->getParent(), nullptr);
  EXPECT_EQ(orphan->getFields()[0]->getType(), &MbsTypes::FLOAT);
  EXPECT_EQ(orphan->getFields()[1]->getType(), nullptr);
  EXPECT_EQ(dynamic_cast<const ComposedType*>(r.getTypeTable()[11])->getParent(), nullptr);  // a basic parent
  EXPECT_TRUE(dynamic_cast<const ComposedType*>(r.getTypeTable()[6])->getFields().size() == 5);
  // A substitute type has no instantiator.
  EXPECT_THROW(orphan->createInstance(r), MbsError);
}

// Fields are matched by name within a type of the same name, and each takes the address that the
// file stored for it.
TEST(StoredTypes, ReconfigureCompositionMovesCompiledOffsets) {
  ComposedType compiled("Moving");
  MbsField* a = compiled.createField("a", MbsTypes::INTEGER);
  MbsField* b = compiled.createField("b", MbsTypes::INTEGER);
  ASSERT_EQ(b->getAddress(), 4);

  auto table = tools::MbsWriter::storedTypesOf(TestTypedefs::get());
  // The file lists b before a and puts it at 8, so neither the order nor the compiled offset of 4
  // can give the right answer by chance.
  table.push_back({"Moving", "", 12, {{"b", "integer", 8}, {"a", "integer", 0}}});
  auto bytes = storedTypesImage(table, [](tools::MbsWriter&) { return MbsDynamic{int32_t{0}}; });

  // A reader without stored type information, or a type the file does not list: no change.
  MbsReader plain = reader(false);
  plain.readData(bytes);
  plain.reconfigureComposition(compiled);
  EXPECT_EQ(b->getAddress(), 4);
  ComposedType unlisted("Unlisted");
  // The field is named b like the one in Moving, which shows that a matching field name is not
  // enough when the type is not listed.
  MbsField* u = unlisted.createField("b", MbsTypes::INTEGER);
  MbsReader stored = reader(true);
  stored.readData(bytes);
  stored.reconfigureComposition(unlisted);
  EXPECT_EQ(u->getAddress(), 0);

  stored.reconfigureComposition(compiled);
  EXPECT_EQ(a->getAddress(), 0);
  EXPECT_EQ(b->getAddress(), 8);
  // Two 4-byte integers give 8. The file's entry says 12, and b now occupies bytes 8 to 11.
  EXPECT_EQ(compiled.getSize(), 8);  // the size is not touched
}

// An undamaged image is read first to find where the table and a field list begin; their lengths
// are then overwritten in copies. The refusal has to come from readData, before a root is asked
// for.
TEST(StoredTypes, DamagedTablesAreRefused) {
  auto table = tools::MbsWriter::storedTypesOf(TestTypedefs::get());
  auto bytes = storedTypesImage(table, [](tools::MbsWriter&) { return MbsDynamic{int32_t{0}}; });
  MbsReader probe = reader(true);
  probe.readData(bytes);
  const int32_t typeTable = probe.getHeader().getTypeTablePointer();
  // The table is a 4-byte count followed by 4-byte entry addresses, so entry 6 is found at
  // typeTable + 28. The address of its field list lies 8 bytes into the entry.
  const int32_t entry = probe.readInt(typeTable + 4 + 4 * 6);  // MbsHeader's entry, which has fields
  const int32_t fields = probe.readInt(entry + 8);
  // An address of 0 would put the damage at the start of the file and test something else.
  ASSERT_NE(fields, 0);

  // Each pair is a position and a false count. With 4-byte elements 0x40000000 makes 2^32 bytes,
  // which wraps to 0 in 32 bits, so a check on the product alone would miss it.
  for (auto [at, value] : {std::pair{typeTable, 0x40000000}, std::pair{typeTable, -1}, std::pair{fields, 0x20000000}}) {
    auto damaged = bytes;
    tools::MbsWriter::putInt(damaged, static_cast<size_t>(at), value);
    MbsReader r = reader(true);
    // rfind with position 0 can match only at the start, which makes this a prefix test; the
    // address that ends the message is left open.
    EXPECT_EQ(errorOf([&] { r.readData(damaged); }).rfind("Can't read mbs. Corrupt data at ", 0), 0u) << at;
  }
}

}  // namespace
