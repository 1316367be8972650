// std::bit_cast where the C++ library has it; the compiler's builtin behind it where the library
// is older than its compiler (libc++ 13, as emscripten ships it for the web page).
#pragma once

#include <bit>

namespace tarvelo {

#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}
#endif

}  // namespace tarvelo
