/*
 * Keeps one dlopen handle, where null means not open: closing then does nothing and a symbol
 * lookup gives null.
 */
#include "platform/core/shared_library.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary::~SharedLibrary() {
    if (!kept_) close();
}

bool SharedLibrary::open(const char* file, Unmapping unmapping) {
    // An open library is kept as it is; file and unmapping are ignored.
    if (handle_) return true;
    int flags = RTLD_NOW | RTLD_LOCAL;
    // With this flag a later dlclose gives up the handle but leaves the code mapped.
    if (unmapping == Unmapping::Never) flags |= RTLD_NODELETE;
    handle_ = dlopen(file, flags);
    return handle_ != nullptr;
}

void SharedLibrary::close() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

void* SharedLibrary::address_of(const char* symbol) const {
    return handle_ ? dlsym(handle_, symbol) : nullptr;
}

}  // namespace platform
