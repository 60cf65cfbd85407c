#pragma once
#include <cstdint>

namespace virelon::io::mbs {

// The schema tag: every data file written for this game's schema carries it in its header's
// typeTableHash, and the reader refuses any other. The value is this project's own choice (the
// format only asks for a fixed 32-bit constant); the build option VIRELON_SCHEMA_HASH sets
// another one for data files made elsewhere.
#ifdef VIRELON_SCHEMA_HASH
inline constexpr int32_t SCHEMA_HASH = static_cast<int32_t>(VIRELON_SCHEMA_HASH);
#else
inline constexpr int32_t SCHEMA_HASH = 0x56524C31;  // "VRL1"
#endif

}  // namespace virelon::io::mbs
