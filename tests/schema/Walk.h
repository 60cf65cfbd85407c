#pragma once
// A record walker that writes every field it is handed as one short text, for comparing what
// the generated getters read with what a fixture wrote.
#include <string>
#include <utility>
#include <vector>

#include "core/Numbers.h"
#include "mbs/core/MbsType.h"
#include "mbs/io/MbsList.h"
#include "virelon/io/mbs/RecordWalker.h"
#include "virelon/io/mbs/Records.h"

namespace schematest {

// bool "b:1", integer "i:-5", float "f:2.25", string "s:text", dynamic "d:" + the same for its
// value ("d:null", "d:<TypeName>@<address>" for a record), list "l:<length>:<element type>"
// followed by the elements of an integer list, embedded point "p:<x>,<y>".
class TextWalker final : public virelon::io::mbs::RecordWalker {
 public:
  std::vector<std::pair<std::string, std::string>> fields;

  void field(std::string_view name, bool v) override { add(name, std::string("b:") + (v ? "1" : "0")); }
  void field(std::string_view name, int32_t v) override { add(name, "i:" + std::to_string(v)); }
  void field(std::string_view name, double v) override { add(name, "f:" + core::formatNumber(v)); }
  void field(std::string_view name, std::string_view v) override { add(name, "s:" + std::string(v)); }
  void field(std::string_view name, const mbs::MbsDynamic& v) override { add(name, "d:" + dynamicText(v)); }
  void list(std::string_view name, mbs::MbsListBase& cursor) override {
    std::string text = "l:" + std::to_string(cursor.length()) + ":" +
                       (cursor.getType() ? std::string(cursor.getType()->getName()) : "none");
    if (auto* ints = dynamic_cast<mbs::MbsIntList*>(&cursor)) {
      for (int32_t i = 0; i < cursor.length(); ++i) text += ":" + std::to_string(ints->readInt());
    } else if (auto* records = dynamic_cast<mbs::MbsList*>(&cursor); records && cursor.length() > 0) {
      text += ":" + std::string(records->getNextObject().getMbsType().getName());
    }
    add(name, text);
  }
  void embedded(std::string_view name, mbs::MbsObject& record) override {
    auto& point = dynamic_cast<virelon::io::mbs::MbsPoint&>(record);
    add(name, "p:" + core::formatNumber(point.getX()) + "," + core::formatNumber(point.getY()));
  }

  static std::string dynamicText(const mbs::MbsDynamic& v) {
    return std::visit(
        [](const auto& x) -> std::string {
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<X, std::monostate>) {
            return "null";
          } else if constexpr (std::is_same_v<X, bool>) {
            return x ? "true" : "false";
          } else if constexpr (std::is_same_v<X, int32_t>) {
            return std::to_string(x);
          } else if constexpr (std::is_same_v<X, double>) {
            return core::formatNumber(x);
          } else if constexpr (std::is_same_v<X, std::string>) {
            return x;
          } else {
            if (dynamic_cast<mbs::MbsListBase*>(x.get())) return "list";
            return std::string(x->getMbsType().getName()) + "@" + std::to_string(x->getAddress());
          }
        },
        v);
  }

 private:
  void add(std::string_view name, std::string text) { fields.emplace_back(std::string(name), std::move(text)); }
};

}  // namespace schematest
