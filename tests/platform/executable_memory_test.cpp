// Executable memory against the processor: bytes written through the writable view run
// from the executable view; views, alignment, reuse of freed space and guarded faults.
#include "platform/executable_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/guarded_call.h"

namespace kvtf {
namespace {

// fld1; ret
constexpr unsigned char kReturnOne[] = {0xD9, 0xE8, 0xC3};

// mov eax, imm32; ret
void write_return_int(const ExecutableBlock& block, std::uint32_t value) {
  // The four zero bytes hold the immediate; memcpy copies value into them in host byte order,
  // which on this little-endian processor makes the returned eax equal value.
  unsigned char code[6] = {0xB8, 0, 0, 0, 0, 0xC3};
  std::memcpy(code + 1, &value, 4);
  std::memcpy(block.writable(), code, sizeof code);
}

std::uint32_t call_int(const ExecutableBlock& block) {
  // Casts the executable view to a function with no arguments returning 32 bits, so the result
  // shows which bytes that view really holds.
  return reinterpret_cast<std::uint32_t (*)()>(const_cast<unsigned char*>(block.executable()))();
}

// The permission field ("r-xs") of the mapping that holds `address`.
std::string permissions_of(const void* address) {
  // Each /proc/self/maps line starts "begin-end perms" with begin and end in hex; the matching
  // mapping has begin <= a < end. When none matches, the empty result makes the callers' substr
  // comparisons fail instead of throwing.
  const auto a = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, perms;
    fields >> range >> perms;
    const auto dash = range.find('-');
    const auto begin = std::stoul(range.substr(0, dash), nullptr, 16);
    const auto end = std::stoul(range.substr(dash + 1), nullptr, 16);
    if (a >= begin && a < end) return perms;
  }
  return "";
}

// Both views are checked against one block: code is written only through the writable view and run
// only through the executable one. The permission checks compare just the first three characters,
// so the shared/private flag in the fourth does not matter.
TEST(ExecutableMemory, RunsCodeWrittenThroughTheWritableView) {
  ExecutablePool pool;
  ExecutableBlock block = pool.allocate(sizeof kReturnOne);
  std::memcpy(block.writable(), kReturnOne, sizeof kReturnOne);
  // The long double result of a call is read from the top of the x87 stack, where fld1 places 1,
  // so a return of exactly 1.0L shows the bytes arrived through the other view.
  auto fn = reinterpret_cast<long double (*)()>(const_cast<unsigned char*>(block.executable()));
  EXPECT_EQ(fn(), 1.0L);
  // Two views of the same bytes; neither is writable and executable.
  EXPECT_NE(block.writable(), block.executable());
  EXPECT_EQ(std::memcmp(block.executable(), kReturnOne, sizeof kReturnOne), 0);
  EXPECT_EQ(permissions_of(block.writable()).substr(0, 3), "rw-");
  EXPECT_EQ(permissions_of(block.executable()).substr(0, 3), "r-x");
}

TEST(ExecutableMemory, BlocksAreAlignedAndDisjoint) {
  ExecutablePool pool(4096);
  std::vector<ExecutableBlock> blocks;
  // Sizes sit around multiples of 16 and around the pool's 4096 argument, and 5000 and 70000 go
  // past it.
  for (std::size_t size : {1u, 15u, 16u, 17u, 33u, 100u, 4000u, 4096u, 5000u, 70000u}) {
    ExecutableBlock block = pool.allocate(size);
    EXPECT_GE(block.size(), size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.executable()) % kExecutableAlignment, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.writable()) % kExecutableAlignment, 0u);
    for (const ExecutableBlock& other : blocks) {
      // Blocks that only touch end to start still count as apart.
      const bool apart = block.executable() + block.size() <= other.executable() ||
                         other.executable() + other.size() <= block.executable();
      EXPECT_TRUE(apart) << size;
    }
    blocks.push_back(std::move(block));
  }
  // Every block still runs its own code, whichever chunk it lives in.
  for (std::size_t i = 0; i < blocks.size(); ++i) write_return_int(blocks[i], 1000 + i);
  // Each block must return its own 1000 + i; an overlap or a wrong view would show another block's
  // number.
  for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(call_int(blocks[i]), 1000 + i);
}

TEST(ExecutableMemory, FreedSpaceIsReused) {
  ExecutablePool pool(4096);
  const unsigned char* first = nullptr;
  {
    // The block's destructor gives its space back at the closing brace, so an equal request gets
    // the same address.
    ExecutableBlock block = pool.allocate(100);
    first = block.executable();
  }
  EXPECT_EQ(pool.allocate(100).executable(), first);

  // Fill several chunks, free everything, fill again: no new chunk.
  std::vector<ExecutableBlock> blocks;
  // Sizes cycle through 48, 64, 80, 96 and 112 bytes, about 16000 bytes in all, so more than one
  // 4096 chunk is needed.
  for (int i = 0; i < 200; ++i) blocks.push_back(pool.allocate(48 + i % 5 * 16));
  const std::size_t chunks = pool.chunk_count();
  EXPECT_GT(chunks, 1u);
  // Freeing even indices first leaves separate holes; freeing the odd ones afterwards fills the
  // gaps between them.
  for (std::size_t i = 0; i < blocks.size(); i += 2) blocks[i].reset();  // holes first
  for (std::size_t i = 1; i < blocks.size(); i += 2) blocks[i].reset();
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 200; ++i) blocks[i] = pool.allocate(48 + i % 5 * 16);
    blocks.clear();
    blocks.resize(200);
  }
  EXPECT_EQ(pool.chunk_count(), chunks);

  // Neighbouring holes merge: four quarters freed in any order make room for a whole chunk.
  ExecutablePool small(4096);
  std::vector<ExecutableBlock> quarters;
  for (int i = 0; i < 4; ++i) quarters.push_back(small.allocate(1024));
  // Quarters 2 and 0 are freed before the neighbours between them, so a 4096 request fits in one
  // chunk only if holes merge on both sides.
  for (int i : {2, 0, 3, 1}) quarters[i].reset();
  ExecutableBlock whole = small.allocate(4096);
  EXPECT_EQ(small.chunk_count(), 1u);
}

TEST(ExecutableMemory, OversizedBlocksGetTheirOwnMappingAndGiveItBack) {
  ExecutablePool pool(4096);
  ExecutableBlock small = pool.allocate(64);
  {
    // 3 * 4096 + 1 is larger than a chunk and adds a second one, which leaving the scope removes
    // again.
    ExecutableBlock big = pool.allocate(3 * 4096 + 1);
    write_return_int(big, 77);
    EXPECT_EQ(call_int(big), 77u);
    EXPECT_EQ(pool.chunk_count(), 2u);
  }
  EXPECT_EQ(pool.chunk_count(), 1u);
  // Its page-rounding tail was not handed out to anyone else meanwhile.
  ExecutableBlock big = pool.allocate(3 * 4096 + 1);
  ExecutableBlock tail = pool.allocate(64);
  // 4 * 4096 is 3 * 4096 + 1 rounded up to whole 4096-byte units, the extent the tail would lie
  // in.
  EXPECT_FALSE(tail.executable() >= big.executable() &&
               tail.executable() < big.executable() + 4 * 4096);
}

TEST(ExecutableMemory, WritingTheExecutableViewIsAGuardedAccessViolation) {
  ExecutablePool pool;
  ExecutableBlock block = pool.allocate(16);
  // volatile keeps the store from being optimised away; the store into the read-execute mapping
  // faults, and guarded turns that fault into AccessViolation.
  auto* target = const_cast<volatile unsigned char*>(block.executable());
  EXPECT_THROW(guarded([target] { *target = 0xC3; }), AccessViolation);
}

TEST(ExecutableMemory, ThreadsAllocateRunAndFreeConcurrently) {
  ExecutablePool pool(4096);
  // Each thread writes values from base to base + 299, so a block that the other thread also
  // received, or overwrote, would return a value outside this range.
  auto work = [&pool](std::uint32_t base, bool* ok) {
    std::vector<ExecutableBlock> mine;
    for (std::uint32_t i = 0; i < 300; ++i) {
      mine.push_back(pool.allocate(16 + i % 7 * 8));
      write_return_int(mine.back(), base + i);
      // Dropping the oldest block on every third step frees space while the other thread is still
      // allocating, leaving 200 blocks.
      if (i % 3 == 0) mine.erase(mine.begin());
    }
    *ok = true;
    for (const ExecutableBlock& b : mine) {
      const std::uint32_t v = call_int(b);
      if (v < base || v >= base + 300) *ok = false;
    }
  };
  // The flags are set by the workers and read only after join, which orders those accesses.
  bool ok1 = false, ok2 = false;
  std::thread a(work, 100000u, &ok1);
  std::thread b(work, 200000u, &ok2);
  a.join();
  b.join();
  EXPECT_TRUE(ok1);
  EXPECT_TRUE(ok2);
}

}  // namespace
}  // namespace kvtf
