#pragma once
// The reader of one data image held in memory. It checks the header (version 1 and the
// schema tag of its typedef set), keeps the string table and the table from type code to type,
// and answers the primitive reads that record views and list cursors make by address.
//
// Integers, floats and booleans read outside the image never fail: missing bytes read as zero.
// Everything that would make the reader leave a table or the image (a string index, string
// extent, string count, type code, list extent or element count that does not fit) raises one
// MbsError naming the address, so a damaged or hostile file can never crash the program or make
// it reserve more memory than the file's own size warrants.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mbs/core/header/HeaderRecords.h"
#include "mbs/io/MbsDynamic.h"
#include "mbs/io/MbsIO.h"

namespace mbs {

class ComposedType;
class MbsTypedefSet;
class SubstituteType;

class MbsReader final : public MbsIO {
 public:
  // initStringList: decode (validate) every string in readData rather than on first use.
  // readStoredTypeInformation: number the types from the file's own stored type table.
  MbsReader(const MbsTypedefSet& typedefSet, bool readStoredTypeInformation, bool initStringList);
  ~MbsReader() override;

  // Installs the image and builds the string and type tables. Throws "Can't read mbs. Wrong
  // version.", "Can't read mbs. Wrong typedef info." or a corrupt-data error; the image then
  // stays installed, the type table keeps what an earlier readData built and the string table
  // is empty (its strings were views into the replaced image).
  void readData(std::vector<uint8_t> bytes);
  bool hasData() const { return hasData_; }
  std::span<const uint8_t> image() const { return data_; }

  // The header's root value, decoded anew on each call.
  MbsDynamic getRoot();
  MbsHeader& getHeader() { return header_; }

  bool readBool(int32_t address) override;
  double readFloat(int32_t address) override;
  int32_t readInt(int32_t address) override;
  std::string_view readString(int32_t address) override;
  void writeInt(int32_t address, int32_t value) override;
  void writeBool(int32_t address, bool value) override;
  void writeFloat(int32_t address, double value) override;
  void writeString(int32_t address, std::string_view value) override;
  bool isReader() const override { return true; }
  bool isWriter() const override { return false; }
  int32_t allocate(int32_t size) override;
  void writeTypecode(int32_t address, const MbsType& type) override;
  const MbsType& readTypecode(int32_t address) override;
  int64_t imageSize() const override { return static_cast<int64_t>(data_.size()); }

  const std::vector<const MbsType*>& getTypeTable() const { return typeTable_; }
  const MbsTypedefSet& getTypedefSet() const { return *typedefSet_; }

  // Checks an image without installing it: nothing when it is readable, else the message of
  // the last failing check ("Missing header", "Mismatched version -- <n>", "Mismatched
  // typetable", "Missing required type information"). The reader's own image is untouched.
  std::optional<std::string> canRead(std::span<const uint8_t> bytes) const;
  std::optional<std::string> canRead(const std::vector<uint8_t>* bytes) const;
  // canRead of the first 24 bytes of a file; a file that cannot be opened throws.
  std::optional<std::string> canReadFile(const std::filesystem::path& path) const;

  // With stored type information: moves the offsets of `type`'s own fields onto the offsets
  // the file states for the fields of the same name. Otherwise, or for a type the file does not
  // list, nothing changes. Field descriptors are shared, so this affects every reader.
  void reconfigureComposition(ComposedType& type) const;

 private:
  struct Tables;
  std::string_view decodeString(int32_t index, int32_t at);
  void buildStoredTypeTable(Tables& tables);

  const MbsTypedefSet* typedefSet_;
  bool readStoredTypeInformation_;
  bool initStringList_;
  bool hasData_ = false;
  std::vector<uint8_t> data_;
  int32_t stringTableAddress_ = 0;
  // Strings are views into the image: decoding validates their extent once, copies nothing.
  std::vector<std::string_view> stringTable_;
  std::vector<uint8_t> stringDecoded_;
  std::vector<const MbsType*> typeTable_;
  std::optional<std::unordered_map<std::string, const MbsType*>> subTypeMap_;
  std::vector<std::unique_ptr<SubstituteType>> substitutes_;
  MbsHeader header_;
};

}  // namespace mbs
