/*
 * Turns a sound file into the bytes of a 16-bit PCM WAV held in memory. Files are picked by
 * extension; decoding then fetches a table of libsndfile functions, which the first call binds and
 * later calls share. The frames are read as shorts, and the header and samples are appended in
 * file order through small helpers that write the low byte first, whatever the host's byte order.
 * A failure comes back as an Error, and a sound that was opened is closed first.
 */
#include "platform/audio/sound_file.h"

#include <sndfile.h>

#include <cstring>
#include <limits>

#include "platform/core/shared_library.h"

namespace platform {

namespace {

// The few libsndfile functions needed, bound at run time.
struct SndfileLibrary {
    SNDFILE* (*open)(const char*, int, SF_INFO*) = nullptr;
    sf_count_t (*readf_short)(SNDFILE*, short*, sf_count_t) = nullptr;
    int (*close)(SNDFILE*) = nullptr;
    const char* (*strerror)(SNDFILE*) = nullptr;

    // The static table is filled once, on the first call, so a failed load is remembered and not
    // tried again. With one pointer missing the caller gets nullptr, not a table it can half use.
    static const SndfileLibrary* get() {
        static const SndfileLibrary library = [] {
            SndfileLibrary lib;
            // This object is destroyed when the lambda returns, while the pointers bound through
            // it are called long after.
            SharedLibrary sndfile;
            if (!sndfile.open("libsndfile.so.1")) return lib;
            sndfile.keep_open();  // every later sound of the kind is decoded through it
            sndfile.bind("sf_open", lib.open);
            sndfile.bind("sf_readf_short", lib.readf_short);
            sndfile.bind("sf_close", lib.close);
            sndfile.bind("sf_strerror", lib.strerror);
            return lib;
        }();
        if (!library.open || !library.readf_short || !library.close || !library.strerror)
            return nullptr;
        return &library;
    }
};

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first: 44100 (0xAC44) is written as 44 AC 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_u16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_tag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

bool needs_sndfile(const std::string& path) {
    const auto ext = std::filesystem::path(path).extension().string();
    return ext == ".caf" || ext == ".CAF";
}

Result<std::vector<uint8_t>> decode_to_wav(const std::filesystem::path& file) {
    const SndfileLibrary* sf = SndfileLibrary::get();
    if (!sf) return Error("libsndfile is not available");
    SF_INFO info{};
    SNDFILE* sound = sf->open(file.c_str(), SFM_READ, &info);
    // A failed open leaves no handle to ask; given null, sf_strerror reports the last failed open.
    if (!sound) return Error(sf->strerror(nullptr));
    // A notification sound is a few seconds long; a longer file is refused, not read whole.
    constexpr sf_count_t kMaxFrames = sf_count_t{60} * 192000;
    // These limits also keep the 32-bit WAV sizes from overflowing: 11,520,000 frames of 8
    // channels at 2 bytes are 184,320,000 bytes.
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1 || info.samplerate > 192000 ||
        info.frames < 0 || info.frames > kMaxFrames) {
        sf->close(sound);
        return Error("unsupported sound layout");
    }
    std::vector<short> samples(static_cast<size_t>(info.frames) *
                               static_cast<size_t>(info.channels));
    const sf_count_t read = sf->readf_short(sound, samples.data(), info.frames);
    sf->close(sound);
    // Fewer frames may be decoded than the header announced. The buffer is cut to what was read,
    // so no silent tail is written; a negative count gives an empty sound.
    samples.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0)) *
                   static_cast<size_t>(info.channels));

    const auto channels = static_cast<uint16_t>(info.channels);
    const auto rate = static_cast<uint32_t>(info.samplerate);
    const auto data_bytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    std::vector<uint8_t> wav;
    // The header is 44 bytes: 12 for RIFF and WAVE, 24 for the fmt chunk, 8 for the data chunk's
    // tag and size. The RIFF size leaves out its own first 8 bytes, hence 36 below.
    wav.reserve(44 + data_bytes);
    put_tag(wav, "RIFF");
    put_u32(wav, 36 + data_bytes);
    put_tag(wav, "WAVE");
    put_tag(wav, "fmt ");
    put_u32(wav, 16);
    put_u16(wav, 1);  // linear PCM
    put_u16(wav, channels);
    put_u32(wav, rate);
    // Bytes per second: 44100 Hz in stereo gives 176400.
    put_u32(wav, rate * channels * 2);
    put_u16(wav, static_cast<uint16_t>(channels * 2));
    put_u16(wav, 16);
    put_tag(wav, "data");
    put_u32(wav, data_bytes);
    for (short s : samples) put_u16(wav, static_cast<uint16_t>(s));
    return wav;
}

}  // namespace platform
