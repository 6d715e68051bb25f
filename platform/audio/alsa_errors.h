// alsa-lib prints its own errors on the standard error stream ("ALSA lib pcm.c:… Unknown PCM
// default", eight lines when there is no sound card) while SDL looks for a sound device. While a
// MutedAlsaErrors lives they are dropped, so the console holds the app's own lines: the audio code
// says in one line of its own what it chose. Afterwards alsa-lib prints its errors again.
#pragma once

#include "platform/core/shared_library.h"

namespace platform {

class MutedAlsaErrors {
  public:
    MutedAlsaErrors();
    ~MutedAlsaErrors();
    MutedAlsaErrors(const MutedAlsaErrors&) = delete;
    MutedAlsaErrors& operator=(const MutedAlsaErrors&) = delete;

    // Whether alsa-lib was found and its error handler replaced (false where it is not installed).
    bool active() const { return set_handler_ != nullptr; }

  private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    SharedLibrary library_;
    int (*set_handler_)(Handler) = nullptr;
};

}  // namespace platform
