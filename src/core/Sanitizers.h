#pragma once
// CORE_ADDRESS_SANITIZER is 1 in builds under the address sanitizer, where the program's own
// block stores (the small-block pool, the lasting region) step aside so that every block goes
// straight to and from the sanitizer's heap and a use after release is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define CORE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORE_ADDRESS_SANITIZER 1
#endif
#endif
#if !defined(CORE_ADDRESS_SANITIZER)
#define CORE_ADDRESS_SANITIZER 0
#endif
