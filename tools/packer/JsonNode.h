#pragma once
// A checked walk over one description file: every value read through a JsonNode knows its
// file and its JSON pointer, so that any complaint about it names both. Unknown keys, values
// of the wrong kind and missing required keys throw PackError.
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace packer {

using Json = nlohmann::ordered_json;

// The one error the packer reports: "<file>: <place>: <what>" (the place may be empty).
class PackError : public std::runtime_error {
 public:
  PackError(const std::string& file, const std::string& place, const std::string& what);
};

class JsonNode {
 public:
  JsonNode(const Json& value, std::string file, std::string pointer = "")
      : value_(&value), file_(std::move(file)), pointer_(std::move(pointer)) {}

  const Json& json() const { return *value_; }
  const std::string& file() const { return file_; }
  const std::string& pointer() const { return pointer_; }
  [[noreturn]] void fail(const std::string& what) const;

  bool isObject() const { return value_->is_object(); }
  bool isArray() const { return value_->is_array(); }
  bool isNull() const { return value_->is_null(); }
  bool isString() const { return value_->is_string(); }
  bool isNumber() const { return value_->is_number(); }

  // This node must be an object holding only the listed keys.
  const JsonNode& expectObject(std::initializer_list<std::string_view> allowed) const;
  // This node must be an object; its keys are the caller's to check.
  const JsonNode& expectMap() const;
  const JsonNode& expectArray() const;
  // Lists and objects inside this value nest at most `levels` deep.
  const JsonNode& expectNesting(int levels) const;
  bool has(std::string_view key) const;
  JsonNode at(std::string_view key) const;  // required
  std::optional<JsonNode> find(std::string_view key) const;
  JsonNode operator[](size_t index) const;
  size_t size() const;
  std::vector<JsonNode> elements() const;  // of an array

  // Scalars of this node.
  int32_t asInt() const;
  double asNumber() const;
  bool asBool() const;
  std::string asString() const;

  // Keyed scalars with defaults (the key may be left out).
  int32_t integer(std::string_view key, int32_t fallback) const;
  int32_t integer(std::string_view key) const { return at(key).asInt(); }
  double number(std::string_view key, double fallback) const;
  bool boolean(std::string_view key, bool fallback) const;
  std::string text(std::string_view key, const std::string& fallback) const;
  std::string text(std::string_view key) const { return at(key).asString(); }
  // [x, y] pairs.
  std::pair<double, double> pair(std::string_view key, std::pair<double, double> fallback) const;
  std::pair<double, double> asPair() const;

 private:
  const Json* value_;
  std::string file_;
  std::string pointer_;
};

// Parses a JSON text; a syntax error names the line.
Json parseJson(const std::string& text, const std::string& file);

// "#RRGGBB", "#AARRGGBB" or an integer.
int32_t colourOf(const JsonNode& node);

}  // namespace packer
