/*
 * Builds a data image in memory as one growing byte array addressed by offset. The constructor
 * reserves the header, callers then allocate blocks and fill them with big-endian values, and
 * finish appends the tables, completes the header and hands the bytes over. Strings are kept aside
 * while building: a field stores an index, and the texts reach the image only in finish. Writes
 * outside the allocated bytes throw, while integer reads there give 0.
 */
#include "mbswriter/MbsWriter.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "mbs/MbsError.h"
#include "mbs/core/MbsTypedefSet.h"

namespace mbs::tools {

MbsWriter::MbsWriter(const MbsTypedefSet& typedefSet) : typedefSet_(&typedefSet), header_(*this) {
  header_.allocateNew();  // the header is always the first 24 bytes
}

// Equal texts share one index, and indexes follow the order of first use. The first text gets 0,
// which is also what a string field left at its zero fill refers to.
int32_t MbsWriter::intern(std::string_view text) {
  if (const auto it = stringIndex_.find(text); it != stringIndex_.end()) return it->second;
  const auto index = static_cast<int32_t>(strings_.size());
  strings_.emplace_back(text);
  stringIndex_.emplace(strings_.back(), index);
  return index;
}

// The sum is taken in 64 bits so that an address near the top of the int range cannot wrap past
// the check. The pointer holds only until the next allocate, which may move the array.
uint8_t* MbsWriter::bytesAt(int32_t address, int32_t count) {
  if (finished_) throw std::logic_error("MbsWriter: the image is finished");
  if (address < 0 || int64_t{address} + count > imageSize()) {
    throw std::out_of_range("MbsWriter: write of " + std::to_string(count) + " bytes at " + std::to_string(address) +
                            " outside the allocated image");
  }
  return image_.data() + address;
}

// The new block starts at the old end and is filled with zeros. Nothing is rounded up, so after a
// string of odd length the next address is odd too.
int32_t MbsWriter::allocate(int32_t size) {
  if (size < 0) throw std::invalid_argument("MbsWriter: negative allocation");
  const auto address = static_cast<int32_t>(image_.size());
  image_.resize(image_.size() + static_cast<size_t>(size), 0);
  return address;
}

void MbsWriter::writeInt(int32_t address, int32_t value) {
  uint8_t* p = bytesAt(address, 4);
  const auto v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

void MbsWriter::writeBool(int32_t address, bool value) { *bytesAt(address, 1) = value ? 1 : 0; }

// Narrows to single precision: 0.1 is stored as the nearest float and reads back as about
// 0.100000001.
void MbsWriter::writeFloat(int32_t address, double value) {
  writeInt(address, static_cast<int32_t>(std::bit_cast<uint32_t>(static_cast<float>(value))));
}

void MbsWriter::writeString(int32_t address, std::string_view value) { writeInt(address, intern(value)); }

// A type's code is its position in the typedef set, and it is found by identity, so an equal
// looking type from another set is refused.
void MbsWriter::writeTypecode(int32_t address, const MbsType& type) {
  const auto& types = typedefSet_->getTypes();
  for (size_t i = 0; i < types.size(); ++i) {
    if (types[i] == &type) return writeInt(address, static_cast<int32_t>(i));
  }
  throw std::invalid_argument("MbsWriter: type " + std::string(type.getName()) + " is not in the typedef set");
}

int32_t MbsWriter::readInt(int32_t address) {
  if (address < 0 || int64_t{address} + 4 > imageSize()) return 0;
  const uint8_t* p = image_.data() + address;
  return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}

bool MbsWriter::readBool(int32_t address) {
  return address >= 0 && address < imageSize() && image_[static_cast<size_t>(address)] != 0;
}

double MbsWriter::readFloat(int32_t address) {
  return static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(readInt(address))));
}

// The text comes from the list of interned strings and not from the image, so it can be read
// before the string table exists.
std::string_view MbsWriter::readString(int32_t address) {
  const int32_t index = readInt(address);
  if (index < 0 || static_cast<size_t>(index) >= strings_.size()) throw MbsError::corrupt(address, "string index");
  return strings_[static_cast<size_t>(index)];
}

const MbsType& MbsWriter::readTypecode(int32_t address) {
  const MbsType* type = typedefSet_->getType(readInt(address));
  if (type == nullptr) throw MbsError::corrupt(address, "type code");
  return *type;
}

// Writes the field lists and type records first and the table of their addresses last, once those
// are known. Entries keep their order, since a type code is a position in this table. A type
// without fields gets a field pointer of 0.
int32_t MbsWriter::writeTypeTable(const std::vector<StoredTypeEntry>& entries) {
  std::vector<int32_t> entryAddresses;
  for (const StoredTypeEntry& entry : entries) {
    int32_t fieldsPointer = 0;
    if (!entry.fields.empty()) {
      // A count of 4 bytes, then 12 per field for name, type and offset. Two fields take 28 bytes,
      // and the second starts 16 bytes in.
      fieldsPointer = allocate(4 + 12 * static_cast<int32_t>(entry.fields.size()));
      writeInt(fieldsPointer, static_cast<int32_t>(entry.fields.size()));
      // One object serves as a movable view: setAddress points it at each slot in turn, and the
      // setters write there.
      MbsFieldInfo field(*this);
      for (size_t j = 0; j < entry.fields.size(); ++j) {
        field.setAddress(fieldsPointer + 4 + 12 * static_cast<int32_t>(j));
        field.setName(entry.fields[j].name);
        field.setType(entry.fields[j].typeName);
        field.setFieldAddress(entry.fields[j].address);
      }
    }
    MbsTypeInfo info(*this);
    info.allocateNew();
    info.setName(entry.name);
    info.setParent(entry.parent);
    info.setFieldsPointer(fieldsPointer);
    info.setSize(entry.size);
    entryAddresses.push_back(info.getAddress());
  }
  const int32_t table = allocate(4 + 4 * static_cast<int32_t>(entryAddresses.size()));
  writeInt(table, static_cast<int32_t>(entryAddresses.size()));
  for (size_t i = 0; i < entryAddresses.size(); ++i) writeInt(table + 4 + 4 * static_cast<int32_t>(i), entryAddresses[i]);
  return table;
}

int32_t MbsWriter::writeStringTable() {
  std::vector<int32_t> addresses;
  for (const std::string& s : strings_) {
    // A byte count followed by the bytes, with no terminator: Vosk takes 8 bytes, 4 for the length
    // and 4 for the text.
    const int32_t at = allocate(4 + static_cast<int32_t>(s.size()));
    writeInt(at, static_cast<int32_t>(s.size()));
    if (!s.empty()) std::memcpy(bytesAt(at + 4, static_cast<int32_t>(s.size())), s.data(), s.size());
    addresses.push_back(at);
  }
  const int32_t table = allocate(4 + 4 * static_cast<int32_t>(addresses.size()));
  writeInt(table, static_cast<int32_t>(addresses.size()));
  for (size_t i = 0; i < addresses.size(); ++i) writeInt(table + 4 + 4 * static_cast<int32_t>(i), addresses[i]);
  return table;
}

// Works once per writer. The bytes are moved out and the writer is marked finished, so a second
// call throws at its first write.
std::vector<uint8_t> MbsWriter::finish(const FinishOptions& options) {
  // The type table interns its names, so it goes before the string table.
  const int32_t typeTable = options.typeTable ? writeTypeTable(*options.typeTable) : 0;
  const int32_t stringTable = writeStringTable();
  header_.setVersion(options.version);
  header_.setTypeTableHash(options.hash.value_or(typedefSet_->getHash()));
  header_.setTypeTablePointer(typeTable);
  header_.setStringTablePointer(stringTable);
  // Set after the header fields, because bytesAt throws once this is true.
  finished_ = true;
  return std::move(image_);
}

std::vector<StoredTypeEntry> MbsWriter::storedTypesOf(const MbsTypedefSet& typedefSet) {
  std::vector<StoredTypeEntry> entries;
  // Follows the order of the typedef set, the same one writeTypecode counts in, so stored table
  // positions match the codes in the image.
  for (const MbsType* type : typedefSet.getTypes()) {
    StoredTypeEntry entry{std::string(type->getName()), "", type->getSize(), {}};
    if (const auto* composed = dynamic_cast<const ComposedType*>(type)) {
      if (composed->getParent() != nullptr) entry.parent = std::string(composed->getParent()->getName());
      for (const auto& f : composed->getFields()) {
        // A field whose type is not resolved is stored with an empty type name.
        entry.fields.push_back({f->getName(), f->getType() ? std::string(f->getType()->getName()) : "", f->getAddress()});
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Works on a plain byte array, so it can also patch an image that finish has returned. A short
// array grows with zeros: writing at 10 into 8 bytes makes it 14 long.
void MbsWriter::putInt(std::vector<uint8_t>& image, size_t address, int32_t value) {
  if (image.size() < address + 4) image.resize(address + 4, 0);
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) image[address + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace mbs::tools
