// SDL's memory: a block of 2 MiB and more that lives long (the pixels of a frame, of a layer, of a
// kept picture's texture) is mapped on its own, its whole 2 MiB stretches asked of the kernel as
// huge pages, so that a fresh frame or picture costs the kernel a page fault or two instead of
// hundreds, and the block goes back to the system when freed. Smaller blocks, and the blocks SDL
// takes for itself while a frame is drawn (see ShortLivedBlocks), go to SDL's own allocator, as
// they would without this: mapping, setting up and unmapping a block for every frame costs more
// than it saves.
#pragma once

#include <cstddef>

namespace platform {

// Hands SDL's allocations to the functions below, once a process. Safe before or after SDL's
// first allocation: a block SDL's own allocator gave is given back to it.
void map_big_sdl_blocks();
// What the backends call: the same, except in a build with AddressSanitizer, whose own allocator
// has to hand out every block to check each access to it (the painter writes pixels into them).
void map_big_sdl_blocks_unless_checked();

// While one lives on a thread, the big blocks SDL takes there go to its own allocator: the
// painter holds one while it draws a frame, whose temporary blocks are given back within it.
class ShortLivedBlocks {
  public:
    ShortLivedBlocks();
    ~ShortLivedBlocks();
    ShortLivedBlocks(const ShortLivedBlocks&) = delete;
    ShortLivedBlocks& operator=(const ShortLivedBlocks&) = delete;
};

// Lifts ShortLivedBlocks while it lives: for a texture made in the middle of a frame and kept.
class LastingBlocks {
  public:
    LastingBlocks();
    ~LastingBlocks();
    LastingBlocks(const LastingBlocks&) = delete;
    LastingBlocks& operator=(const LastingBlocks&) = delete;

  private:
    int saved_;
};

namespace sdl_memory {
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

void* allocate(size_t size);
void* allocate_zeroed(size_t count, size_t size);
void* resize(void* block, size_t size);
void release(void* block);
// Whether the block was mapped on its own (for the tests).
bool mapped(const void* block);
}  // namespace sdl_memory

}  // namespace platform
