#pragma once
// Blend modes by the names scene data stores for its layers. Thirteen names; "layer" (used only
// inside the mask operations) and "shader" have none.
#include <optional>
#include <string_view>

#include "platform/display/BlendMode.h"

namespace virelon::graphics {

struct BlendModes {
  // Exact, case-sensitive; none for a name the table lacks.
  static std::optional<platform::BlendMode> get(std::string_view name) {
    if (name == "layer" || name == "shader") return std::nullopt;
    return platform::blendModeFromName(name);
  }
};

}  // namespace virelon::graphics
