// A packed 10-byte x87 extended real, the element of the arrays generated code indexes.
// In: a long double (or its sign/exponent and mantissa); out: the same 80 bits.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace kvtf {

// long double occupies 12 bytes in memory on i386; only the first 10 are the value.
class Extended10 {
 public:
  constexpr Extended10() = default;
  // Implicit both ways, so arrays of it read and write like arrays of long double.
  constexpr Extended10(long double value) {
    const auto image = std::bit_cast<LongDoubleImage>(value);
    for (int i = 0; i < 10; ++i) bytes_[i] = image[i];
  }
  constexpr operator long double() const { return value(); }

  constexpr long double value() const {
    LongDoubleImage image{};  // padding bytes zero
    for (int i = 0; i < 10; ++i) image[i] = bytes_[i];
    return std::bit_cast<long double>(image);
  }

  // Bits 0..63: the mantissa with its explicit integer bit; then the sign bit and 15-bit
  // exponent. Little-endian, as the x87 unit stores it.
  static constexpr Extended10 from_bits(std::uint16_t sign_exponent, std::uint64_t mantissa) {
    Extended10 x;
    for (int i = 0; i < 8; ++i) x.bytes_[i] = static_cast<unsigned char>(mantissa >> (8 * i));
    x.bytes_[8] = static_cast<unsigned char>(sign_exponent);
    x.bytes_[9] = static_cast<unsigned char>(sign_exponent >> 8);
    return x;
  }
  constexpr std::uint64_t mantissa() const {
    std::uint64_t m = 0;
    for (int i = 7; i >= 0; --i) m = m << 8 | bytes_[i];
    return m;
  }
  constexpr std::uint16_t sign_exponent() const {
    return static_cast<std::uint16_t>(bytes_[9] << 8 | bytes_[8]);
  }

  constexpr const unsigned char* bytes() const { return bytes_; }

  // Comparing the bits, not the values (NaN equals itself, -0 differs from +0).
  constexpr bool same_bits(const Extended10& other) const {
    for (int i = 0; i < 10; ++i) {
      if (bytes_[i] != other.bytes_[i]) return false;
    }
    return true;
  }

 private:
  using LongDoubleImage = std::array<unsigned char, sizeof(long double)>;
  unsigned char bytes_[10] = {};
};

static_assert(sizeof(Extended10) == 10 && alignof(Extended10) == 1);
static_assert(sizeof(long double) >= 10);
static_assert(Extended10(1.0L).sign_exponent() == 0x3FFF);

}  // namespace kvtf
