/*
 * Gives views without a type of their own a throwing getMbsType, so allocateRecord on them throws
 * before anything is reserved.
 */
#include "mbs/core/MbsObject.h"

#include "mbs/core/MbsType.h"

namespace mbs {

const ComposedType& MbsObject::getMbsType() const { throw MbsError(kMustOverride); }

void MbsObject::allocateRecord() { setAddress(data_->allocate(getMbsType().getSize())); }

}  // namespace mbs
