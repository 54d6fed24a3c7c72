// Executable memory: each chunk is one anonymous shared-memory object (memfd, or an
// unlinked POSIX shm object) mapped read-write and read-execute; blocks are first-fit.
// The only file of the system that maps memory for code.
#include "platform/executable_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iterator>
#include <new>
#include <utility>

#include "platform/guarded_call.h"

namespace kvtf {

namespace {

// Rounds n up to the next multiple of `to`, which must be nonzero: round_up(100, 16) = 112, and
// round_up(112, 16) stays 112.
std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

std::size_t page_size() {
  // The page size is asked of the system once, on the first call; C++ makes this static
  // initialization thread-safe.
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// A file descriptor of `size` bytes of shared memory with no name left in any namespace.
int open_shared_object(std::size_t size) {
  // The memfd object never has a name in any namespace, and MFD_CLOEXEC keeps its descriptor out
  // of programs started by exec.
  int fd = memfd_create("kvtf-code", MFD_CLOEXEC);
  if (fd < 0) {
    // The fallback name joins the pid with an atomic serial, so concurrent calls in one process
    // get different names, and O_EXCL fails rather than open an existing object.
    static std::atomic<unsigned> serial{0};
    char name[64];
    std::snprintf(name, sizeof name, "/kvtf-code-%d-%u", static_cast<int>(getpid()),
                  serial.fetch_add(1));
    fd = shm_open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) shm_unlink(name);
  }
  if (fd < 0) throw std::bad_alloc();
  // A new object has length 0, so ftruncate gives it `size` bytes before anything is mapped over
  // it.
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    throw std::bad_alloc();
  }
  return fd;
}

}  // namespace

// --- ExecutableBlock ----------------------------------------------------------------------

ExecutableBlock& ExecutableBlock::operator=(ExecutableBlock&& other) noexcept {
  // Without this check a self-move would reset() and so give back the block's own space.
  if (this != &other) {
    reset();
    pool_ = std::exchange(other.pool_, nullptr);
    chunk_ = std::exchange(other.chunk_, nullptr);
    writable_ = std::exchange(other.writable_, nullptr);
    executable_ = std::exchange(other.executable_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void ExecutableBlock::reset() {
  // A default-constructed or moved-from block has a null pool_, so resetting it gives nothing back
  // and reset can safely run twice.
  if (pool_ != nullptr) pool_->release(chunk_, executable_, size_);
  pool_ = nullptr;
  chunk_ = nullptr;
  writable_ = nullptr;
  executable_ = nullptr;
  size_ = 0;
}

// --- ExecutablePool -----------------------------------------------------------------------

ExecutablePool::ExecutablePool(std::size_t chunk_size)
    : chunk_size_(round_up(chunk_size == 0 ? kExecutableChunkSize : chunk_size, page_size())) {}

ExecutablePool::~ExecutablePool() {
  for (auto& chunk : chunks_) unmap_chunk(*chunk);
}

std::unique_ptr<ExecutablePool::Chunk> ExecutablePool::map_chunk(std::size_t size) {
  const int fd = open_shared_object(size);
  // Both views map the same object, so bytes written through `writable` are the bytes run at
  // `executable`.
  void* writable = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  void* executable = mmap(nullptr, size, PROT_READ | PROT_EXEC, MAP_SHARED, fd, 0);
  close(fd);  // the mappings keep the object alive
  // If either view failed, the one that succeeded is unmapped before throwing.
  if (writable == MAP_FAILED || executable == MAP_FAILED) {
    if (writable != MAP_FAILED) munmap(writable, size);
    if (executable != MAP_FAILED) munmap(executable, size);
    throw std::bad_alloc();
  }
  auto chunk = std::make_unique<Chunk>();
  chunk->writable = static_cast<unsigned char*>(writable);
  chunk->executable = static_cast<unsigned char*>(executable);
  chunk->size = size;
  try {
    // If registration throws, both views are unmapped and the failure becomes std::bad_alloc; the
    // unique_ptr frees the Chunk itself.
    register_guarded_region(executable, size);
  } catch (...) {
    munmap(writable, size);
    munmap(executable, size);
    throw std::bad_alloc();
  }
  return chunk;
}

void ExecutablePool::unmap_chunk(Chunk& chunk) {
  // The region is unregistered before its addresses are unmapped and can be reused by another
  // mapping.
  unregister_guarded_region(chunk.executable, chunk.size);
  munmap(chunk.writable, chunk.size);
  munmap(chunk.executable, chunk.size);
}

ExecutableBlock ExecutablePool::allocate(std::size_t size) {
  // Every block size is a multiple of 16 and every chunk size a multiple of the page size, so each
  // hole offset stays 16-aligned. For example, size 0 becomes 16 and size 20 becomes 32.
  const std::size_t wanted = round_up(size == 0 ? 1 : size, kExecutableAlignment);
  std::lock_guard lock(mutex_);

  Chunk* chunk = nullptr;
  std::size_t offset = 0;
  // This is first fit: it takes the earliest chunk, and within it the lowest-offset hole, that can
  // hold `wanted`.
  for (auto& candidate : chunks_) {
    if (candidate->dedicated) continue;  // its page-rounding tail belongs to its one block
    for (auto& [free_offset, free_length] : candidate->holes) {
      if (free_length >= wanted) {
        chunk = candidate.get();
        offset = free_offset;
        break;
      }
    }
    if (chunk != nullptr) break;
  }
  if (chunk == nullptr) {
    // A request larger than chunk_size_ gets a whole chunk of its own. For example, with 64 KiB
    // chunks and 4096-byte pages, 70000 bytes maps 73728.
    const bool dedicated = wanted > chunk_size_;
    auto fresh = map_chunk(dedicated ? round_up(wanted, page_size()) : chunk_size_);
    fresh->dedicated = dedicated;
    fresh->holes.emplace(0, fresh->size);
    chunk = fresh.get();
    chunks_.push_back(std::move(fresh));
  }

  // The hole always exists here, either from the search above or as the fresh chunk's only hole at
  // offset 0.
  const auto hole = chunk->holes.find(offset);
  const std::size_t rest = hole->second - wanted;
  chunk->holes.erase(hole);
  if (rest != 0) chunk->holes.emplace(offset + wanted, rest);

  ExecutableBlock block;
  block.pool_ = this;
  block.chunk_ = chunk;
  block.writable_ = chunk->writable + offset;
  block.executable_ = chunk->executable + offset;
  block.size_ = wanted;
  return block;
}

void ExecutablePool::release(void* chunk_ptr, const unsigned char* executable,
                             std::size_t size) {
  std::lock_guard lock(mutex_);
  auto* chunk = static_cast<Chunk*>(chunk_ptr);
  std::size_t offset = static_cast<std::size_t>(executable - chunk->executable);

  // Merge with the free neighbours on both sides.
  auto next = chunk->holes.lower_bound(offset);
  // The block merges with the hole that starts where it ends. For example, block [32,64) and hole
  // [64,96) become one entry of length 64.
  if (next != chunk->holes.end() && next->first == offset + size) {
    size += next->second;
    next = chunk->holes.erase(next);
  }
  if (next != chunk->holes.begin()) {
    auto previous = std::prev(next);
    if (previous->first + previous->second == offset) {
      offset = previous->first;
      size += previous->second;
      chunk->holes.erase(previous);
    }
  }
  chunk->holes.emplace(offset, size);

  // A dedicated chunk holds one block, so once that block is released the chunk is entirely free
  // and is unmapped.
  if (chunk->dedicated) {
    for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
      if (it->get() == chunk) {
        unmap_chunk(*chunk);
        chunks_.erase(it);
        break;
      }
    }
  }
}

std::size_t ExecutablePool::chunk_count() const {
  std::lock_guard lock(mutex_);
  return chunks_.size();
}

ExecutablePool& process_executable_pool() {
  // The pool is allocated with new and never deleted, so no destructor unmaps chunks when the
  // process exits.
  static ExecutablePool* const pool = new ExecutablePool();
  return *pool;
}

}  // namespace kvtf
