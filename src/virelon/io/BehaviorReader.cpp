/*
 * Copies behaviour and attribute definition records into plain structs, while their texts stay
 * views into the record's image. readBehavior walks the attribute list and hands each record to
 * readAttribute, together with the event flag that forces attributes hidden.
 */
#include "virelon/io/BehaviorReader.h"

#include <algorithm>

#include "virelon/io/AttributeValues.h"
#include "virelon/io/IdLists.h"
#include "virelon/io/mbs/snippet/MbsAttributeDef.h"
#include "virelon/io/mbs/snippet/MbsSnippetDef.h"

namespace virelon::io {

BehaviorDefinition BehaviorReader::readBehavior(mbs::MbsSnippetDef& record) {
  BehaviorDefinition behavior;
  behavior.ID = record.getId();
  behavior.texts = BorrowedTexts<3>({record.getName(), record.getClassname(), record.getType()});
  behavior.isEvent = record.getAttachedEvent();
  auto& attributes = record.getAttributes();
  behavior.attributes.reserve(size_t(std::max(attributes.length(), 0)));
  for (int32_t i = 0; i < attributes.length(); ++i) {
    mbs::MbsAttributeDef& attribute = attributes.getNextObject();
    // isEvent has to be set before this loop, because it decides the hidden flag of each
    // attribute.
    AttributeDefinition definition = readAttribute(attribute, behavior.isEvent);
    setById<&AttributeDefinition::ID>(behavior.attributes, std::move(definition));
  }
  dropSpareRoom(behavior.attributes);
  return behavior;
}

const AttributeDefinition* BehaviorDefinition::attribute(int32_t id) const {
  return findById<&AttributeDefinition::ID>(attributes, id);
}

AttributeDefinition BehaviorReader::readAttribute(mbs::MbsAttributeDef& record, bool forceHidden) {
  AttributeDefinition attribute;
  attribute.ID = record.getId();
  attribute.texts = BorrowedTexts<3>({record.getName(), record.getFullname(), record.getType()});
  attribute.hidden = forceHidden || record.getHidden();
  // type() reads from `texts`, so the texts must be set before the default value is converted.
  attribute.value = AttributeValues::readAttributeDef(attribute.type(), record);
  return attribute;
}

}  // namespace virelon::io
