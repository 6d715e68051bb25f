// Draws the display tree with an SDL renderer (a window's or a software one): content units are
// mapped to device pixels by the display metrics, images take the variant for the display's scale,
// and the letterbox bars are painted last. Pictures are kept at the device pixels they are drawn at
// (see image); texts and the rest are cached while in use (see sweep).
// Masked groups are drawn through a layer (see push_mask).
#pragma once

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/backend/decoded_copies.h"
#include "platform/backend/fonts.h"
#include "platform/backend/recorded_calls.h"
#include "platform/device/device_profile.h"
#include "platform/display/composition.h"
#include "platform/display/node.h"

namespace platform {

class SdlPainter final : public Painter {
  public:
    SdlPainter(SDL_Renderer* renderer, const DisplayMetrics& metrics,
               std::filesystem::path resources, Fonts& fonts);
    ~SdlPainter() override;
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    // One frame of the whole tree, every node drawn; a picture kept of layers beneath (below) is
    // let go.
    void frame(const Node& root);
    // One frame of the stage's root, its layers composed as told. With composition.beneath > 0
    // the layers behind are copied from a picture of the frame's size, drawn again only when
    // their fingerprint differs from the one it was drawn for, and the layers in front are drawn
    // over it; the frame's pixels are those of the whole tree drawn at once. With 0 (or a root
    // that is clipped or masked) every layer is drawn and the picture is let go. While the
    // picture is kept, the texts, gradients and canvases it was drawn with stay cached, so
    // drawing it again after a small change costs no new rasterising.
    void frame(const Group& root, const Composition& composition);

    void gradient(const Rect& r, Color top, Color bottom, float alpha) override;
    // A picture is drawn from a texture at the device pixels it covers: its own pixels when it is
    // drawn at its size (within a pixel), else a copy scaled once with a filter
    // (picture_scale.h) and kept. Kept pictures, decoded and scaled, stay while their pixels fit
    // in the budget; past it the least recently drawn go first, never one the frame being drawn
    // uses. A picture whose size changes from frame to frame (a view zooming in) is stretched
    // from the copy it has until it rests, so no copy is made for every size it passes through.
    void image(const std::string& path, const Rect& r, float alpha) override;
    void text_line(const std::string& line, const TextStyle& style, const Rect& r,
                   float alpha) override;
    void canvas(uint64_t key, uint64_t version, const Rect& r,
                const std::function<void(PixelBuffer&)>& paint, float alpha,
                size_t max_pixels) override;
    void push_clip(const Rect& r) override;
    void pop_clip() override;
    // A masked group is drawn in parts. Where the mask (scaled smoothly to the pixels it covers)
    // lets everything through, in one rectangle, the group is drawn straight onto what lies
    // beneath, clipped to it. Each strip around that rectangle which lets anything through is
    // drawn into a layer of its size, whose pixels are then let through by the mask and laid onto
    // what lies beneath; strips the mask hides wholly are not drawn. A mask that lets nothing
    // wholly through is one layer of its whole size. A list under a mask that only fades its
    // edges so costs the list's drawing and its edges' masking, not a read-back of the whole.
    void push_mask(const std::string& image, const Rect& r, MaskMode mode) override;
    bool next_mask_pass() override;
    void pop_mask() override;

    // The fonts draw some characters otherwise now (Fonts::emoji_face_arrived): the kept texts
    // that have a missing-glyph box are let go, to be drawn again when next shown, and so is the
    // picture of the layers beneath an overlay, which may show them.
    void forget_texts_lacking_glyphs();

    // The file drawn for an image path: the display's variant when it exists, else the base.
    std::string resolve(const std::string& path);
    // Why the picture cannot be drawn (missing, unreadable, not a picture); nothing when it can.
    std::optional<std::string> picture_fault(const std::string& path);

    // Told the file and the reason when a picture cannot be loaded; it is drawn as a grey box.
    std::function<void(const std::string& file, const std::string& why)> on_broken_picture;

    // The bytes of pixels the kept pictures may hold unless told: 10 MB on a screen of up to an
    // iPhone 5's pixels (the two or three screens a user moves between, within the 48 MB the whole
    // app may take there), in proportion to the pixels of a larger one (43 MB on a 1536 × 2048
    // tablet, whose pictures are four times as large).
    static constexpr size_t kPictureBudget = size_t{10} << 20;
    static size_t default_picture_budget(int pixel_width, int pixel_height);
    void set_picture_budget(size_t bytes) { picture_budget_ = bytes; }
    // The first frame's pictures are read from decoded copies in this folder, and copies made
    // there of those that had none (decoded_copies.h).
    void keep_decoded_copies(const std::filesystem::path& folder) { copies_.emplace(folder); }

    // What became of pictures so far, for tests and measurements.
    struct PictureStats {
        uint64_t decoded = 0;      // files decoded
        uint64_t scaled = 0;       // copies made at another size than the file's
        uint64_t from_copies = 0;  // read from decoded copies
        uint64_t dropped = 0;      // let go to stay within the budget
        size_t bytes = 0;          // the pixels kept now
        size_t kept = 0;           // the textures kept now
    };
    PictureStats picture_stats() const;

    // What became of the picture of the layers beneath, for tests and measurements.
    struct BeneathStats {
        uint64_t drawn = 0;          // times the layers beneath were drawn into it
        uint64_t copied = 0;         // frames that copied it
        uint64_t copied_pixels = 0;  // of it, in the last frame that copied it
        size_t front_parts = 0;      // parts of the layers in front, in the last such frame
        size_t front_kept = 0;       // of them, those drawn in the picture rather than over it
        bool kept = false;           // a picture is held now
    };
    BeneathStats beneath_stats() const;

  private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t used = 0;
        bool opaque = false;       // every pixel opaque: drawn without blending when not faded
        int above = 0, below = 0;  // a text's rows of ink over and under its line's box
        int line_w = 0;            // a text's whole width, of which the ink holds the first w
        bool lacking = false;      // a text with a missing-glyph box
        uint64_t beneath = 0;      // the drawing of the layers beneath that last drew it
    };
    // The picture's texture for w × h device pixels: its file's size when that is within a pixel
    // of it, else scaled to it; none (with the reason in *why) when it cannot be read.
    Cached load_picture_texture(const std::string& path, int w, int h, std::string* why);
    struct PictureLoad;
    // Fills the texture from the picture's decoded copy for w × h pixels, if it has one.
    bool load_decoded_copy(PictureLoad& load, const std::filesystem::path& file, int w, int h);
    // Decodes the file into the texture, scaled to w × h when its size is not within a pixel.
    bool decode_picture_into(PictureLoad& load, const std::string& path,
                             const std::filesystem::path& file, int w, int h, std::string* why);
    // The kept texture to draw the picture from at w × h pixels, made when there is none.
    Cached& picture(const std::string& path, int w, int h);
    // Lets the least recently drawn pictures go until the kept ones, and `coming` bytes more, fit
    // in the budget (those of the current frame stay).
    void keep_within_budget(size_t coming = 0);
    void blit(Cached& c, const SDL_FRect& dst, float alpha);
    // A texture copied to a rectangle of another size: only the part inside the target is asked
    // of SDL, which would otherwise stretch the whole into a temporary surface first.
    void stretch(const Cached& c, const SDL_Rect& d);
    SDL_FRect to_pixels(const Rect& r) const;
    // A frame's start (cleared black, no clip) and its end (the letterbox bars, the sweep).
    void begin_frame(bool clear = true);
    void end_frame();
    // A layer of the root drawn as Group::draw draws its children.
    void draw_layer(const Node& layer, const Transform& root);
    // Copies the picture of the root's layers beneath, drawing them into it first when it holds
    // something else; false when there can be no such picture (the frame then draws them). Only
    // what lies outside `cover` is copied: the layers in front paint over all of it.
    bool copy_beneath(const Group& root, const Transform& world, const Composition& composition,
                      const SDL_Rect& cover);
    // The largest rectangle of the frame's pixels that what `draw` draws paints over wholly with
    // an opaque picture or colour, unfaded and neither clipped nor masked: what lies beneath never
    // shows there. Empty when there is none.
    SDL_Rect opaque_cover(const std::function<void(Painter&)>& draw);
    // Which parts of the layers in front (recorded_) go into the kept picture, and the
    // composition that picture is then drawn for: the layers beneath and those parts.
    Composition keep_front(const Composition& composition);
    // Marks the pictures the kept parts in front draw as drawn in this frame, when the kept
    // picture was copied rather than drawn.
    void touch_kept_pictures();
    // The pixels drawing the picture at r paints opaquely whatever lies beneath, as image() will
    // draw it this frame: empty unless the texture it will use is kept and wholly opaque.
    SDL_Rect opaque_picture_rect(const std::string& path, const Rect& r, float alpha);
    void release_beneath();
    // After a frame: what it did not draw (and the picture beneath, while kept, was not drawn
    // with).
    void sweep();
    void apply_clip();
    // How much of each pixel of a w × h mask lets through (0..255), row by row, and the largest
    // rectangle found in it that lets all through.
    struct Coverage {
        std::vector<uint8_t> values;
        SDL_Rect solid{};  // in the mask's pixels; empty when no pixel lets all through
        uint64_t used = 0;
    };
    const Coverage& coverage(const std::string& image, int w, int h, MaskMode mode);

    // One part of a masked group: a rectangle of the target's pixels, drawn straight onto it or
    // through a layer.
    struct MaskPass {
        SDL_Rect rect{};
        bool through_layer = false;
    };
    // A mask being drawn: what was drawn into before it, where it lies there, and its parts.
    struct MaskLayer {
        SDL_Texture* target = nullptr;  // null: the frame
        float offset_x = 0, offset_y = 0;
        std::vector<SDL_Rect> clips;
        SDL_Rect full{};  // the whole mask, in that target's pixels
        std::string image;
        MaskMode mode = MaskMode::Alpha;
        std::vector<MaskPass> passes;  // none: nothing of it can show
        size_t pass = 0;               // the part being drawn
        size_t depth = 0;              // masks around it
        Cached* layer = nullptr;       // the current part's layer; null when it has none
    };
    void begin_mask_pass(MaskLayer& m);
    // Lays the current part's layer through the mask onto the target and restores its state.
    void end_mask_pass(MaskLayer& m);
    // The texture a masked layer of w × h pixels at that depth is handed to, made when there is
    // none.
    Cached& mask_result(int w, int h, size_t depth);
    // Reads the current part's layer, lays it through the mask and hands the runs of rows that show
    // anything (mask_runs_) to its result's texture; null when that cannot be done.
    Cached* masked_layer(const MaskLayer& m, const SDL_Rect& rect);
    // Narrows the clip to r (target pixels), within the clips around it.
    void clip_pixels(SDL_Rect r);

    SDL_Renderer* renderer_;
    DisplayMetrics metrics_;
    std::filesystem::path resources_;
    Fonts& fonts_;
    uint64_t frame_ = 0;
    std::map<std::string, std::string> resolved_;
    // Kept pictures by path and the size they are drawn at (the file's own when within a pixel).
    std::map<std::tuple<std::string, int, int>, Cached> pictures_;
    struct FileSize {
        int w = 0, h = 0;
    };
    std::map<std::string, FileSize> file_sizes_;  // by path, once a picture was decoded
    struct LastDrawn {
        int w = 0, h = 0;
        uint64_t frame = 0;
    };
    std::map<std::string, LastDrawn> last_drawn_;  // by path: where its motion is judged
    size_t picture_budget_;
    size_t picture_bytes_ = 0;
    PictureStats picture_stats_;
    std::optional<DecodedCopies> copies_;
    std::map<std::tuple<std::string, int, int, uint32_t>, Cached> texts_;
    std::map<std::tuple<int, int, uint32_t, uint32_t>, Cached> gradients_;
    struct Canvas : Cached {
        uint64_t version = 0;
    };
    std::map<uint64_t, Canvas> canvases_;
    std::vector<SDL_Rect> clips_;
    // While drawing into a mask's layer: where that layer's top left lies in the frame's pixels.
    float offset_x_ = 0, offset_y_ = 0;
    std::vector<MaskLayer> masks_;
    // Layers and the masked results, by size and nesting depth.
    std::map<std::tuple<int, int, size_t>, Cached> layers_, results_;
    std::map<std::tuple<std::string, int, int, int>, Coverage> coverages_;
    // The pixels of the layer being masked, kept from frame to frame, and the runs of its rows
    // that show anything.
    std::vector<uint32_t> mask_pixels_;
    std::vector<SDL_Rect> mask_runs_;
    // The picture of the layers beneath, of the frame's pixel size, and what it holds.
    struct Beneath {
        SDL_Texture* texture = nullptr;
        std::optional<Composition> holds;  // nothing: drawn for nothing yet
        uint64_t drawing = 0;              // counts its drawings: what was drawn in the last
        bool drawing_now = false;          // while the layers beneath are being drawn into it
    };
    Beneath beneath_;
    BeneathStats beneath_stats_;
    // The layers in front of the kept picture, taken down in each frame, and what is known of
    // their parts: each one's fingerprint in the last frame, whether it ever changed on its own
    // while the picture was kept, for how many frames it has stayed as it is (up to a few), and
    // whether it is in the picture this frame.
    RecordedCalls recorded_;
    struct FrontParts {
        std::vector<uint64_t> prints;
        std::vector<bool> changes, kept;
        std::vector<int> still;
    };
    FrontParts front_;
    std::vector<size_t> layer_ends_;  // where each layer's parts end among recorded_'s
};

}  // namespace platform
