// SDL's big blocks while a frame is drawn: inside ShortLivedBlocks they go to SDL's own allocator
// (a temporary block is not mapped, set up and unmapped every frame), a LastingBlocks inside it
// maps them again (a texture made mid-frame and kept), and both end with their scope, nested or
// on another thread.
#include <gtest/gtest.h>

#include <thread>

#include "platform/backend/sdl_memory.h"

namespace {

using namespace platform;

constexpr size_t kBig = size_t{3} << 20;

bool mapped_now() {
    void* block = sdl_memory::allocate(kBig);
    const bool mapped = sdl_memory::mapped(block);
    sdl_memory::release(block);
    return mapped;
}

TEST(SdlShortLivedBlocks, ScopesDecideWhetherBigBlocksAreMapped) {
    EXPECT_TRUE(mapped_now());
    {
        ShortLivedBlocks frame;
        EXPECT_FALSE(mapped_now());
        void* zeroed = sdl_memory::allocate_zeroed(kBig / 4, 4);
        EXPECT_FALSE(sdl_memory::mapped(zeroed));
        sdl_memory::release(zeroed);
        {
            LastingBlocks kept;
            EXPECT_TRUE(mapped_now());
            ShortLivedBlocks inner;
            EXPECT_FALSE(mapped_now());
        }
        EXPECT_FALSE(mapped_now());
        // Another thread is not inside this frame.
        bool other = false;
        std::thread([&other] { other = mapped_now(); }).join();
        EXPECT_TRUE(other);
    }
    EXPECT_TRUE(mapped_now());
}

TEST(SdlShortLivedBlocks, ABlockMappedBeforeIsResizedAndGivenBackWithinAFrame) {
    void* block = sdl_memory::allocate(kBig);
    ASSERT_TRUE(sdl_memory::mapped(block));
    static_cast<unsigned char*>(block)[kBig - 1] = 42;
    ShortLivedBlocks frame;
    void* grown = sdl_memory::resize(block, kBig * 2);
    ASSERT_NE(grown, nullptr);
    EXPECT_FALSE(sdl_memory::mapped(grown));
    EXPECT_EQ(static_cast<unsigned char*>(grown)[kBig - 1], 42);
    sdl_memory::release(grown);
}

}  // namespace
