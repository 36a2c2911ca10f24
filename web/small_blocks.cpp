// The core's operator new and delete in the page: small blocks from free
// lists of their size, the rest from malloc.
//
// On 32-bit WebAssembly libc++'s strings hold at most 10 characters in
// place (15 natively), so a word's text, a line of a program and most
// texts of a step are each a block of their own, and emmalloc's general
// path costs about as much a block as the rest of the step's work on it.
// The blocks of 240 bytes or less come in 15 sizes, 16 bytes apart, and a
// freed block waits in the list of its size for the next one; the lists
// give nothing back to malloc, and so hold at most what the core once used
// at a time.
//
// Every block is preceded by a header of 16 bytes, which keeps the block as
// aligned as malloc's and holds its size class: the list it goes back to, or
// 0 for a block of malloc's own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t Header = 16;
constexpr std::size_t Granule = 16;
constexpr std::size_t Sizes = 15;  // blocks of 16 to 240 bytes
// Small blocks are cut from chunks of this many bytes.
constexpr std::size_t ChunkSize = 64 * 1024;

struct TFreeBlock {
  TFreeBlock* Next;
};

TFreeBlock* FreeLists[Sizes + 1];
// What is left of the chunk that blocks are being cut from.
char* ChunkAt = nullptr;
std::size_t ChunkLeft = 0;

std::uint32_t& SizeClassOf(void* block) {
  return *reinterpret_cast<std::uint32_t*>(static_cast<char*>(block) - Header);
}

void* Allocate(std::size_t size) {
  const std::size_t sizeClass = size == 0 ? 1 : (size + Granule - 1) / Granule;
  if (sizeClass > Sizes) {
    if (size > SIZE_MAX - Header) throw std::bad_alloc();
    char* const start = static_cast<char*>(std::malloc(size + Header));
    if (start == nullptr) throw std::bad_alloc();
    SizeClassOf(start + Header) = 0;
    return start + Header;
  }
  if (TFreeBlock* const block = FreeLists[sizeClass]) {
    FreeLists[sizeClass] = block->Next;
    return block;
  }
  const std::size_t span = Header + sizeClass * Granule;
  if (ChunkLeft < span) {
    // The rest of the old chunk is too small for this block; it stays unused.
    ChunkAt = static_cast<char*>(std::malloc(ChunkSize));
    if (ChunkAt == nullptr) {
      ChunkLeft = 0;
      throw std::bad_alloc();
    }
    ChunkLeft = ChunkSize;
  }
  char* const block = ChunkAt + Header;
  ChunkAt += span;
  ChunkLeft -= span;
  SizeClassOf(block) = static_cast<std::uint32_t>(sizeClass);
  return block;
}

void Free(void* block) noexcept {
  if (block == nullptr) return;
  const std::uint32_t sizeClass = SizeClassOf(block);
  if (sizeClass == 0) {
    std::free(static_cast<char*>(block) - Header);
    return;
  }
  TFreeBlock* const freed = static_cast<TFreeBlock*>(block);
  freed->Next = FreeLists[sizeClass];
  FreeLists[sizeClass] = freed;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }
