// The built type set against the format's written layouts (Layouts.h), and every generated
// getter against bytes laid down at the written offsets.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Layouts.h"
#include "Walk.h"
#include "mbs/io/MbsDynamicHelper.h"
#include "mbs/io/MbsReader.h"
#include "mbswriter/MbsWriter.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"

using namespace schematest;
using virelon::io::mbs::Typedefs;

namespace {

// Null means either that no type has the name or that the type is not a composed one, so callers
// check the result before using it.
const mbs::ComposedType* typeNamed(std::string_view name) {
  for (const mbs::MbsType* t : Typedefs::get().getTypes()) {
    if (t->getName() == name) return dynamic_cast<const mbs::ComposedType*>(t);
  }
  return nullptr;
}

// Keeps the order of the table, which matters because the offset test compares these rows with the
// type's fields index by index.
std::vector<FieldRow> ownRows(std::string_view record) {
  std::vector<FieldRow> rows;
  for (const FieldRow& f : kFields) {
    if (f.record == record) rows.push_back(f);
  }
  return rows;
}

// The record's fields with its parents' first, as stored.
std::vector<FieldRow> chainRows(std::string_view record) {
  // Recursion puts the topmost parent's fields first. A type with an empty parent name ends it,
  // and a name not in the table gives no rows.
  for (const TypeRow& t : kTypes) {
    if (t.name == record) {
      std::vector<FieldRow> rows = std::string_view(t.parent).empty() ? std::vector<FieldRow>{} : chainRows(t.parent);
      for (const FieldRow& f : ownRows(record)) rows.push_back(f);
      return rows;
    }
  }
  return {};
}

TEST(Layout, TypeCodesNamesParentsAndSizes) {
  const auto& types = Typedefs::get().getTypes();
  // The total takes in the basic types as well as the records, which is why it is larger than the
  // record count on the next line.
  ASSERT_EQ(types.size(), 55u);
  EXPECT_EQ(virelon::io::mbs::kRecordTypeCount, 46);
  for (const TypeRow& row : kTypes) {
    SCOPED_TRACE(row.name);
    // Looked up by code and then mapped back to a code below, so both directions of the table are
    // checked. The cast also requires each listed type to be a composed one.
    const auto* type = dynamic_cast<const mbs::ComposedType*>(Typedefs::get().getType(row.code));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getName(), row.name);
    EXPECT_EQ(type->getSize(), row.size);
    EXPECT_EQ(Typedefs::get().getTypecode(type), row.code);
    // A type without a parent has a null pointer here, matched against the empty parent name in
    // the table.
    EXPECT_EQ(type->getParent() ? type->getParent()->getName() : "", row.parent);
    EXPECT_EQ(virelon::io::mbs::registryNameOf(*type), std::string(row.package) + "." + row.name);
  }
  EXPECT_EQ(Typedefs::get().getTypecode(&mbs::MbsTypes::DYNAMIC), 5);
}

TEST(Layout, EveryFieldAtItsWrittenOffset) {
  for (const TypeRow& row : kTypes) {
    SCOPED_TRACE(row.name);
    const auto* type = typeNamed(row.name);
    ASSERT_NE(type, nullptr);
    const auto rows = ownRows(row.name);
    // A type lists only its own fields, without its parents'. The sizes must agree before the
    // loop, since it indexes both lists with one counter.
    ASSERT_EQ(type->getFields().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const mbs::MbsField& field = *type->getFields()[i];
      EXPECT_EQ(field.getName(), rows[i].field);
      EXPECT_EQ(field.getAddress(), rows[i].offset) << rows[i].field;
      EXPECT_EQ(field.getType()->getName(), rows[i].type) << rows[i].field;
    }
  }
}

TEST(Layout, TypeConstantsAreTheTableObjects) {
  using namespace virelon::io::mbs;
  const auto& set = Typedefs::get();
  // Compares pointers, not contents: a type constant and the table entry under its code must be
  // one object.
  EXPECT_EQ(set.getType(15), MbsActorType::MBS_ACTOR_TYPE);
  EXPECT_EQ(set.getType(16), MbsSprite::MBS_SPRITE);
  EXPECT_EQ(set.getType(25), MbsTileset::MBS_TILESET);
  EXPECT_EQ(set.getType(31), MbsLayer::MBS_LAYER);
  EXPECT_EQ(set.getType(40), MbsPoint::MBS_POINT);
  EXPECT_EQ(set.getType(54), MbsCorners::MBS_CORNERS);
  EXPECT_EQ(MbsCircle::position->getType(), MbsPoint::MBS_POINT);
  EXPECT_EQ(&Typedefs::get(), &set);
  // Building again changes nothing.
  const mbs::MbsField* before = MbsLayer::locked;
  MbsLayer::initializeType();
  EXPECT_EQ(MbsLayer::locked, before);
  // A second initialisation that appended the fields again would show here as a larger count.
  EXPECT_EQ(MbsLayer::MBS_LAYER->getFields().size(), 9u);
}

// Writes one distinct value into every field of every record kind, with the writer's raw
// operations at the offsets of Layouts.h, then reads each record back through a view that the
// type's instantiator makes and the generated walk of its getters.
TEST(Layout, EveryGetterReadsItsOwnField) {
  mbs::tools::MbsWriter w(Typedefs::get());
  struct Written {
    const mbs::ComposedType* type;
    int32_t address;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  std::vector<Written> records;
  // Counts on across all records and never restarts, so numbers and strings differ from field to
  // field and a getter that reads a neighbouring field gives the wrong text. Booleans can only
  // alternate.
  int k = 0;
  for (const TypeRow& row : kTypes) {
    const auto* type = typeNamed(row.name);
    ASSERT_NE(type, nullptr);
    Written rec{type, w.allocate(row.size), {}};
    for (const FieldRow& f : chainRows(row.name)) {
      ++k;
      const int32_t at = rec.address + f.offset;
      const std::string t = f.type;
      std::string text;
      if (t == "boolean") {
        w.writeBool(at, k % 2 == 0);
        text = k % 2 == 0 ? "b:1" : "b:0";
      } else if (t == "integer") {
        // Every third field gets a negative number: k = 3 stores -1003, k = 4 stores 1004.
        const int32_t v = k % 3 == 0 ? -1000 - k : 1000 + k;
        w.writeInt(at, v);
        text = "i:" + std::to_string(v);
      } else if (t == "float") {
        // Quarters have an exact binary form, so the value read back prints the same text as the
        // one written.
        w.writeFloat(at, k + 0.25);
        text = "f:" + core::formatNumber(k + 0.25);
      } else if (t == "string") {
        w.writeString(at, "s" + std::to_string(k));
        text = "s:s" + std::to_string(k);
      } else if (t == "dynamic") {
        mbs::MbsDynamicHelper::writeDynamic(w, at, int32_t{5000 + k});
        text = "d:" + std::to_string(5000 + k);
      } else if (t == "MbsPoint") {
        // A point lies inside the record itself, its two floats 4 bytes apart, unlike a list, for
        // which the record stores only an address.
        w.writeFloat(at, k + 0.5);
        w.writeFloat(at + 4, k + 0.75);
        text = "p:" + core::formatNumber(k + 0.5) + "," + core::formatNumber(k + 0.75);
      } else {
        ASSERT_EQ(t, "list");
        const std::string element = f.element;
        if (element == "integer") {
          mbs::MbsIntList list(w);
          list.allocateNew(2);
          list.writeInt(k);
          list.writeInt(-k);
          w.writeInt(at, list.getAddress());
          text = "l:2:integer:" + std::to_string(k) + ":" + std::to_string(-k);
        } else if (element == "dynamic") {
          mbs::MbsDynamicList list(w);
          list.allocateNew(1);
          list.writeObject(std::string("e"));
          w.writeInt(at, list.getAddress());
          text = "l:1:dynamic";
        } else {
          const auto* elementType = typeNamed(element);
          ASSERT_NE(elementType, nullptr) << element;
          // The elements are allocated but not filled, so the expected text covers just the
          // length, 1 or 2, and the element type.
          mbs::MbsList list = elementType->createList(w);
          list.allocateNew(k % 2 + 1);
          w.writeInt(at, list.getAddress());
          text = "l:" + std::to_string(k % 2 + 1) + ":" + element + ":" + element;
        }
      }
      rec.expected.emplace_back(f.field, text);
    }
    records.push_back(std::move(rec));
  }
  // The root is a mere number because nothing is reached through it: the records are found by the
  // addresses kept in `records`.
  w.header().setRoot(int32_t{0});
  mbs::MbsReader reader(Typedefs::get(), false, true);
  reader.readData(w.finish());

  for (const Written& rec : records) {
    SCOPED_TRACE(rec.type->getName());
    auto view = rec.type->createInstance(reader);
    EXPECT_EQ(&view->getMbsType(), rec.type);
    // A new view stands at address 0 and must be placed on its record before any getter is used.
    EXPECT_EQ(view->getAddress(), 0);
    view->setAddress(rec.address);
    TextWalker walker;
    ASSERT_TRUE(virelon::io::mbs::walkRecord(*view, walker));
    // Compares names, values and order at once, so the walk has to visit the parents' fields
    // before the record's own, as `chainRows` lists them.
    EXPECT_EQ(walker.fields, rec.expected);
  }
}

}  // namespace
