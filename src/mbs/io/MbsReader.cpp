/*
 * Loads a big-endian data image and answers reads on it by address. readData replaces the image
 * first, then checks the header, the string table and the types in that order, because stored
 * types are named through the string table. From then on readString and readTypecode look stored
 * numbers up in those tables, while the plain reads go straight to the bytes. canRead applies the
 * header checks to other bytes without changing the reader.
 */
#include "mbs/io/MbsReader.h"

#include <bit>
#include <fstream>

#include "mbs/MbsError.h"
#include "mbs/core/MbsTypedefSet.h"
#include "mbs/core/reflect/SubstituteType.h"
#include "mbs/io/MbsDynamicHelper.h"

namespace mbs {
namespace {

constexpr int32_t kHeaderSize = 24;

// Big-endian 32-bit read with the format's rule for reads past either end: each missing byte
// is zero, so a value straddling the end keeps its leading bytes.
int32_t readInt32(std::span<const uint8_t> image, int32_t address) {
  const int64_t size = static_cast<int64_t>(image.size());
  if (address >= 0 && int64_t{address} + 4 <= size) {
    const uint8_t* p = image.data() + address;
    return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
  }
  // An image of 10 bytes read at 8 ends up here and gives bytes 8 and 9 as the upper half, with
  // zeros below. Positions are 64-bit, so an address near INT32_MAX does not wrap.
  uint32_t value = 0;
  for (int64_t i = 0; i < 4; ++i) {
    const int64_t at = int64_t{address} + i;
    value = (value << 8) | (at >= 0 && at < size ? image[static_cast<size_t>(at)] : 0u);
  }
  return static_cast<int32_t>(value);
}

// True when `count` entries of `entrySize` bytes after a 4-byte count at `address` lie inside
// the image (a negative count never does).
bool tableFits(int64_t imageSize, int32_t address, int32_t count, int64_t entrySize) {
  if (count < 0) return false;
  // An empty table passes wherever its address points, since no entry of it is read.
  if (count == 0) return true;
  return address >= 0 && int64_t{address} + 4 + int64_t{count} * entrySize <= imageSize;
}

}  // namespace

// The type tables readData builds; installed only when the whole image passed.
struct MbsReader::Tables {
  // This list and the map point into substitutes for the types that are not basic; holding those
  // by unique_ptr keeps the pointers valid when the vector grows or moves.
  std::vector<const MbsType*> types;
  std::optional<std::unordered_map<std::string, const MbsType*>> subTypeMap;
  std::vector<std::unique_ptr<SubstituteType>> substitutes;
};

MbsReader::MbsReader(const MbsTypedefSet& typedefSet, bool readStoredTypeInformation, bool initStringList)
    : typedefSet_(&typedefSet),
      readStoredTypeInformation_(readStoredTypeInformation),
      initStringList_(initStringList),
      header_(*this) {
  // The header is a lasting view of address 0 through this reader, so it shows whichever image is
  // installed. It is declared last in the class, so the members it reads through exist before it.
  header_.setAddress(0);
}

MbsReader::~MbsReader() = default;

void MbsReader::readData(std::vector<uint8_t> bytes) {
  // Strings are views into the image, so the old string table goes with the old image; the
  // type table is kept until the new image has passed every check.
  data_ = std::move(bytes);
  hasData_ = true;
  stringTableAddress_ = 0;
  stringTable_.clear();
  stringDecoded_.clear();
  if (header_.getVersion() != 1) throw MbsError(kWrongVersion);
  if (header_.getTypeTableHash() != typedefSet_->getHash()) throw MbsError(kWrongTypedef);

  // Every image has a string table (a writer puts it last): one whose count lies outside the
  // image marks a truncated file.
  const int32_t stringTableAddress = header_.getStringTablePointer();
  if (stringTableAddress >= 0 && int64_t{stringTableAddress} + 4 > imageSize()) {
    throw MbsError("Can't read mbs. The file is cut short: it holds " + std::to_string(imageSize()) +
                   " bytes, and its string table starts at " + std::to_string(stringTableAddress) + ".");
  }
  if (stringTableAddress < 0) {
    throw MbsError("Can't read mbs. Corrupt data: the header's string table address is " +
                   std::to_string(stringTableAddress) + ".");
  }
  // The count sizes the two vectors below, so it is checked against the image before they are
  // allocated.
  const int32_t count = readInt(stringTableAddress);
  if (!tableFits(imageSize(), stringTableAddress, count, 4)) {
    throw MbsError::corrupt(stringTableAddress, "string table of " + std::to_string(count) + " entries does not fit the image");
  }
  stringTableAddress_ = stringTableAddress;
  stringTable_.assign(static_cast<size_t>(count), std::string_view{});
  // A separate flag per string is needed because an empty view also stands for a decoded string of
  // length 0.
  stringDecoded_.assign(static_cast<size_t>(count), 0);
  try {
    if (initStringList_) {
      for (int32_t i = 0; i < count; ++i) decodeString(i, stringTableAddress);
    }
  } catch (...) {
    stringTable_.clear();
    stringDecoded_.clear();
    throw;
  }

  Tables tables;
  if (!readStoredTypeInformation_) {
    const auto& types = typedefSet_->getTypes();
    tables.types.assign(types.size(), nullptr);
    // A type goes into the slot of its own type code, whatever the order of the set; the codes
    // must lie below the number of types.
    for (const MbsType* t : types) tables.types[static_cast<size_t>(typedefSet_->getTypecode(t))] = t;
  } else {
    buildStoredTypeTable(tables);
  }
  // Nothing above has touched the installed type tables, so a throw leaves them as they were.
  // substitutes_ goes last: replacing it destroys the earlier substitute types, which the other
  // two members pointed to until now. Pointers to those types held by cursors or pools end here
  // too.
  typeTable_ = std::move(tables.types);
  subTypeMap_ = std::move(tables.subTypeMap);
  substitutes_ = std::move(tables.substitutes);
}

// Collects one type per stored entry, then links the substitutes by name in a second pass, since
// an entry may name a type that comes later in the table.
void MbsReader::buildStoredTypeTable(Tables& tables) {
  const int32_t tableAddress = header_.getTypeTablePointer();
  const int32_t count = readInt(tableAddress);
  if (!tableFits(imageSize(), tableAddress, count, 4)) {
    throw MbsError::corrupt(tableAddress, "type table of " + std::to_string(count) + " entries does not fit the image");
  }
  tables.types.assign(static_cast<size_t>(count), nullptr);
  tables.subTypeMap.emplace();
  MbsTypeInfo entry(*this);
  MbsFieldInfo fieldEntry(*this);
  for (int32_t i = 0; i < count; ++i) {
    // The table holds addresses of entries: with the table at 200, the address of entry 0 is at
    // 204 and that of entry 2 at 212.
    entry.setAddress(readInt(offsetAddress(tableAddress, 4 * (i + 1))));
    // Copied, because the name map has to outlive these image bytes when a later readData fails.
    std::string name(entry.getName());
    std::string parent(entry.getParent());
    const int32_t size = entry.getSize();
    const int32_t fieldsPointer = entry.getFieldsPointer();
    std::vector<StoredField> fields;
    if (fieldsPointer != 0) {
      const int32_t fieldCount = readInt(fieldsPointer);
      if (!tableFits(imageSize(), fieldsPointer, fieldCount, 12)) {
        throw MbsError::corrupt(fieldsPointer, "field list of " + std::to_string(fieldCount) + " entries does not fit the image");
      }
      fields.reserve(static_cast<size_t>(fieldCount));
      for (int32_t j = 0; j < fieldCount; ++j) {
        // Fields lie inline, 12 bytes each: with the list at 300, field 2 starts at 328.
        fieldEntry.setAddress(offsetAddress(fieldsPointer, 4 + 12 * j));
        fields.push_back({std::string(fieldEntry.getName()), std::string(fieldEntry.getType()), fieldEntry.getFieldAddress()});
      }
    }
    // The six basic names stand for the basic types themselves, so identity comparisons with
    // them keep working in this file.
    const MbsType* slot = MbsTypes::byName(name);
    if (slot == nullptr) {
      tables.substitutes.push_back(std::make_unique<SubstituteType>(name, std::move(parent), fields, size));
      slot = tables.substitutes.back().get();
    }
    // When a name occurs twice, both codes keep their slot, and the map keeps the later one.
    tables.types[static_cast<size_t>(i)] = slot;
    (*tables.subTypeMap)[name] = slot;
  }
  for (const auto& substitute : tables.substitutes) substitute->mapTypes(*tables.subTypeMap);
}

MbsDynamic MbsReader::getRoot() { return header_.getRoot(); }

int32_t MbsReader::readInt(int32_t address) { return readInt32(data_, address); }

bool MbsReader::readBool(int32_t address) {
  return address >= 0 && static_cast<size_t>(address) < data_.size() && data_[static_cast<size_t>(address)] != 0;
}

// The 32 bits are reinterpreted, not converted: 0x3F800000 gives 1.0.
double MbsReader::readFloat(int32_t address) {
  return static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(readInt(address))));
}

std::string_view MbsReader::readString(int32_t address) {
  const int32_t index = readInt(address);
  if (index < 0 || static_cast<size_t>(index) >= stringTable_.size()) {
    throw MbsError::corrupt(address, "string index " + std::to_string(index) + " outside the string table");
  }
  if (stringDecoded_[static_cast<size_t>(index)]) return stringTable_[static_cast<size_t>(index)];
  return decodeString(index, address);
}

// A table entry is the address of a length followed by the characters: with the table at 500, the
// entry of string 2 is at 512. The argument at serves the error message alone. The flag is set
// after the checks, so a string that fails them is checked again at its next use.
std::string_view MbsReader::decodeString(int32_t index, int32_t at) {
  const int32_t stringAddress = readInt(offsetAddress(stringTableAddress_, 4 * (index + 1)));
  const int32_t length = readInt(stringAddress);
  if (length < 0 || stringAddress < 0 || int64_t{stringAddress} + 4 + length > imageSize()) {
    throw MbsError::corrupt(stringAddress, "string " + std::to_string(index) + " (read at " + std::to_string(at) +
                                               ") runs past the end of the image");
  }
  const auto slot = static_cast<size_t>(index);
  stringTable_[slot] = std::string_view(reinterpret_cast<const char*>(data_.data()) + stringAddress + 4,
                                        static_cast<size_t>(length));
  stringDecoded_[slot] = 1;
  return stringTable_[slot];
}

// Until a first readData succeeds the table is empty, so every code throws.
const MbsType& MbsReader::readTypecode(int32_t address) {
  const int32_t code = readInt(address);
  if (code < 0 || static_cast<size_t>(code) >= typeTable_.size() || typeTable_[static_cast<size_t>(code)] == nullptr) {
    throw MbsError::corrupt(address, "type code " + std::to_string(code) + " has no type");
  }
  return *typeTable_[static_cast<size_t>(code)];
}

void MbsReader::writeInt(int32_t, int32_t) { throw MbsError(kCantWrite); }
void MbsReader::writeBool(int32_t, bool) { throw MbsError(kCantWrite); }
void MbsReader::writeFloat(int32_t, double) { throw MbsError(kCantWrite); }
void MbsReader::writeString(int32_t, std::string_view) { throw MbsError(kCantWrite); }
void MbsReader::writeTypecode(int32_t, const MbsType&) { throw MbsError(kCantWrite); }
int32_t MbsReader::allocate(int32_t) { throw MbsError(kCantAllocate); }

std::optional<std::string> MbsReader::canRead(std::span<const uint8_t> bytes) const {
  // Each failing check replaces the result, so the last failing check's message is returned.
  std::optional<std::string> result;
  // Too few bytes do not stop the checks, since missing ones read as zero: an empty span goes on
  // to fail the version check as version 0, which replaces this message.
  if (bytes.size() < static_cast<size_t>(kHeaderSize)) result = "Missing header";
  const int32_t version = readInt32(bytes, MbsHeader::version->getAddress());
  if (version != 1) result = "Mismatched version -- " + std::to_string(version);
  if (readInt32(bytes, MbsHeader::typeTableHash->getAddress()) != typedefSet_->getHash()) result = "Mismatched typetable";
  if (readStoredTypeInformation_ && readInt32(bytes, MbsHeader::typeTablePointer->getAddress()) == 0) {
    result = "Missing required type information";
  }
  return result;
}

std::optional<std::string> MbsReader::canRead(const std::vector<uint8_t>* bytes) const {
  if (bytes == nullptr) return "Missing header";
  return canRead(std::span<const uint8_t>(*bytes));
}

std::optional<std::string> MbsReader::canReadFile(const std::filesystem::path& path) const {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw MbsError("Can't open file: " + path.string());
  std::vector<uint8_t> head(static_cast<size_t>(kHeaderSize));
  file.read(reinterpret_cast<char*>(head.data()), kHeaderSize);
  // Shrinks to the bytes really read, so that the size check in canRead notices a shorter file
  // instead of seeing zero padding.
  head.resize(static_cast<size_t>(file.gcount()));
  return canRead(std::span<const uint8_t>(head));
}

void MbsReader::reconfigureComposition(ComposedType& type) const {
  if (!subTypeMap_) return;
  const auto it = subTypeMap_->find(std::string(type.getName()));
  if (it == subTypeMap_->end()) return;
  const auto* stored = dynamic_cast<const ComposedType*>(it->second);
  if (stored == nullptr) return;
  // A field compiled at offset 8 that the file places at 12 is moved to 12.
  for (const auto& field : type.getFields()) {
    // A compiled field the file does not list keeps its compiled offset.
    if (const MbsField* namesake = stored->findField(field->getName())) field->setAddress(namesake->getAddress());
  }
}

}  // namespace mbs
