// Memory for generated code. In: a size; out: a 16-byte aligned block seen through two
// views of the same pages, one read-write (to write the code) and one read-execute (to run
// it), so no page is ever writable and executable at once.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace kvtf {

inline constexpr std::size_t kExecutableAlignment = 16;
inline constexpr std::size_t kExecutableChunkSize = 64 * 1024;

class ExecutablePool;

// One block of a pool; move-only, gives its space back when reset or destroyed.
class ExecutableBlock {
 public:
  ExecutableBlock() = default;
  ExecutableBlock(ExecutableBlock&& other) noexcept { *this = std::move(other); }
  ExecutableBlock& operator=(ExecutableBlock&& other) noexcept;
  ExecutableBlock(const ExecutableBlock&) = delete;
  ExecutableBlock& operator=(const ExecutableBlock&) = delete;
  ~ExecutableBlock() { reset(); }

  // Where the code is written.
  unsigned char* writable() const { return writable_; }
  // Where the same bytes run; the addresses generated code refers to itself by.
  const unsigned char* executable() const { return executable_; }
  std::size_t size() const { return size_; }
  explicit operator bool() const { return executable_ != nullptr; }

  void reset();

 private:
  friend class ExecutablePool;
  ExecutablePool* pool_ = nullptr;
  void* chunk_ = nullptr;
  unsigned char* writable_ = nullptr;
  const unsigned char* executable_ = nullptr;
  std::size_t size_ = 0;
};

// Carves blocks out of chunks (a fresh mapping per function would cost microseconds and a
// page each). Each chunk's executable view is registered as a guarded region, so a
// SIGSEGV there inside a guarded call is an access violation. Thread-safe.
class ExecutablePool {
 public:
  explicit ExecutablePool(std::size_t chunk_size = kExecutableChunkSize);
  // Unmaps every chunk; no block of this pool may be used afterwards.
  ~ExecutablePool();
  ExecutablePool(const ExecutablePool&) = delete;
  ExecutablePool& operator=(const ExecutablePool&) = delete;

  // At least `size` bytes (a multiple of 16, at least 16). Throws std::bad_alloc.
  ExecutableBlock allocate(std::size_t size);

  std::size_t chunk_count() const;

 private:
  friend class ExecutableBlock;
  struct Chunk {
    unsigned char* writable = nullptr;
    unsigned char* executable = nullptr;
    std::size_t size = 0;
    bool dedicated = false;                // one oversized block; unmapped when freed
    std::map<std::size_t, std::size_t> holes;  // free space: offset -> length, merged
  };
  static std::unique_ptr<Chunk> map_chunk(std::size_t size);
  static void unmap_chunk(Chunk& chunk);
  void release(void* chunk, const unsigned char* executable, std::size_t size);

  std::size_t chunk_size_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
};

// The pool compiled functions live in; never destroyed, so functions held by static
// objects stay valid until the process ends.
ExecutablePool& process_executable_pool();

}  // namespace kvtf
