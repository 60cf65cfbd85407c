#pragma once
// Form variables ("name=value&name=value"), as an HTTP POST body carries them.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using FormVariables = std::vector<std::pair<std::string, std::string>>;

// Splits at '&' and at the first '=' of each pair; '+' and %XX escapes are decoded (a '%' not
// followed by two hexadecimal digits stays as it is). Empty pairs are skipped; a pair without
// '=' has an empty value. Order and repeated names are kept.
FormVariables parseFormVariables(std::string_view text);

// The inverse: letters, digits and "-._~" stay, every other byte becomes %XX (upper case).
std::string encodeFormVariables(const FormVariables& variables);

}  // namespace platform
