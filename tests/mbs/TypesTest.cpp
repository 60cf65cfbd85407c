// Types, fields, the layout rule and typedef sets.
#include <gtest/gtest.h>

#include "TestSchema.h"
#include "mbs/MbsError.h"
#include "mbs/core/header/HeaderRecords.h"
#include "mbswriter/MbsWriter.h"

using namespace mbs;
using namespace mbstest;

namespace {

// Lists only the type's own fields, since getFields leaves out inherited ones; their addresses
// still count from the start of the whole record.
std::vector<int32_t> offsets(const ComposedType& type) {
  std::vector<int32_t> result;
  for (const auto& f : type.getFields()) result.push_back(f->getAddress());
  return result;
}

TEST(Layout, FieldsArePackedInDeclarationOrderAfterTheParent) {
  ComposedType empty("Empty");
  EXPECT_EQ(empty.getSize(), 0);

  ComposedType parent17("Parent17");
  parent17.createField("a", MbsTypes::DYNAMIC);
  parent17.createField("b", MbsTypes::INTEGER);
  parent17.createField("c", MbsTypes::BOOLEAN);
  // A dynamic takes 8 bytes, an integer 4 and a boolean 1, which makes 13.
  ASSERT_EQ(parent17.getSize(), 13);
  parent17.createField("d", MbsTypes::INTEGER);
  // The integer goes straight to offset 13, with no padding to a multiple of four: 13 + 4 = 17.
  ASSERT_EQ(parent17.getSize(), 17);
  ComposedType withFloat("WithFloat");
  withFloat.inherit(parent17);
  withFloat.createField("f", MbsTypes::FLOAT);
  // The float starts at the parent's size, 17, and takes 4 bytes, although the accessors use
  // double.
  EXPECT_EQ(withFloat.getSize(), 21);
  EXPECT_EQ(offsets(withFloat), std::vector<int32_t>{17});

  ComposedType parent16("Parent16");
  for (const char* name : {"w", "x", "y", "z"}) parent16.createField(name, MbsTypes::INTEGER);
  ComposedType child("Child");
  child.inherit(parent16);
  child.createField("flag", MbsTypes::BOOLEAN);
  child.createField("count", MbsTypes::INTEGER);
  // The four parent integers fill bytes 0 to 15. The boolean takes byte 16 and the integer follows
  // unaligned at 17, ending at 21.
  EXPECT_EQ(offsets(child), (std::vector<int32_t>{16, 17}));
  EXPECT_EQ(child.getSize(), 21);
  EXPECT_EQ(child.getFields().size(), 2u);  // only its own
  EXPECT_EQ(child.getParent(), &parent16);

  // An embedded record takes its whole size.
  ComposedType holder("Holder");
  // The embedded type counts with its inherited part, 17 + 4 = 21 bytes, so the next field starts
  // at 21.
  holder.createField("point", withFloat);
  holder.createField("after", MbsTypes::BOOLEAN);
  EXPECT_EQ(offsets(holder), (std::vector<int32_t>{0, 21}));
}

TEST(Layout, HeaderRecords) {
  // Building a set registers the header records, so it comes before their static descriptors are
  // read.
  MbsTypedefSet set;
  EXPECT_EQ(MbsHeader::MBS_HEADER->getSize(), 24);
  EXPECT_EQ(MbsTypeInfo::MBS_TYPE_INFO->getSize(), 16);
  EXPECT_EQ(MbsFieldInfo::MBS_FIELD_INFO->getSize(), 12);
  // Four 4-byte fields and then the root, a dynamic whose 8 bytes at offset 16 bring the header to
  // 24.
  EXPECT_EQ(offsets(*MbsHeader::MBS_HEADER), (std::vector<int32_t>{0, 4, 8, 12, 16}));
  EXPECT_EQ(offsets(*MbsTypeInfo::MBS_TYPE_INFO), (std::vector<int32_t>{0, 4, 8, 12}));
  EXPECT_EQ(offsets(*MbsFieldInfo::MBS_FIELD_INFO), (std::vector<int32_t>{0, 4, 8}));

  const ComposedType* before = MbsHeader::MBS_HEADER;
  const MbsField* version = MbsHeader::version;
  // A second call must neither replace the descriptor nor add the fields again. Pointers held
  // elsewhere would otherwise go stale, and the header would grow.
  MbsHeader::initializeType();
  EXPECT_EQ(MbsHeader::MBS_HEADER, before);
  EXPECT_EQ(MbsHeader::version, version);
  EXPECT_EQ(MbsHeader::MBS_HEADER->getFields().size(), 5u);

  tools::MbsWriter writer(set);
  EXPECT_EQ(&writer.header().getMbsType(), MbsHeader::MBS_HEADER);
  EXPECT_EQ(set.getType(6), MbsHeader::MBS_HEADER);
}

TEST(TypedefSet, CodesAndLookups) {
  const MbsTypedefSet empty;
  const std::vector<std::pair<int32_t, std::string_view>> expected = {
      {0, "boolean"}, {1, "integer"},   {2, "float"},      {3, "string"}, {4, "list"},
      {5, "dynamic"}, {6, "MbsHeader"}, {7, "MbsTypeInfo"}, {8, "MbsFieldInfo"}};
  // Nine built-in types hold codes 0 to 8, so a schema's first own type gets 9.
  ASSERT_EQ(empty.getTypes().size(), 9u);
  for (const auto& [code, name] : expected) {
    ASSERT_NE(empty.getType(code), nullptr) << code;
    EXPECT_EQ(empty.getType(code)->getName(), name);
    // The lookup works both ways: code to type and back to the same code.
    EXPECT_EQ(empty.getTypecode(empty.getType(code)), code);
  }
  // Codes just past either end of the table give null and do not throw.
  EXPECT_EQ(empty.getType(9), nullptr);
  EXPECT_EQ(empty.getType(-1), nullptr);
  EXPECT_EQ(empty.getHash(), 0);
  // An unknown type yields 0, which is also the code of boolean, so the result alone does not tell
  // the two apart.
  EXPECT_EQ(empty.getTypecode(TestRecord::typeDescriptor()), 0);  // not in this set

  // Two sets of one schema number every type alike and share the type objects, not the list.
  const TestTypedefs a, b;
  EXPECT_EQ(a.getTypecode(TestRecord::MBS_TEST_RECORD), 9);
  EXPECT_EQ(a.getTypecode(TestChild::MBS_TEST_CHILD), 10);
  // The lists hold pointers, so equality here means that both sets refer to the very same type
  // objects in the same order.
  EXPECT_EQ(a.getTypes(), b.getTypes());
  EXPECT_NE(&a.getTypes(), &b.getTypes());
  EXPECT_EQ(a.getHash(), kTestHash);
}

TEST(Types, InstancesAndTextForms) {
  tools::MbsWriter writer(TestTypedefs::get());
  // These basic types have no object form, so asking for an instance must throw and name the type.
  for (const MbsType* basic : {&MbsTypes::STRING, &MbsTypes::DYNAMIC, &MbsTypes::LIST}) {
    try {
      basic->createInstance(writer);
      FAIL() << "created an instance of " << basic->getName();
    } catch (const MbsError& e) {
      EXPECT_EQ(std::string(e.what()), "Can't create an instance of type " + std::string(basic->getName()));
    }
  }
  ComposedType noInstantiator("Loose");
  // A composed type without an instantiator fails in the same way as the basic types above.
  EXPECT_THROW(noInstantiator.createInstance(writer), MbsError);

  auto record = TestChild::typeDescriptor()->createInstance(writer);
  EXPECT_EQ(&record->getMbsType(), TestChild::MBS_TEST_CHILD);
  // createInstance allocates nothing: the new object stays at address 0 until it is given a block.
  EXPECT_EQ(record->getAddress(), 0);

  EXPECT_EQ(MbsTypes::DYNAMIC.toString(), "MbsType [name=dynamic]");
  EXPECT_EQ(TestRecord::typeDescriptor()->toString(), "MbsType [name=TestRecord]");
  EXPECT_EQ(SubstituteField("x", "float", 4).toString(), "MbsField [name=x, typeName=float, address=4]");

  MbsObject bare(writer);
  EXPECT_THROW(bare.getMbsType(), MbsError);
  // A list cursor has no descriptor of its own, so it falls through to the base class method,
  // whose message is checked here.
  MbsIntList cursor(writer);
  try {
    cursor.getMbsType();
    FAIL();
  } catch (const MbsError& e) {
    EXPECT_STREQ(e.what(), "Must override getMbsType in MbsObject subclasses");
  }
}

}  // namespace
