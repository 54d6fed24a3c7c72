// Length-prefixed arrays as generated code sees them: element pointer in, the int32
// count at [p-4] and elements at p + i*sizeof(T) out, across resize, copy, move, assign.
#include "platform/length_prefixed_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/extended10.h"

namespace kvtf {
namespace {

// Integral types get i*7-3, so i = 1 gives 4; the others get i + 0.25, so 1.25, which float and
// double hold exactly.
template <class T>
T value_of(int i) {
  if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(i * 7 - 3);
  } else {
    return T(static_cast<long double>(i) + 0.25L);
  }
}

template <class T>
std::vector<T> values(int n, int first = 1) {
  std::vector<T> v;
  for (int i = 0; i < n; ++i) v.push_back(value_of<T>(first + i));
  return v;
}

// What generated code reads: the count at [p-4] and element i at p + i*sizeof(T).
template <class T>
std::int32_t prefix_of(const T* p) {
  std::int32_t n;
  // memcpy reads the four bytes before p without any alignment or aliasing assumption on the
  // count.
  std::memcpy(&n, reinterpret_cast<const unsigned char*>(p) - 4, 4);
  return n;
}
template <class T>
long double raw_element(const T* p, int i) {
  T x;
  // Element i is read byte-wise at p + i*sizeof(T), which checks the packing rather than trusting
  // array indexing.
  std::memcpy(&x, reinterpret_cast<const unsigned char*>(p) + i * sizeof(T), sizeof(T));
  return static_cast<long double>(x);
}

template <class T>
std::vector<long double> contents(const LengthPrefixedArray<T>& a) {
  std::vector<long double> out;
  // The loop is bounded by the prefix, not size(), so it reads only what generated code would see.
  for (int i = 0; i < prefix_of(a.data()); ++i) out.push_back(raw_element(a.data(), i));
  return out;
}
template <class T>
std::vector<long double> expected(const std::vector<T>& v) {
  return std::vector<long double>(v.begin(), v.end());
}

template <class T>
class LengthPrefixedArrayTest : public ::testing::Test {};
using ElementTypes = ::testing::Types<double, float, std::int32_t, Extended10>;
TYPED_TEST_SUITE(LengthPrefixedArrayTest, ElementTypes);

TYPED_TEST(LengthPrefixedArrayTest, CountSitsBeforeElementZeroAndElementsArePacked) {
  using T = TypeParam;
  const std::vector<T> v = values<T>(5);
  const LengthPrefixedArray<T> a{std::span<const T>(v)};
  EXPECT_EQ(prefix_of(a.data()), 5);
  EXPECT_EQ(a.size(), 5u);
  EXPECT_EQ(contents(a), expected(v));
  // The element pointer must be aligned for double.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % alignof(double), 0u);

  // Even an empty array must have a non-null data() whose prefix reads 0.
  const LengthPrefixedArray<T> empty;
  ASSERT_NE(empty.data(), nullptr);
  EXPECT_EQ(prefix_of(empty.data()), 0);
}

TYPED_TEST(LengthPrefixedArrayTest, ResizeKeepsThePrefixZeroFillsAndUpdatesTheCount) {
  using T = TypeParam;
  const std::vector<T> v = values<T>(4);
  LengthPrefixedArray<T> a{std::span<const T>(v)};
  const T* before = a.data();
  // Resizing to the current size must not reallocate.
  a.resize(4);
  EXPECT_EQ(a.data(), before);

  a.resize(6);
  EXPECT_EQ(prefix_of(a.data()), 6);
  // Growing from 4 to 6 keeps the four old elements and zero-fills the two new ones.
  EXPECT_EQ(contents(a),
            (std::vector<long double>{raw_element(v.data(), 0), raw_element(v.data(), 1),
                                      raw_element(v.data(), 2), raw_element(v.data(), 3), 0, 0}));
  a.resize(2);
  EXPECT_EQ(contents(a), expected(values<T>(2)));
  a.resize(0);
  EXPECT_EQ(prefix_of(a.data()), 0);
  EXPECT_TRUE(a.empty());
}

TYPED_TEST(LengthPrefixedArrayTest, CopiesAreDeepMovesKeepTheStorageAssignKeepsItAtEqualSize) {
  using T = TypeParam;
  LengthPrefixedArray<T> a{std::span<const T>(values<T>(3))};
  LengthPrefixedArray<T> copy = a;
  EXPECT_NE(copy.data(), a.data());
  copy[0] = value_of<T>(99);
  EXPECT_EQ(contents(a), expected(values<T>(3)));

  const T* storage = a.data();
  LengthPrefixedArray<T> moved = std::move(a);
  EXPECT_EQ(moved.data(), storage);
  EXPECT_EQ(prefix_of(a.data()), 0);  // a moved-from array is empty

  // Generated code may still hold the pointer: equal sizes copy in place.
  const auto same_size = values<T>(3, 10);
  moved.assign(same_size);
  EXPECT_EQ(moved.data(), storage);
  EXPECT_EQ(contents(moved), expected(same_size));
  copy = moved;
  EXPECT_EQ(contents(copy), expected(same_size));

  // Assigning a part of itself: the source outlives the reallocation.
  moved.assign(moved.span().subspan(1));
  EXPECT_EQ(contents(moved), expected(values<T>(2, 11)));
  moved = moved;
  EXPECT_EQ(contents(moved), expected(values<T>(2, 11)));
}

}  // namespace
}  // namespace kvtf
