// A shared library opened at run time by its file name, and its functions bound by name: what a
// start does not need (libcurl, SDL_mixer, libsndfile, alsa-lib) is mapped only when asked for,
// with none of the libraries it brings along.
#pragma once

namespace platform {

class SharedLibrary {
  public:
    // Whether closing the library may unmap it. One whose code others keep using, or whose
    // libraries keep allocations in their globals that unmapping would leave as leaks, stays
    // mapped to the end of the process once opened.
    enum class Unmapping { Allowed, Never };

    SharedLibrary() = default;
    // Closes the library, unless keep_open() was called.
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the library with all its symbols bound now, kept to itself (not seen by the libraries
    // loaded after it); false when it cannot be loaded. True at once when it is open already.
    bool open(const char* file, Unmapping unmapping = Unmapping::Allowed);
    bool is_open() const { return handle_ != nullptr; }
    // Sets the function to the library's symbol of that name; false, with the function null, when
    // the library has no such symbol or is not open.
    template <class Function>
    bool bind(const char* symbol, Function*& function) const {
        function = reinterpret_cast<Function*>(address_of(symbol));
        return function != nullptr;
    }
    void close();
    // The library stays loaded for the rest of the process: it is not closed when this goes.
    void keep_open() { kept_ = true; }

  private:
    void* address_of(const char* symbol) const;

    void* handle_ = nullptr;
    bool kept_ = false;
};

}  // namespace platform
