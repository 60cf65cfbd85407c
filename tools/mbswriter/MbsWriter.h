#pragma once
// The writing half of the data format: an MbsIO that lays records, lists and strings into a
// growing image, so that the project's record views, list cursors and dynamic-value helpers
// write fixtures and sample data through the very code that reads them. The program itself
// only reads; this writer serves the tests, the sample-data maker and the content tools.
//
// Use: allocate records and lists through views and cursors on the writer (allocateNew),
// set their fields, set the header's root, then finish() to append the string table (and,
// when asked, a stored type table) and fill in the header.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mbs/core/header/HeaderRecords.h"
#include "mbs/core/reflect/SubstituteType.h"
#include "mbs/io/MbsIO.h"

namespace mbs {
class MbsTypedefSet;
}

namespace mbs::tools {

// One entry of a stored type table as the writer lays it down.
struct StoredTypeEntry {
  std::string name;
  std::string parent;
  int32_t size = 0;
  std::vector<StoredField> fields;  // empty: fieldsPointer 0
};

struct FinishOptions {
  int32_t version = 1;
  std::optional<int32_t> hash;                             // default: the typedef set's
  std::optional<std::vector<StoredTypeEntry>> typeTable;   // default: no stored type table
};

class MbsWriter final : public MbsIO {
 public:
  explicit MbsWriter(const MbsTypedefSet& typedefSet);

  MbsHeader& header() { return header_; }

  // Index of the string in the string table; equal strings share one index.
  int32_t intern(std::string_view text);

  bool readBool(int32_t address) override;
  double readFloat(int32_t address) override;
  int32_t readInt(int32_t address) override;
  std::string_view readString(int32_t address) override;
  void writeInt(int32_t address, int32_t value) override;
  void writeBool(int32_t address, bool value) override;
  void writeFloat(int32_t address, double value) override;
  void writeString(int32_t address, std::string_view value) override;
  bool isReader() const override { return false; }
  bool isWriter() const override { return true; }
  int32_t allocate(int32_t size) override;
  void writeTypecode(int32_t address, const MbsType& type) override;
  const MbsType& readTypecode(int32_t address) override;
  int64_t imageSize() const override { return static_cast<int64_t>(image_.size()); }

  // Appends the tables, fills the header and returns the finished image. Once only.
  std::vector<uint8_t> finish(const FinishOptions& options = {});

  // The stored type table that describes every type of a set, in code order.
  static std::vector<StoredTypeEntry> storedTypesOf(const MbsTypedefSet& typedefSet);

  // Raw big-endian stores into a finished image, for making damaged fixtures.
  static void putInt(std::vector<uint8_t>& image, size_t address, int32_t value);

 private:
  uint8_t* bytesAt(int32_t address, int32_t count);
  int32_t writeTypeTable(const std::vector<StoredTypeEntry>& entries);
  int32_t writeStringTable();

  const MbsTypedefSet* typedefSet_;
  std::vector<uint8_t> image_;
  std::deque<std::string> strings_;
  std::unordered_map<std::string_view, int32_t> stringIndex_;
  bool finished_ = false;
  MbsHeader header_;
};

}  // namespace mbs::tools
