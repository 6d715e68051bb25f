// The emoji face arriving after the first frame (the page fetches it when a text first needs it):
// told so, the host measures the texts again and draws a frame in which the label with an emoji is
// as wide as the face makes it; told so while the face's file still holds nothing, it draws
// nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/backend/backend.h"
#include "platform/host.h"

namespace {

using namespace platform;

const std::string kPill = "\xF0\x9F\x92\x8A";

// A label with a pill, and one without.
class Labels final : public Application {
  public:
    explicit Labels(Runtime& rt) : rt_(rt) {}
    void start() override {
        pill_ = rt_.display.new_text("Montelukast " + kPill, TextStyle{}, 0);
        pill_->set_top_left(10, 10);
        rt_.stage.screens().insert(pill_);
        plain_ = rt_.display.new_text("Montelukast", TextStyle{}, 0);
        plain_->set_top_left(10, 40);
        rt_.stage.screens().insert(plain_);
    }
    std::optional<nlohmann::json> state(const std::string&) const override { return std::nullopt; }
    const Text& pill() const { return *pill_; }
    const Text& plain() const { return *plain_; }

  private:
    Runtime& rt_;
    std::shared_ptr<Text> pill_, plain_;
};

class EmojiFaceLater : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("respirello-emoji-later-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        face_ = dir_ / "late.ttf";
        std::ofstream(face_, std::ios::binary).flush();
        HostOptions o;
        o.device = *find_device("iphone5");
        o.folders = make_folders(dir_, dir_);
        o.virtual_clock = true;
        o.start_ms = 1'800'000'000'000;
        o.echo_console = false;
        o.emoji_font = face_;
        auto backend = make_headless_backend(o.device);
        ASSERT_TRUE(backend) << backend.error();
        host_ = std::make_unique<Host>(std::move(o), std::move(*backend),
                                       [](Runtime& rt) { return std::make_unique<Labels>(rt); });
        host_->launch();
    }
    void TearDown() override {
        host_.reset();
        std::filesystem::remove_all(dir_);
    }
    const Labels& app() { return dynamic_cast<Labels&>(host_->app()); }

    std::filesystem::path dir_;
    std::filesystem::path face_;
    std::unique_ptr<Host> host_;
};

TEST_F(EmojiFaceLater, TheLabelWithTheBoxIsMeasuredAndDrawnAgainOnceTheFaceIsThere) {
    if (!std::filesystem::exists(kSystemEmojiFont)) GTEST_SKIP() << "no " << kSystemEmojiFont;
    const float box_width = app().pill().width, plain_width = app().plain().width;
    const uint64_t frames = host_->stats().frames;
    ASSERT_GE(frames, 1u);

    // Told before the file holds the face: nothing changes, no frame.
    host_->input(InputEvent{InputEvent::Kind::EmojiFace});
    host_->settle();
    EXPECT_EQ(host_->stats().frames, frames);
    EXPECT_FLOAT_EQ(app().pill().width, box_width);

    std::filesystem::copy_file(kSystemEmojiFont, face_,
                               std::filesystem::copy_options::overwrite_existing);
    host_->input(InputEvent{InputEvent::Kind::EmojiFace});
    host_->settle();
    EXPECT_EQ(host_->stats().frames, frames + 1);
    // A colour pill is wider than the box it replaces.
    EXPECT_GT(app().pill().width, box_width);
    EXPECT_FLOAT_EQ(app().plain().width, plain_width);

    // Told again: the face is open already, nothing more is drawn.
    host_->input(InputEvent{InputEvent::Kind::EmojiFace});
    host_->settle();
    EXPECT_EQ(host_->stats().frames, frames + 1);
}

}  // namespace
