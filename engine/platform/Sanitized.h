// Whether this build runs under the address sanitizer (GCC's and Clang's
// ways of saying so): code that the sanitizer's own allocator or its
// interception changes asks this.
#pragma once

namespace eng {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace eng
