// SDL's memory: big blocks mapped on their own hold what is written into them, read as zeros when
// asked zeroed, keep their bytes when resized either way, go back whole; small blocks and those
// SDL's own allocator gave before the swap go back to it; blocks taken and given back on several
// threads at once never share or lose a slot.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/backend/sdl_memory.h"

namespace {

using namespace platform;

constexpr size_t kMiB = size_t{1} << 20;

void fill(void* block, size_t size, uint8_t seed) {
    auto* p = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < size; i += 4093) p[i] = static_cast<uint8_t>(seed + i);
    p[size - 1] = seed;
}

bool holds(const void* block, size_t size, uint8_t seed) {
    const auto* p = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size - 1; i += 4093)
        if (p[i] != static_cast<uint8_t>(seed + i)) return false;
    return p[size - 1] == seed;
}

TEST(SdlMemory, BigBlocksAreMappedAndHoldWhatIsWritten) {
    struct Case {
        size_t size;
        bool mapped;
    };
    const Case cases[] = {
        {16, false},
        {kMiB, false},
        {2 * kMiB - 1, false},
        {2 * kMiB, true},
        {size_t{640} * 1136 * 4, true},  // a phone's frame: one huge page and a tail of small ones
        {9 * kMiB + 123, true},
    };
    for (const auto& c : cases) {
        void* block = sdl_memory::allocate(c.size);
        ASSERT_NE(block, nullptr) << c.size;
        EXPECT_EQ(sdl_memory::mapped(block), c.mapped) << c.size;
        if (c.mapped) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u) << c.size;
        }
        fill(block, c.size, 7);
        EXPECT_TRUE(holds(block, c.size, 7)) << c.size;
        sdl_memory::release(block);
        EXPECT_FALSE(sdl_memory::mapped(block)) << c.size;
    }
    sdl_memory::release(nullptr);
}

TEST(SdlMemory, ZeroedBlocksReadAsZerosAndAnOverflowingCountIsRefused) {
    for (size_t size : {size_t{100}, 3 * kMiB}) {
        // A block written and given back first, so that a reused one would show its bytes.
        void* used = sdl_memory::allocate(size);
        fill(used, size, 9);
        sdl_memory::release(used);
        auto* block = static_cast<uint8_t*>(sdl_memory::allocate_zeroed(size / 4, 4));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(std::all_of(block, block + size, [](uint8_t b) { return b == 0; })) << size;
        sdl_memory::release(block);
    }
    EXPECT_EQ(sdl_memory::allocate_zeroed(SIZE_MAX / 2, 4), nullptr);
}

TEST(SdlMemory, ResizedBlocksKeepTheirBytes) {
    struct Case {
        size_t from, to;
    };
    const Case cases[] = {
        {3 * kMiB, 5 * kMiB},  // mapped, larger
        {5 * kMiB, 100},       // mapped to small
        {100, 4 * kMiB},       // small to mapped size
        {4 * kMiB, 4 * kMiB},
    };
    for (const auto& c : cases) {
        void* block = sdl_memory::allocate(c.from);
        fill(block, std::min(c.from, c.to), 3);
        void* moved = sdl_memory::resize(block, c.to);
        ASSERT_NE(moved, nullptr);
        EXPECT_TRUE(holds(moved, std::min(c.from, c.to), 3)) << c.from << " to " << c.to;
        fill(moved, c.to, 4);  // all of it is usable
        sdl_memory::release(moved);
    }
    void* fresh = sdl_memory::resize(nullptr, 3 * kMiB);
    ASSERT_NE(fresh, nullptr);
    fill(fresh, 3 * kMiB, 5);
    sdl_memory::release(fresh);
}

TEST(SdlMemory, MoreBigBlocksThanSlotsAllWork) {
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i) {
        blocks.push_back(sdl_memory::allocate(2 * kMiB));
        ASSERT_NE(blocks.back(), nullptr);
        static_cast<uint8_t*>(blocks.back())[0] = static_cast<uint8_t>(i);
    }
    const auto mapped = std::count_if(blocks.begin(), blocks.end(), sdl_memory::mapped);
    EXPECT_GT(mapped, 200);
    EXPECT_LT(mapped, 300) << "the slots are bounded; the rest go to SDL's allocator";
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(static_cast<uint8_t*>(blocks[static_cast<size_t>(i)])[0],
                  static_cast<uint8_t>(i));
    for (void* b : blocks) sdl_memory::release(b);
    // Every slot came back.
    for (int i = 0; i < 200; ++i) blocks[static_cast<size_t>(i)] = sdl_memory::allocate(2 * kMiB);
    EXPECT_TRUE(std::all_of(blocks.begin(), blocks.begin() + 200, sdl_memory::mapped));
    for (int i = 0; i < 200; ++i) sdl_memory::release(blocks[static_cast<size_t>(i)]);
}

TEST(SdlMemory, ThreadsTakingAndGivingBackBlocksNeverShareOne) {
    std::vector<std::thread> threads;
    threads.reserve(4);
    std::vector<int> faults(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &faults] {
            for (int i = 0; i < 200; ++i) {
                void* block = sdl_memory::allocate(2 * kMiB + static_cast<size_t>(t) * 4096);
                const auto seed = static_cast<uint8_t>(t * 50 + i);
                fill(block, 2 * kMiB, seed);
                std::this_thread::yield();
                if (!holds(block, 2 * kMiB, seed) || !sdl_memory::mapped(block))
                    ++faults[static_cast<size_t>(t)];
                sdl_memory::release(block);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(faults, std::vector<int>(4, 0));
}

TEST(SdlMemory, SdlWorksOnItAndGivesBackWhatItTookBefore) {
    // Unless an earlier test of this process made a backend, SDL's own allocator gives this.
    SDL_malloc_func current = nullptr;
    SDL_calloc_func zeroed = nullptr;
    SDL_realloc_func resize = nullptr;
    SDL_free_func release = nullptr;
    SDL_GetMemoryFunctions(&current, &zeroed, &resize, &release);
    const bool swapped = current == sdl_memory::allocate;
    void* before = SDL_malloc(3 * kMiB);
    fill(before, 3 * kMiB, 1);
    map_big_sdl_blocks();
    map_big_sdl_blocks();  // once a process
    EXPECT_EQ(sdl_memory::mapped(before), swapped);
    EXPECT_TRUE(holds(before, 3 * kMiB, 1));
    SDL_free(before);
    void* after = SDL_malloc(3 * kMiB);
    EXPECT_TRUE(sdl_memory::mapped(after));
    SDL_free(after);
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 640, 1136, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(frame, nullptr);
    SDL_FillRect(frame, nullptr, 0xFF336699u);
    EXPECT_EQ(static_cast<uint32_t*>(frame->pixels)[640 * 1136 - 1], 0xFF336699u);
    SDL_FreeSurface(frame);
}

// In a build with AddressSanitizer the backends leave SDL's blocks to its allocator, so a write
// past the end of a frame's pixels is caught; in the others they map them.
TEST(SdlMemory, TheBackendsLeaveBigBlocksToAddressSanitizer) {
    SDL_malloc_func current = nullptr;
    SDL_calloc_func zeroed = nullptr;
    SDL_realloc_func resize = nullptr;
    SDL_free_func release = nullptr;
    SDL_GetMemoryFunctions(&current, &zeroed, &resize, &release);
    if (current == sdl_memory::allocate) GTEST_SKIP() << "an earlier test of this process swapped";
    map_big_sdl_blocks_unless_checked();
    void* block = SDL_malloc(3 * kMiB);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(sdl_memory::mapped(block), !sdl_memory::kAddressSanitizer);
    if constexpr (sdl_memory::kAddressSanitizer) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_DEATH(static_cast<volatile uint8_t*>(block)[3 * kMiB] = 1, "heap-buffer-overflow");
    }
    SDL_free(block);
}

}  // namespace
