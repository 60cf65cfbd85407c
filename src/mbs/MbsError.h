#pragma once
// The one error type of the data-file reader. Every failure the reader reports (wrong version,
// wrong schema tag, refused writes, corrupt images) is thrown as an MbsError carrying its text;
// the reader itself catches nothing, recovery belongs to its callers.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mbs {

class MbsError : public std::runtime_error {
 public:
  explicit MbsError(const std::string& message) : std::runtime_error(message) {}

  // A value in the image that would make the reader leave its tables or the image: a string
  // index, string extent, type code, list extent or element count that does not fit.
  static MbsError corrupt(int64_t address, std::string_view what) {
    return MbsError("Can't read mbs. Corrupt data at " + std::to_string(address) + ": " + std::string(what));
  }
};

// The messages the format defines.
inline constexpr const char* kWrongVersion = "Can't read mbs. Wrong version.";
inline constexpr const char* kWrongTypedef = "Can't read mbs. Wrong typedef info.";
inline constexpr const char* kCantWrite = "Can't write on an MBS reader";
inline constexpr const char* kCantAllocate = "Can't allocate on an MBS reader";
inline constexpr const char* kCantAllocateList = "Can't allocate new objects when reading";
inline constexpr const char* kMustOverride = "Must override getMbsType in MbsObject subclasses";

// Addresses are 32-bit; corrupt data can put any value in them. Sums of an address and an
// offset wrap like the 32-bit arithmetic of the format instead of overflowing (which would be
// undefined behaviour); a wrapped address lies outside the image and reads as zeros.
constexpr int32_t offsetAddress(int32_t address, int32_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(address) + static_cast<uint32_t>(offset));
}

}  // namespace mbs
