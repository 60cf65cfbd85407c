#pragma once
// The access interface through which every record view and list cursor reads its data image.
// MbsReader is the program's implementation and refuses every write and allocation; the
// writer used to make test fixtures and sample data implements the writing half.
#include <cstdint>
#include <string>
#include <string_view>

namespace mbs {

class MbsType;

class MbsIO {
 public:
  virtual ~MbsIO() = default;

  virtual bool readBool(int32_t address) = 0;
  virtual double readFloat(int32_t address) = 0;
  virtual int32_t readInt(int32_t address) = 0;
  // The string whose string-table index is stored at `address`. The view stays valid until
  // the image is replaced.
  virtual std::string_view readString(int32_t address) = 0;
  virtual void writeInt(int32_t address, int32_t value) = 0;
  virtual void writeBool(int32_t address, bool value) = 0;
  virtual void writeFloat(int32_t address, double value) = 0;
  virtual void writeString(int32_t address, std::string_view value) = 0;
  virtual bool isReader() const = 0;
  virtual bool isWriter() const = 0;
  // Address of a new zeroed block of `size` bytes.
  virtual int32_t allocate(int32_t size) = 0;
  virtual void writeTypecode(int32_t address, const MbsType& type) = 0;
  virtual const MbsType& readTypecode(int32_t address) = 0;

  // Size of the image in bytes: list cursors check a block's extent against it.
  virtual int64_t imageSize() const = 0;
};

}  // namespace mbs
