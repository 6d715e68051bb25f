#include "platform/backend/sdl_memory.h"

#include <SDL.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace platform::sdl_memory {

namespace {
constexpr size_t kHuge = size_t{2} << 20;
constexpr size_t kBig = kHuge;  // blocks from this size on are mapped
// The block's mapping is noted in front of it; the address handed out stays 64-byte aligned.
constexpr size_t kHeader = 64;
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;  // Linux 5.14 and later
#endif

struct Header {
    size_t length;  // of the mapping, from its start (the header) on
};

struct Originals {
    SDL_malloc_func allocate = nullptr;
    SDL_calloc_func allocate_zeroed = nullptr;
    SDL_realloc_func resize = nullptr;
    SDL_free_func release = nullptr;
};

Originals& originals() {
    static Originals o = [] {
        Originals r;
        SDL_GetOriginalMemoryFunctions(&r.allocate, &r.allocate_zeroed, &r.resize, &r.release);
        return r;
    }();
    return o;
}

// The mapped blocks alive. SDL may allocate on its own threads (audio), so the slots are taken and
// given back atomically; with every slot taken a big block goes to SDL's allocator instead.
std::array<std::atomic<void*>, 256> mapped_blocks{};

bool note(void* block) {
    for (auto& slot : mapped_blocks) {
        void* empty = nullptr;
        if (slot.compare_exchange_strong(empty, block)) return true;
    }
    return false;
}

// A mapped block starts just past a 2 MiB boundary: any other address is none of them.
bool may_be_mapped(const void* block) {
    return (reinterpret_cast<uintptr_t>(block) & (kHuge - 1)) == kHeader;
}

bool forget(void* block) {
    if (!may_be_mapped(block)) return false;
    for (auto& slot : mapped_blocks) {
        if (slot.load(std::memory_order_relaxed) != block) continue;
        void* expected = block;
        if (slot.compare_exchange_strong(expected, nullptr)) return true;
    }
    return false;
}

size_t round_up(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

// A mapping of at least size bytes after the header, starting on a 2 MiB boundary, its whole
// 2 MiB stretches advised as huge pages (the tail keeps small pages: nothing is mapped for
// nothing).
void* map_block(size_t size) {
    if (size > SIZE_MAX - kHeader - 2 * kHuge) return nullptr;
    const size_t length = round_up(kHeader + size, 4096);
    void* raw =
        mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    // The boundary is reached by stepping through the mapping itself, so every address below is
    // one of the mapping's pointers rather than a number made into one.
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const size_t lead = round_up(start, kHuge) - start;  // before the boundary
    const size_t trail = kHuge - lead;                   // past the block's pages
    auto* const base = static_cast<uint8_t*>(raw) + lead;
    if (lead > 0) munmap(raw, lead);
    if (trail > 0) munmap(base + length, trail);
    auto* header = reinterpret_cast<Header*>(base);
    if (length >= kHuge) madvise(header, length / kHuge * kHuge, MADV_HUGEPAGE);
    // SDL writes all of a block it takes (a surface is cleared first), so its pages are set up in
    // one call rather than fault by fault; a kernel without this leaves them to the faults.
    madvise(header, length, kPopulateWrite);
    header->length = length;
    void* block = base + kHeader;
    if (!note(block)) {
        munmap(header, length);
        return nullptr;
    }
    return block;
}

// How many ShortLivedBlocks live on this thread (set aside by a LastingBlocks).
thread_local int t_short_lived = 0;

Header* header_of(void* block) {
    return reinterpret_cast<Header*>(static_cast<uint8_t*>(block) - kHeader);
}
}  // namespace

bool mapped(const void* block) {
    if (!may_be_mapped(block)) return false;
    for (const auto& slot : mapped_blocks)
        if (slot.load() == block) return true;
    return false;
}

void* allocate(size_t size) {
    if (size >= kBig && t_short_lived == 0)
        if (void* block = map_block(size)) return block;
    return originals().allocate(size);
}

void* allocate_zeroed(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    // A fresh mapping reads as zeros already.
    if (count * size >= kBig && t_short_lived == 0)
        if (void* block = map_block(count * size)) return block;
    return originals().allocate_zeroed(count, size);
}

void* resize(void* block, size_t size) {
    if (!block || !mapped(block)) return originals().resize(block, size);
    void* moved = allocate(size);
    if (!moved) return nullptr;  // the block stays as it was
    std::memcpy(moved, block, std::min(size, header_of(block)->length - kHeader));
    release(block);
    return moved;
}

void release(void* block) {
    if (!block) return;
    if (forget(block)) {
        Header* header = header_of(block);
        munmap(header, header->length);
        return;
    }
    originals().release(block);
}

}  // namespace platform::sdl_memory

namespace platform {

ShortLivedBlocks::ShortLivedBlocks() {
    ++sdl_memory::t_short_lived;
}
ShortLivedBlocks::~ShortLivedBlocks() {
    --sdl_memory::t_short_lived;
}
LastingBlocks::LastingBlocks() : saved_(sdl_memory::t_short_lived) {
    sdl_memory::t_short_lived = 0;
}
LastingBlocks::~LastingBlocks() {
    sdl_memory::t_short_lived = saved_;
}

void map_big_sdl_blocks() {
    static const bool installed = [] {
        sdl_memory::release(sdl_memory::allocate(1));  // the originals are read before the swap
        return SDL_SetMemoryFunctions(sdl_memory::allocate, sdl_memory::allocate_zeroed,
                                      sdl_memory::resize, sdl_memory::release) == 0;
    }();
    (void)installed;
}

void map_big_sdl_blocks_unless_checked() {
    if (!sdl_memory::kAddressSanitizer) map_big_sdl_blocks();
}

}  // namespace platform
