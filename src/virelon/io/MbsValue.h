#pragma once
// The bridge from decoded data-file values to the engine's plain values, for the places that
// need a Value rather than a view (behaviour attributes, game attributes, messages).
#include <memory>
#include <string>

#include "core/Object.h"
#include "core/Value.h"
#include "mbs/core/MbsObject.h"
#include "mbs/io/MbsDynamic.h"

namespace virelon::io {

// A record view carried in a Value. Each holder has its own view, so values never alias the
// shared element object of a list cursor.
class MbsRecordObject final : public core::Object {
 public:
  explicit MbsRecordObject(std::shared_ptr<::mbs::MbsObject> record) : record_(std::move(record)) {}

  const std::shared_ptr<::mbs::MbsObject>& record() const { return record_; }
  template <class T>
  std::shared_ptr<T> as() const {
    return std::dynamic_pointer_cast<T>(record_);
  }
  // The record's type name, e.g. "MbsMapElement"; "MbsList" for a list cursor.
  std::string toString() const override;

 private:
  std::shared_ptr<::mbs::MbsObject> record_;
};

// Deeper or larger data is not converted: it only comes from a damaged or self-referencing file.
inline constexpr int kMaxValueDepth = 64;
inline constexpr int64_t kMaxConvertedValues = 1 << 18;

// Booleans, integers, floats and strings stay as they are (integer and float apart); nothing
// becomes null; a list cursor becomes a new list of its elements read from its first element
// (record elements each get a view of their own); a record becomes an MbsRecordObject. Nesting
// beyond kMaxValueDepth, and values beyond kMaxConvertedValues, become null with one trace
// line. Reader errors (a corrupt image) propagate.
core::Value toValue(const ::mbs::MbsDynamic& value);

}  // namespace virelon::io
