// Size arithmetic that reports overflow instead of wrapping.
#ifndef ZR_RUNTIME_MEMORY_CHECKED_MATH_H_
#define ZR_RUNTIME_MEMORY_CHECKED_MATH_H_

#include <optional>

// The sum or product of a and b in T, or nothing when it does not fit.
template <typename T, typename A, typename B>
std::optional<T> CheckedAdd(A a, B b) {
  T result;
  if (__builtin_add_overflow(a, b, &result)) return std::nullopt;
  return result;
}

template <typename T, typename A, typename B>
std::optional<T> CheckedMul(A a, B b) {
  T result;
  if (__builtin_mul_overflow(a, b, &result)) return std::nullopt;
  return result;
}

#endif  // ZR_RUNTIME_MEMORY_CHECKED_MATH_H_
