// A heap array whose int32 element count sits in the 4 bytes just before element 0, so
// generated code that holds only the element pointer can read the length at [p-4].
// In: elements (trivially copyable: double, float, int32_t, Extended10); out: stable storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace kvtf {

namespace detail {
// Block layout: [reserved int32][count int32][elements...]; 8 header bytes keep element 0
// of a double array 8-aligned. Every empty array points into this one shared block, so
// data() is never null and [data()-4] always reads a count.
inline constexpr std::size_t kPrefixBytes = 8;
alignas(16) inline constinit std::int32_t empty_prefixed_block[4] = {};
}  // namespace detail

template <class T>
class LengthPrefixedArray {
  static_assert(std::is_trivially_copyable_v<T>, "generated code copies elements as bytes");
  static_assert(alignof(T) <= detail::kPrefixBytes);

 public:
  using value_type = T;
  // Byte offset of the int32 count relative to data().
  static constexpr std::ptrdiff_t kLengthOffset = -4;
  static constexpr std::size_t kMaxSize =
      (std::numeric_limits<std::int32_t>::max() - detail::kPrefixBytes) / sizeof(T);

  LengthPrefixedArray() noexcept : data_(empty_data()) {}
  // `count` value-initialised (zero) elements.
  explicit LengthPrefixedArray(std::size_t count) : data_(allocate(count)) {
    std::uninitialized_value_construct_n(data_, count);
  }
  explicit LengthPrefixedArray(std::span<const T> values) : data_(allocate(values.size())) {
    copy_into(data_, values.data(), values.size());
  }
  LengthPrefixedArray(std::initializer_list<T> values)
      : LengthPrefixedArray(std::span<const T>(values.begin(), values.size())) {}

  LengthPrefixedArray(const LengthPrefixedArray& other) : LengthPrefixedArray(other.span()) {}
  LengthPrefixedArray(LengthPrefixedArray&& other) noexcept
      : data_(std::exchange(other.data_, empty_data())) {}
  // Keeps data() when the sizes match, as generated code may hold the pointer.
  LengthPrefixedArray& operator=(const LengthPrefixedArray& other) {
    assign(other.span());
    return *this;
  }
  LengthPrefixedArray& operator=(LengthPrefixedArray&& other) noexcept {
    if (this != &other) {
      release(data_);
      data_ = std::exchange(other.data_, empty_data());
    }
    return *this;
  }
  ~LengthPrefixedArray() { release(data_); }

  std::size_t size() const { return static_cast<std::size_t>(*count_cell(data_)); }
  bool empty() const { return size() == 0; }

  // Stable until resize() or an assignment of another size.
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size(); }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size(); }
  std::span<T> span() { return {data_, size()}; }
  std::span<const T> span() const { return {data_, size()}; }

  // Keeps the first min(count, size()) elements, zero-fills the rest; reallocates unless
  // the size stays the same.
  void resize(std::size_t count) {
    const std::size_t old_size = size();
    if (count == old_size) return;
    T* fresh = allocate(count);
    const std::size_t kept = count < old_size ? count : old_size;
    copy_into(fresh, data_, kept);
    std::uninitialized_value_construct_n(fresh + kept, count - kept);
    release(std::exchange(data_, fresh));
  }

  // Copies `values` in; reallocates only when the size changes. `values` may alias *this.
  void assign(std::span<const T> values) {
    if (values.size() == size()) {
      if (!values.empty()) std::memmove(data_, values.data(), values.size() * sizeof(T));
      return;
    }
    T* fresh = allocate(values.size());
    copy_into(fresh, values.data(), values.size());
    release(std::exchange(data_, fresh));
  }

 private:
  static T* empty_data() {
    auto* block = reinterpret_cast<unsigned char*>(detail::empty_prefixed_block);
    return reinterpret_cast<T*>(block + detail::kPrefixBytes);
  }
  static std::int32_t* count_cell(const T* elements) {
    auto* p = reinterpret_cast<const unsigned char*>(elements) + kLengthOffset;
    return reinterpret_cast<std::int32_t*>(const_cast<unsigned char*>(p));
  }
  static T* allocate(std::size_t count) {
    if (count == 0) return empty_data();
    if (count > kMaxSize) throw std::length_error("length-prefixed array too long");
    auto* block = static_cast<unsigned char*>(
        ::operator new(detail::kPrefixBytes + count * sizeof(T)));
    auto* header = reinterpret_cast<std::int32_t*>(block);
    header[0] = 0;
    header[1] = static_cast<std::int32_t>(count);
    return reinterpret_cast<T*>(block + detail::kPrefixBytes);
  }
  static void release(T* elements) {
    if (elements == empty_data()) return;
    ::operator delete(reinterpret_cast<unsigned char*>(elements) - detail::kPrefixBytes);
  }
  static void copy_into(T* to, const T* from, std::size_t count) {
    if (count != 0) std::memcpy(static_cast<void*>(to), from, count * sizeof(T));
  }

  T* data_;
};

}  // namespace kvtf
