// One compiled function: its code in executable memory, its constant cells and its value
// slots. In: the finished code and constants of a compilation; out: the entry address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/codegen/code_buffer.h"
#include "platform/executable_memory.h"
#include "platform/extended10.h"
#include "platform/length_prefixed_array.h"

namespace kvtf::engine {

// An array of 10-byte extended slots that generated code addresses directly.
using TArrayF = kvtf::LengthPrefixedArray<kvtf::Extended10>;

// Room left in a code array beyond the code so the entry can move up to a 16-byte boundary.
inline constexpr std::size_t kCodeSpareBytes = 17;

// A compiled formula returns its value in ST(0): call its entry as this type.
using CompiledFormula = long double (*)();

// The record the engine keeps per compiled function. The code embeds the addresses of the
// constant cells and of the slots, so none of them moves while the code lives; moving the
// record itself is fine.
struct TFunction {
  kvtf::ExecutableBlock code;      // code array: code length + kCodeSpareBytes
  ConstCell* constants = nullptr;  // head of the constant list (an empty cell)
  TArrayF level_values;            // slot depth + argument position of each level
  TArrayF shared_values;           // values that several levels share
  int32_t spare = 0;               // kept by the engine interface

  TFunction() = default;
  TFunction(TFunction&& other) noexcept;
  TFunction& operator=(TFunction&& other) noexcept;
  ~TFunction();

  // First byte of the code array in its executable view; null when empty.
  const unsigned char* code_address() const { return code.executable(); }
  // The callable address for the entry offset that place_code returned.
  const void* entry(uint32_t offset) const { return code.executable() + offset; }
};

// Frees the constant cells and the code; the slot areas are emptied. Idempotent.
void release_function(TFunction& f);

// Final placement: a code array of code.size() + 17 bytes, the code copied to the smallest
// offset 0..16 at which its executable address is a multiple of 16, and the constant list
// taken over (any earlier code and cells of `f` are freed first). Returns that offset.
uint32_t place_code(TFunction& f, std::span<const uint8_t> code, ConstCell* constants,
                    kvtf::ExecutablePool& pool = kvtf::process_executable_pool());
// The same with the code and the constant list of a finished buffer (which keeps neither).
uint32_t place_code(TFunction& f, CodeBuffer& buffer,
                    kvtf::ExecutablePool& pool = kvtf::process_executable_pool());

}  // namespace kvtf::engine
