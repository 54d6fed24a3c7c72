// Final placement and release of compiled functions: code bytes and a constant list in,
// a TFunction with code in executable memory and its entry offset out.
#include "engine/codegen/compiled_function.h"

#include <cstring>
#include <utility>

namespace kvtf::engine {

// Exchanging constants and spare leaves the source with nothing to free, so both destructors can
// run.
TFunction::TFunction(TFunction&& other) noexcept
    : code(std::move(other.code)),
      constants(std::exchange(other.constants, nullptr)),
      level_values(std::move(other.level_values)),
      shared_values(std::move(other.shared_values)),
      spare(std::exchange(other.spare, 0)) {}

TFunction& TFunction::operator=(TFunction&& other) noexcept {
  if (this != &other) {
    // The current code and constants are released before the source's are taken.
    release_function(*this);
    code = std::move(other.code);
    constants = std::exchange(other.constants, nullptr);
    level_values = std::move(other.level_values);
    shared_values = std::move(other.shared_values);
    spare = std::exchange(other.spare, 0);
  }
  return *this;
}

TFunction::~TFunction() { release_function(*this); }

// Constants are nulled as they are freed, so a second release frees nothing again.
void release_function(TFunction& f) {
  free_const_cells(std::exchange(f.constants, nullptr));
  f.code.reset();
  f.level_values = TArrayF();
  f.shared_values = TArrayF();
}

uint32_t place_code(TFunction& f, std::span<const uint8_t> code, ConstCell* constants,
                    kvtf::ExecutablePool& pool) {
  kvtf::ExecutableBlock block = pool.allocate(code.size() + kCodeSpareBytes);
  uint32_t offset = 0;
  while ((addr32(block.executable()) + offset) % 16 != 0) ++offset;
  std::memset(block.writable(), 0, block.size());
  if (!code.empty()) std::memcpy(block.writable() + offset, code.data(), code.size());

  // The new list replaces the old one, which is freed.
  free_const_cells(std::exchange(f.constants, constants));
  f.code = std::move(block);
  return offset;
}

uint32_t place_code(TFunction& f, CodeBuffer& buffer, kvtf::ExecutablePool& pool) {
  // The constants are taken only after this call, because place_code frees f.constants and
  // installs the nullptr passed here.
  const uint32_t offset = place_code(f, buffer.code(), nullptr, pool);
  buffer.clear_code();
  f.constants = buffer.take_constants();
  return offset;
}

}  // namespace kvtf::engine
