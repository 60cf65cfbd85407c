#include "packer/JsonNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace packer {

namespace {

std::string escapeKey(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

const char* kindOf(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a text";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return "a number";
    default: return "an integer";
  }
}

// A message is read as a C string: a NUL byte (a description's text may hold one) is written out
// as JSON writes it, so the message goes on past it.
std::string withoutNul(std::string text) {
  for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 6)) text.replace(at, 1, "\\u0000");
  return text;
}

}  // namespace

PackError::PackError(const std::string& file, const std::string& place, const std::string& what)
    : std::runtime_error(withoutNul(file + ": " + (place.empty() ? "" : place + ": ") + what)) {}

void JsonNode::fail(const std::string& what) const { throw PackError(file_, pointer_.empty() ? "/" : pointer_, what); }

const JsonNode& JsonNode::expectObject(std::initializer_list<std::string_view> allowed) const {
  if (!value_->is_object()) fail(std::string("expected an object, found ") + kindOf(*value_));
  for (const auto& [key, value] : value_->items()) {
    bool known = false;
    for (std::string_view a : allowed) known = known || a == key;
    if (!known) at(key).fail("unknown key \"" + key + "\"");
  }
  return *this;
}

const JsonNode& JsonNode::expectMap() const {
  if (!value_->is_object()) fail(std::string("expected an object, found ") + kindOf(*value_));
  return *this;
}

const JsonNode& JsonNode::expectArray() const {
  if (!value_->is_array()) fail(std::string("expected a list, found ") + kindOf(*value_));
  return *this;
}

const JsonNode& JsonNode::expectNesting(int levels) const {
  if (!value_->is_array() && !value_->is_object()) return *this;
  if (levels <= 0) fail("lists and objects nested too deep");
  if (value_->is_array()) {
    for (size_t i = 0; i < value_->size(); ++i) (*this)[i].expectNesting(levels - 1);
  } else {
    for (const auto& [key, v] : value_->items()) at(key).expectNesting(levels - 1);
  }
  return *this;
}

bool JsonNode::has(std::string_view key) const { return value_->is_object() && value_->contains(key); }

JsonNode JsonNode::at(std::string_view key) const {
  if (!value_->is_object()) fail(std::string("expected an object, found ") + kindOf(*value_));
  auto found = value_->find(key);
  if (found == value_->end()) fail("missing key \"" + std::string(key) + "\"");
  return JsonNode(*found, file_, pointer_ + "/" + escapeKey(key));
}

std::optional<JsonNode> JsonNode::find(std::string_view key) const {
  if (!has(key)) return std::nullopt;
  return at(key);
}

JsonNode JsonNode::operator[](size_t index) const {
  expectArray();
  if (index >= value_->size()) fail("list too short");
  return JsonNode((*value_)[index], file_, pointer_ + "/" + std::to_string(index));
}

size_t JsonNode::size() const { return value_->is_array() || value_->is_object() ? value_->size() : 0; }

std::vector<JsonNode> JsonNode::elements() const {
  expectArray();
  std::vector<JsonNode> out;
  for (size_t i = 0; i < value_->size(); ++i) out.push_back((*this)[i]);
  return out;
}

int32_t JsonNode::asInt() const {
  if (value_->is_number_integer()) {
    const int64_t v = value_->is_number_unsigned() ? int64_t(std::min<uint64_t>(value_->get<uint64_t>(), uint64_t(INT64_MAX)))
                                                   : value_->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) fail("integer out of range");
    return int32_t(v);
  }
  fail(std::string("expected an integer, found ") + kindOf(*value_));
}

double JsonNode::asNumber() const {
  if (!value_->is_number()) fail(std::string("expected a number, found ") + kindOf(*value_));
  const double v = value_->get<double>();
  if (!std::isfinite(v)) fail("number out of range");
  return v;
}

bool JsonNode::asBool() const {
  if (!value_->is_boolean()) fail(std::string("expected true or false, found ") + kindOf(*value_));
  return value_->get<bool>();
}

std::string JsonNode::asString() const {
  if (!value_->is_string()) fail(std::string("expected a text, found ") + kindOf(*value_));
  return value_->get<std::string>();
}

int32_t JsonNode::integer(std::string_view key, int32_t fallback) const {
  auto n = find(key);
  return n ? n->asInt() : fallback;
}

double JsonNode::number(std::string_view key, double fallback) const {
  auto n = find(key);
  return n ? n->asNumber() : fallback;
}

bool JsonNode::boolean(std::string_view key, bool fallback) const {
  auto n = find(key);
  return n ? n->asBool() : fallback;
}

std::string JsonNode::text(std::string_view key, const std::string& fallback) const {
  auto n = find(key);
  return n ? n->asString() : fallback;
}

std::pair<double, double> JsonNode::asPair() const {
  expectArray();
  if (size() != 2) fail("expected a pair [x, y]");
  return {(*this)[0].asNumber(), (*this)[1].asNumber()};
}

std::pair<double, double> JsonNode::pair(std::string_view key, std::pair<double, double> fallback) const {
  auto n = find(key);
  return n ? n->asPair() : fallback;
}

namespace {

// Descriptions nest a few levels; the JSON library builds and copies values recursively, so a
// text nested thousands deep would exhaust the stack before any check of ours saw it. The text's
// brackets are counted first (outside strings) and a description deeper than this is refused.
constexpr int kMaxTextNesting = 256;

void checkTextNesting(const std::string& text, const std::string& file) {
  int depth = 0;
  size_t line = 1;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxTextNesting) {
        throw PackError(file, "line " + std::to_string(line),
                        "malformed JSON: nested more than " + std::to_string(kMaxTextNesting) + " deep");
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
}

}  // namespace

Json parseJson(const std::string& text, const std::string& file) {
  // The JSON library takes a NUL byte for the end of the text and would pass over whatever
  // follows it without a word: no description holds one.
  if (const size_t nul = text.find('\0'); nul != std::string::npos) {
    throw PackError(file, "line " + std::to_string(1 + std::count(text.begin(), text.begin() + long(nul), '\n')),
                    "malformed JSON: a NUL byte");
  }
  checkTextNesting(text, file);
  try {
    return Json::parse(text);
  } catch (const Json::out_of_range& e) {
    // A number the library cannot hold (1e999): its message names the text of the number.
    std::string what = e.what();
    if (auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
    // The library gives no position here, only the number's text: its first place in the file.
    std::string place;
    const size_t open = what.find('\''), close = what.rfind('\'');
    if (open != std::string::npos && close > open) {
      if (const size_t at = text.find(what.substr(open + 1, close - open - 1)); at != std::string::npos) {
        place = "line " + std::to_string(1 + std::count(text.begin(), text.begin() + long(at), '\n'));
      }
    }
    throw PackError(file, place, "malformed JSON: " + what);
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    if (auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
    // The library reports "parse error at line L, column C: ..."; count lines ourselves too,
    // since the byte position is all it is sure to give.
    size_t line = 1;
    for (size_t i = 0; i < text.size() && i + 1 < e.byte; ++i) line += text[i] == '\n';
    throw PackError(file, "line " + std::to_string(line), "malformed JSON: " + what);
  }
}

int32_t colourOf(const JsonNode& node) {
  if (node.isNumber()) return node.asInt();
  const std::string t = node.asString();
  const bool ok = (t.size() == 7 || t.size() == 9) && t[0] == '#' &&
                  t.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
  if (!ok) node.fail("expected a colour \"#RRGGBB\" or \"#AARRGGBB\", found \"" + t + "\"");
  return int32_t(uint32_t(std::stoul(t.substr(1), nullptr, 16)));
}

}  // namespace packer
