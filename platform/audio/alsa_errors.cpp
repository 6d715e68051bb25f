#include "platform/audio/alsa_errors.h"

namespace platform {

namespace {
// The signature of alsa-lib's snd_lib_error_handler_t.
extern "C" void drop_alsa_error(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

MutedAlsaErrors::MutedAlsaErrors() {
    // The same copy SDL loads, so the handler set here is the one its calls report through.
    if (!library_.open("libasound.so.2", SharedLibrary::Unmapping::Never)) return;
    if (library_.bind("snd_lib_error_set_handler", set_handler_)) set_handler_(drop_alsa_error);
}

MutedAlsaErrors::~MutedAlsaErrors() {
    // A null handler is alsa-lib's default one, which prints.
    if (set_handler_) set_handler_(nullptr);
}

}  // namespace platform
