/*
 * Builds one image whose root is a dynamic list of mixed values. Each typed list or record is
 * allocated and filled through the writer first, then referenced from the root, and finish turns
 * the result into bytes. The length given to allocateNew matches the number of values written
 * after it.
 */
#include "mbs-samples/Samples.h"

#include <memory>

#include "mbs/core/MbsTypedefSet.h"
#include "mbs/io/MbsList.h"
#include "mbswriter/MbsWriter.h"

namespace mbs::tools {

std::vector<uint8_t> makeExampleImage(const MbsTypedefSet& typedefSet, bool withStoredTypes) {
  MbsWriter writer(typedefSet);

  auto ints = std::make_shared<MbsIntList>(writer);
  ints->allocateNew(4);
  // The smallest integer is spelled as a subtraction because 2147483648 does not fit an int
  // literal.
  for (int32_t v : {0, -1, 2147483647, -2147483647 - 1}) ints->writeInt(v);

  auto floats = std::make_shared<MbsFloatList>(writer);
  floats->allocateNew(3);
  // All three are exact in single precision, which the writer stores, so they read back unchanged.
  for (double v : {0.5, -1.25, 1.0e10}) floats->writeFloat(v);

  auto bools = std::make_shared<MbsBoolList>(writer);
  bools->allocateNew(3);
  for (bool v : {true, false, true}) bools->writeBool(v);

  auto strings = std::make_shared<MbsStringList>(writer);
  strings->allocateNew(3);
  for (const char* v : {"", "Vosk", "Temple \xC3\xA9 01"}) strings->writeString(v);

  // Two records stored inline in a list, and one on its own that a dynamic value points at.
  MbsListOf<MbsFieldInfo> fields(writer);
  fields.allocateNew(2);
  {
    MbsFieldInfo& a = fields.getNextObject();
    a.setName("x");
    a.setType("float");
    a.setFieldAddress(0);
    MbsFieldInfo& b = fields.getNextObject();
    b.setName("y");
    b.setType("float");
    b.setFieldAddress(4);
  }
  auto point = std::make_shared<MbsTypeInfo>(writer);
  point->allocateNew();
  point->setName("MbsPoint");
  point->setParent("");
  point->setFieldsPointer(fields.getAddress());
  point->setSize(8);

  auto nested = std::make_shared<MbsDynamicList>(writer);
  nested->allocateNew(2);
  nested->writeObject(int32_t{7});
  nested->writeObject(std::string("seven"));

  auto root = std::make_shared<MbsDynamicList>(writer);
  root->allocateNew(14);
  root->writeObject(true);
  root->writeObject(false);
  root->writeObject(int32_t{42});
  root->writeObject(-3.5);
  root->writeObject(std::string("Death Counter"));
  root->writeObject(std::monostate{});
  root->writeObject(ints);
  root->writeObject(floats);
  root->writeObject(bools);
  root->writeObject(strings);
  root->writeObject(nested);
  root->writeObject(point);
  auto recordList = std::make_shared<MbsListOf<MbsFieldInfo>>(writer);
  // A second view of the block that fields allocated: nothing is copied, and the type record above
  // points at the same address.
  recordList->setAddress(fields.getAddress());
  root->writeObject(recordList);
  root->writeObject(std::string("Vosk"));  // shares its string-table entry with the list above
  writer.header().setRoot(root);

  FinishOptions options;
  // Takes the types from the set the writer encodes with, so table positions and type codes agree.
  if (withStoredTypes) options.typeTable = MbsWriter::storedTypesOf(typedefSet);
  return writer.finish(options);
}

}  // namespace mbs::tools
