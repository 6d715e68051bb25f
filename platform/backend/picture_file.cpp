#include "platform/backend/picture_file.h"

// jpeglib.h wants size_t and FILE declared before it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include <jpeglib.h>
// jerror.h after jpeglib.h, which it needs.
#include <jerror.h>
#include <png.h>

#include <csetjmp>

namespace platform {

namespace {

// Bounds on what is decoded: the app's largest picture is a few thousand pixels tall.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
constexpr int kMaxSide = 16384;
constexpr std::uint64_t kMaxPixels = 64ull << 20;
// What the check of a picture reads from its start: every header of the app's pictures.
constexpr std::uintmax_t kHeadBytes = std::uintmax_t{64} * 1024;

enum class Kind { Png, Jpeg, Other };

Kind kind_of(const std::vector<unsigned char>& data) {
    if (data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0) return Kind::Png;
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return Kind::Jpeg;
    return Kind::Other;
}

bool read_file(const std::filesystem::path& file, std::vector<unsigned char>* data,
               std::string* why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        *why = "no such file";
        return false;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFileBytes) {
        *why = ec ? "the file cannot be read" : "the file is too large";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    data->resize(static_cast<size_t>(size));
    if (!in ||
        !in.read(reinterpret_cast<char*>(data->data()), static_cast<std::streamsize>(size))) {
        *why = "the file cannot be read";
        return false;
    }
    return true;
}

bool size_fits(std::uint64_t w, std::uint64_t h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// A JPEG cut short still decodes, its missing part filled in grey: it must end with its
// end-of-image marker, which nothing in the compressed data can spell.
bool jpeg_is_whole(const std::vector<unsigned char>& data) {
    const size_t tail = std::min<size_t>(data.size(), 64);
    for (size_t i = data.size() - tail; i + 1 < data.size(); ++i)
        if (data[i] == 0xFF && data[i + 1] == 0xD9) return true;
    return false;
}

// A PNG ends with its IEND chunk: empty, and its checksum fixed.
bool png_is_whole(const std::vector<unsigned char>& data) {
    static constexpr unsigned char kEnd[] = {0,   0,   0,    0,    'I',  'E',
                                             'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    return data.size() >= sizeof kEnd &&
           std::memcmp(data.data() + data.size() - sizeof kEnd, kEnd, sizeof kEnd) == 0;
}

// ---- JPEG ----

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool cut_short;
};

void jpeg_fail(j_common_ptr c) {
    auto* e = reinterpret_cast<JpegError*>(c->err);
    c->err->format_message(c, e->message);
    std::longjmp(e->jump, 1);
}

void jpeg_warn(j_common_ptr c, int level) {
    // Level -1 is a warning about the data; the one that matters says the data ended early.
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegError*>(c->err)->cut_short = true;
}

// Decodes into the rows the sink gives (XRGB), or only reads the header when sink is null.
// libjpeg reports errors by jumping back here, so nothing with a destructor lives in this frame.
bool decode_jpeg(const std::vector<unsigned char>& data, const PixelSink* sink, std::string* why,
                 DecodeSize* size) {
    jpeg_decompress_struct cinfo;
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.emit_message = jpeg_warn;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        *why = err.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (!size_fits(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        *why = "the picture is too large";
        return false;
    }
    if (!sink) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    if (size) {
        size->file_width = static_cast<int>(cinfo.image_width);
        size->file_height = static_cast<int>(cinfo.image_height);
        // The fewest eighths that keep both sides at least as large as asked.
        unsigned eighths = 8;
        auto enough = [&](unsigned n) {
            auto side = [n](JDIMENSION whole) { return (whole * n + 7) / 8; };
            return side(cinfo.image_width) >= static_cast<unsigned>(size->at_least_width) &&
                   side(cinfo.image_height) >= static_cast<unsigned>(size->at_least_height);
        };
        if (size->at_least_width > 0 && size->at_least_height > 0)
            while (eighths > 1 && enough(eighths - 1)) --eighths;
        cinfo.scale_num = eighths;
        cinfo.scale_denom = 8;
    }
    // The same decoding as a general loader's (accurate integer transform, smooth upsampling),
    // written straight as B, G, R, X bytes: SDL's XRGB8888 on a little-endian machine.
    cinfo.out_color_space = SDL_BYTEORDER == SDL_LIL_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    int pitch = 0;
    unsigned char* pixels = (*sink)(static_cast<int>(cinfo.output_width),
                                    static_cast<int>(cinfo.output_height), false, &pitch);
    if (!pixels) {
        jpeg_destroy_decompress(&cinfo);
        *why = "no room for its pixels";
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + static_cast<ptrdiff_t>(cinfo.output_scanline) * pitch;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (err.cut_short) {
        *why = "the file is cut short";
        return false;
    }
    return true;
}

// ---- PNG ----

struct PngSource {
    const std::vector<unsigned char>* data;
    size_t at;
};

void png_read_memory(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->data->size() - src->at) png_error(png, "the file is cut short");
    std::memcpy(out, src->data->data() + src->at, length);
    src->at += length;
}

struct PngError {
    char message[200];
};

void png_fail(png_structp png, png_const_charp message) {
    auto* e = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(e->message, sizeof e->message, "%s", message);
    png_longjmp(png, 1);
}

void png_warn(png_structp, png_const_charp) {}

// Decodes into the rows the sink gives (ARGB, or XRGB without alpha), or only reads the header
// when sink is null. libpng reports errors by jumping back here, as libjpeg does.
bool decode_png(const std::vector<unsigned char>& data, const PixelSink* sink, std::string* why,
                DecodeSize* size) {
    PngError err{};
    PngSource src{&data, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, png_fail, png_warn);
    if (!png) {
        *why = "no memory to read it";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    png_bytep* volatile rows = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        delete[] rows;
        *why = info ? err.message : "no memory to read it";
        return false;
    }
    png_set_read_fn(png, &src, png_read_memory);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (!size_fits(w, h)) png_error(png, "the picture is too large");
    if (size) {
        size->file_width = static_cast<int>(w);
        size->file_height = static_cast<int>(h);
    }
    if (!sink) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    const int color = png_get_color_type(png, info);
    const bool alpha =
        (color & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_strip_16(png);
    if ((color & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN) png_set_bgr(png);
    if (!alpha)
        png_set_filler(png, 0xFF,
                       SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    else if (SDL_BYTEORDER != SDL_LIL_ENDIAN)
        png_set_swap_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4)
        png_error(png, "unexpected pixel layout");
    int pitch = 0;
    unsigned char* pixels = (*sink)(static_cast<int>(w), static_cast<int>(h), alpha, &pitch);
    if (!pixels) png_error(png, "no room for its pixels");
    rows = new png_bytep[h];
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels + static_cast<ptrdiff_t>(y) * pitch;
    png_read_image(png, rows);
    // Reading to the end catches a file cut after its pixels.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    return true;
}

// The start of the file and its last bytes: enough for the header and the end marker.
bool read_ends(const std::filesystem::path& file, std::vector<unsigned char>* head,
               std::vector<unsigned char>* tail, std::string* why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        *why = "no such file";
        return false;
    }
    const auto size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) {
        *why = "the file cannot be read";
        return false;
    }
    head->resize(static_cast<size_t>(std::min<std::uintmax_t>(size, kHeadBytes)));
    tail->resize(static_cast<size_t>(std::min<std::uintmax_t>(size, 64)));
    in.read(reinterpret_cast<char*>(head->data()), static_cast<std::streamsize>(head->size()));
    in.seekg(static_cast<std::streamoff>(size - tail->size()));
    in.read(reinterpret_cast<char*>(tail->data()), static_cast<std::streamsize>(tail->size()));
    if (!in) {
        *why = "the file cannot be read";
        return false;
    }
    return true;
}

}  // namespace

bool decode_picture(const std::filesystem::path& file, const PixelSink& sink, std::string* why,
                    DecodeSize* size) {
    std::vector<unsigned char> data;
    if (!read_file(file, &data, why)) return false;
    switch (kind_of(data)) {
        case Kind::Jpeg:
            if (!jpeg_is_whole(data)) {
                *why = "the file is cut short";
                return false;
            }
            return decode_jpeg(data, &sink, why, size);
        case Kind::Png:
            return decode_png(data, &sink, why, size);
        case Kind::Other:
            break;
    }
    *why = "not a PNG or JPEG picture";
    return false;
}

SDL_Surface* load_picture(const std::filesystem::path& file, std::string* why) {
    SDL_Surface* s = nullptr;
    const bool ok = decode_picture(
        file,
        [&s](int w, int h, bool alpha, int* pitch) -> unsigned char* {
            s = SDL_CreateRGBSurfaceWithFormat(
                0, w, h, 32, alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
            if (!s) return nullptr;
            *pitch = s->pitch;
            return static_cast<unsigned char*>(s->pixels);
        },
        why);
    if (!ok && s) {
        SDL_FreeSurface(s);
        s = nullptr;
    }
    return s;
}

std::optional<std::string> check_picture(const std::filesystem::path& file) {
    // The header and the end marker: the pixels of the large pictures are not decoded.
    std::vector<unsigned char> head, tail;
    std::string why;
    if (!read_ends(file, &head, &tail, &why)) return why;
    const Kind kind = kind_of(head);
    auto header_fault = [&](const std::vector<unsigned char>& data) {
        const bool ok = kind == Kind::Jpeg ? decode_jpeg(data, nullptr, &why, nullptr)
                                           : decode_png(data, nullptr, &why, nullptr);
        return !ok;
    };
    switch (kind) {
        case Kind::Jpeg:
        case Kind::Png:
            if (!(kind == Kind::Jpeg ? jpeg_is_whole(tail) : png_is_whole(tail)))
                return "the file is cut short";
            if (!header_fault(head)) return std::nullopt;
            // A header longer than the part read (large metadata): judged on the whole file.
            if (head.size() == static_cast<size_t>(kHeadBytes) && read_file(file, &head, &why) &&
                !header_fault(head))
                return std::nullopt;
            return why;
        case Kind::Other:
            break;
    }
    return "not a PNG or JPEG picture";
}

namespace {

bool encode_png(SDL_Surface* rgba, std::FILE* out, std::string* error) {
    PngError err{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, png_fail, png_warn);
    if (!png) {
        *error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        *error = info ? err.message : "out of memory";
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgba->w), static_cast<png_uint_32>(rgba->h), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < rgba->h; ++y)
        png_write_row(
            png, static_cast<png_bytep>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool save_png(SDL_Surface* surface, const std::filesystem::path& file, std::string* error) {
    // R, G, B, A bytes in memory, whatever the machine's byte order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        *error = SDL_GetError();
        return false;
    }
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    bool ok = false;
    if (!out) {
        *error = "cannot create " + file.string() + " (" + std::strerror(errno) + ")";
    } else {
        ok = encode_png(rgba, out, error);
        if (std::fclose(out) != 0 && ok) {
            *error = "cannot write " + file.string();
            ok = false;
        }
    }
    SDL_FreeSurface(rgba);
    return ok;
}

}  // namespace platform
