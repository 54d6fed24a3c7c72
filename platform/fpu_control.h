// The x87 control words the system runs under, and reading and loading them.
// In: a 16-bit control word; out: the word the x87 unit currently holds.
#pragma once

#include <cstdint>

namespace kvtf {

// Exception mask bits of the control word (a set bit masks the exception).
inline constexpr std::uint16_t kMaskInvalid = 0x0001;
inline constexpr std::uint16_t kMaskDenormal = 0x0002;
inline constexpr std::uint16_t kMaskZeroDivide = 0x0004;
inline constexpr std::uint16_t kMaskOverflow = 0x0008;
inline constexpr std::uint16_t kMaskUnderflow = 0x0010;
inline constexpr std::uint16_t kMaskPrecision = 0x0020;
inline constexpr std::uint16_t kRoundingBits = 0x0C00;

// Round to nearest, 64-bit precision; invalid, zero-divide and overflow unmasked,
// denormal, underflow and precision masked. Every guarded call runs under it.
inline constexpr std::uint16_t kNormalControlWord = 0x1332;
// The normal word with rounding toward zero, for truncating conversions.
inline constexpr std::uint16_t kTruncatingControlWord = kNormalControlWord | kRoundingBits;
static_assert(kTruncatingControlWord == 0x1F32);

// The word that Linux gives every new thread: everything masked, 64-bit precision.
inline constexpr std::uint16_t kLinuxDefaultControlWord = 0x037F;

// The bits that mean something: masks 0-5, precision 8-9, rounding 10-11, infinity 12.
// Reserved bit 6 reads back as 1 on real x87 units (0x1332 is read as 0x1372), so words
// are compared through control_word_bits.
inline constexpr std::uint16_t kControlWordBits = 0x1F3F;
constexpr std::uint16_t control_word_bits(std::uint16_t word) { return word & kControlWordBits; }

// The word as the unit reports it (reserved bits included); loading it back is exact.
inline std::uint16_t read_control_word() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

// The compiler does not know that the control word governs its own x87 arithmetic, so
// "memory" only orders memory accesses around the load; arithmetic whose rounding or
// traps matter should sit behind an opaque call (as a guarded body does).
inline void load_control_word(std::uint16_t word) {
  asm volatile("fldcw %0" : : "m"(word) : "memory");
}

inline std::uint16_t read_status_word() {
  std::uint16_t word;
  asm volatile("fnstsw %0" : "=a"(word));
  return word;
}

// Makes loading `word` safe: a fault still pending from earlier code surfaces here (fwait),
// then the sticky flags are dropped if `word` unmasks one of them, which would otherwise
// fault at the next x87 instruction. fnclex costs ~30 cycles, so only when needed; flags
// that `word` keeps masked (inexact, nearly always set) stay for the caller to read.
inline void prepare_control_word(std::uint16_t word) {
  asm volatile("fwait" : : : "memory");
  const std::uint16_t unmasked_flags = static_cast<std::uint16_t>(~word & 0x3F);
  if ((read_status_word() & unmasked_flags) != 0) asm volatile("fnclex" : : : "memory");
}

// Loads `word` for the lifetime of the scope and puts the previous word back after;
// flags raised while masked inside never fault under the restored word.
class ControlWordScope {
 public:
  explicit ControlWordScope(std::uint16_t word) : saved_(read_control_word()) {
    prepare_control_word(word);
    load_control_word(word);
  }
  ~ControlWordScope() {
    prepare_control_word(saved_);
    load_control_word(saved_);
  }
  ControlWordScope(const ControlWordScope&) = delete;
  ControlWordScope& operator=(const ControlWordScope&) = delete;

  std::uint16_t saved() const { return saved_; }

 private:
  std::uint16_t saved_;
};

}  // namespace kvtf
