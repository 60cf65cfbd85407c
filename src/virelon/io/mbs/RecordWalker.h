#pragma once
// A visitor over the fields of one record, driven by walkRecord (Records.h), which calls every
// getter of the record's class and its parents in stored order. Tools and the reader's fuzz
// target use it to reach every field of every record kind without naming each class.
#include <cstdint>
#include <string_view>

#include "mbs/core/MbsObject.h"
#include "mbs/io/MbsDynamic.h"
#include "mbs/io/MbsList.h"

namespace virelon::io::mbs {

class RecordWalker {
 public:
  virtual ~RecordWalker() = default;

  virtual void field(std::string_view name, bool value) = 0;
  virtual void field(std::string_view name, int32_t value) = 0;
  virtual void field(std::string_view name, double value) = 0;
  virtual void field(std::string_view name, std::string_view value) = 0;
  virtual void field(std::string_view name, const ::mbs::MbsDynamic& value) = 0;
  // A list field: the record's own member cursor, just pointed at the stored list.
  virtual void list(std::string_view name, ::mbs::MbsListBase& cursor) = 0;
  // An embedded record: the record's own member view, just pointed at it.
  virtual void embedded(std::string_view name, ::mbs::MbsObject& record) = 0;
};

}  // namespace virelon::io::mbs
