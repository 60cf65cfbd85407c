/*
 * Prints a data image as one JSON document by recursing over typed addresses through the reader.
 * writeImageJson resets the value counter, writes the header fields and starts a Walker at the
 * root's dynamic value. From there dynamicAt, valueAt, listAt and recordAt call one another until
 * a scalar, a cycle or a limit ends the branch. They share the output stream, the depth, the path
 * of open lists and records, and the thread's value counter. Text is written as the walk goes, so
 * an error thrown by the reader leaves a partial document in the stream.
 */
#include "mbs-dump/MbsJson.h"

#include <string>
#include <utility>
#include <vector>

#include "core/Numbers.h"
#include "mbs/MbsError.h"
#include "mbs/core/MbsType.h"
#include "mbs/io/MbsList.h"

namespace mbs::tools {
namespace {

// Raised by valueAt and by enter, so one element can count more than once: an integer in a dynamic
// list adds 2, once as a list element and once as a dynamic value.
thread_local int64_t walkedValues = 0;

void writeJsonString(std::ostream& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out << '"';
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Valid UTF-8 sequences pass through; any other byte is shown as its code point so the
    // output stays valid JSON whatever the file holds.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // The length is tested before the loop, so a sequence cut off at the end of the text is never
    // read past it.
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!valid) {
      out << "\\u00" << kHex[c >> 4] << kHex[c & 15];
      ++i;
      continue;
    }
    if (length > 1) {
      out.write(text.data() + i, static_cast<std::streamsize>(length));
    } else if (c == '"' || c == '\\') {
      out << '\\' << static_cast<char>(c);
    } else if (c == '\n') {
      out << "\\n";
    } else if (c == '\t') {
      out << "\\t";
    } else if (c == '\r') {
      out << "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      out << "\\u00" << kHex[c >> 4] << kHex[c & 15];
    } else {
      out << static_cast<char>(c);
    }
    i += length;
  }
  out << '"';
}

// Floats keep a decimal point so they read apart from integers; NaN and the infinities are
// not JSON numbers and print as strings.
void writeJsonFloat(std::ostream& out, double value) {
  const std::string text = core::formatNumber(value);
  if (text == "NaN" || text == "Infinity" || text == "-Infinity") {
    out << '"' << text << '"';
  } else if (text.find_first_of(".e") == std::string::npos) {
    out << text << ".0";
  } else {
    out << text;
  }
}

class Walker {
 public:
  Walker(MbsReader& reader, std::ostream& out, const JsonLimits& limits) : reader_(reader), out_(out), limits_(limits) {}

  // A dynamic value is a 4-byte type code with its payload right behind it. Scalars sit in the
  // payload itself, while for lists and records the payload holds the address of the data.
  void dynamicAt(int32_t address) {
    if (!enter()) return;
    const MbsType& type = reader_.readTypecode(address);
    const int32_t payload = offsetAddress(address, 4);
    if (&type == &MbsTypes::BOOLEAN) {
      out_ << (reader_.readBool(payload) ? "true" : "false");
    } else if (&type == &MbsTypes::INTEGER) {
      out_ << reader_.readInt(payload);
    } else if (&type == &MbsTypes::FLOAT) {
      writeJsonFloat(out_, reader_.readFloat(payload));
    } else if (&type == &MbsTypes::STRING) {
      writeJsonString(out_, reader_.readString(payload));
    } else if (&type == &MbsTypes::LIST) {
      const int32_t block = reader_.readInt(payload);
      if (block == 0) {
        out_ << "null";
      } else {
        listAt(block);
      }
    } else {
      const auto* record = dynamic_cast<const ComposedType*>(&type);
      if (record == nullptr) type.createInstance(reader_);  // "dynamic": the reader refuses it too
      recordAt(*record, reader_.readInt(payload));
    }
    leave();
  }

  // A value of `type` stored inline at `address` (a record field or a list element).
  void valueAt(const MbsType* type, int32_t address) {
    // Counts the value without testing the budget; the test is made by listAt between elements and
    // by enter for nested values.
    ++walkedValues;
    if (type == nullptr) {
      out_ << "{\"$unresolvedType\":true}";
    } else if (type == &MbsTypes::BOOLEAN) {
      out_ << (reader_.readBool(address) ? "true" : "false");
    } else if (type == &MbsTypes::INTEGER) {
      out_ << reader_.readInt(address);
    } else if (type == &MbsTypes::FLOAT) {
      writeJsonFloat(out_, reader_.readFloat(address));
    } else if (type == &MbsTypes::STRING) {
      writeJsonString(out_, reader_.readString(address));
    } else if (type == &MbsTypes::LIST) {
      listAt(reader_.readInt(address));
    } else if (type == &MbsTypes::DYNAMIC) {
      dynamicAt(address);
    } else if (const auto* record = dynamic_cast<const ComposedType*>(type)) {
      recordAt(*record, address);
    } else {
      out_ << "null";
    }
  }

 private:
  // On false the marker has already been written in place of the value and the depth is unchanged,
  // so the caller must return without calling leave. With maxDepth 64, the 65th nested level
  // prints the marker. A dynamic value holding a list uses two levels.
  bool enter() {
    if (++walkedValues > limits_.maxValues || depth_ >= limits_.maxDepth) {
      out_ << "\"$limit\"";
      return false;
    }
    ++depth_;
    return true;
  }
  void leave() { --depth_; }

  // The type is compared along with the address because a record stored inline at offset 0 of
  // another shares its address without being a cycle.
  bool onPath(const void* kind, int32_t address) const {
    for (const auto& step : path_) {
      if (step.first == kind && step.second == address) return true;
    }
    return false;
  }

  // A list block; a list field of 0 is an empty list (a dynamic list payload of 0, null, is
  // handled by the caller).
  void listAt(int32_t block) {
    if (!enter()) return;
    MbsListBase cursor(reader_, nullptr);
    cursor.setAddress(block);
    if (block != 0 && onPath(&MbsTypes::LIST, block)) {
      out_ << "{\"$cycle\":" << block << '}';
      leave();
      return;
    }
    path_.emplace_back(&MbsTypes::LIST, block);
    out_ << '[';
    for (int32_t i = 0; i < cursor.length(); ++i) {
      if (i > 0) out_ << ',';
      // Tested after the comma, so the marker takes the place of an element and the array stays
      // well formed.
      if (walkedValues > limits_.maxValues) {
        out_ << "\"$limit\"";
        break;
      }
      valueAt(cursor.type, cursor.elementAddress);
      cursor.elementAddress = offsetAddress(cursor.elementAddress, cursor.elementSize);
    }
    out_ << ']';
    path_.pop_back();
    leave();
  }

  void recordAt(const ComposedType& type, int32_t address) {
    if (!enter()) return;
    if (onPath(&type, address)) {
      out_ << "{\"$cycle\":" << address << '}';
      leave();
      return;
    }
    path_.emplace_back(&type, address);
    out_ << "{\"$type\":";
    writeJsonString(out_, type.getName());
    // The parent's fields first, then each subtype's own, in layout order.
    std::vector<const ComposedType*> chain;
    // The cap of 64 ends the climb even if a parent chain loops back on itself.
    for (const ComposedType* t = &type; t != nullptr && chain.size() < 64; t = t->getParent()) chain.push_back(t);
    bool anyField = false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      for (const auto& field : (*it)->getFields()) {
        anyField = true;
        out_ << ',';
        writeJsonString(out_, field->getName());
        out_ << ':';
        // Field addresses are offsets from the start of the whole record, for inherited fields
        // too: a field at 4 in a record at 100 is read at 104.
        valueAt(field->getType(), offsetAddress(address, field->getAddress()));
      }
    }
    if (!anyField && type.getSize() > 0) {
      // A record type whose fields the type table does not describe.
      out_ << ",\"$address\":" << address << ",\"$size\":" << type.getSize();
    }
    out_ << '}';
    path_.pop_back();
    leave();
  }

  MbsReader& reader_;
  std::ostream& out_;
  const JsonLimits& limits_;
  int depth_ = 0;
  // Holds just the lists and records still open, outermost first. Finished ones are popped, so a
  // block that two siblings point at prints in full twice and is not taken for a cycle.
  std::vector<std::pair<const void*, int32_t>> path_;
};

}  // namespace

void writeImageJson(MbsReader& reader, std::ostream& out, const JsonLimits& limits) {
  walkedValues = 0;
  MbsHeader& header = reader.getHeader();
  out << "{\"header\":{\"version\":" << header.getVersion() << ",\"typeTableHash\":" << header.getTypeTableHash()
      << ",\"typeTablePointer\":" << header.getTypeTablePointer()
      << ",\"stringTablePointer\":" << header.getStringTablePointer() << "},\"root\":";
  Walker(reader, out, limits).dynamicAt(MbsHeader::root->getAddress());
  out << "}\n";
}

// Can exceed maxValues after a stopped walk, since the count is raised before it is compared.
int64_t lastWalkValueCount() { return walkedValues; }

}  // namespace mbs::tools
