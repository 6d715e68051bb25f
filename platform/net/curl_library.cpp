#include "platform/net/curl_library.h"

#include <dlfcn.h>

namespace platform {

namespace {

template <class F>
bool bind(void* handle, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    return out != nullptr;
}

CurlLibrary load() {
    CurlLibrary lib;
    // Kept open for the life of the process: libcurl's global state cannot be torn down safely
    // while another part of the process may still use the TLS libraries it brought.
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return {};
    CURLcode (*global_init)(long) = nullptr;
    const bool ok = bind(handle, "curl_global_init", global_init) &&
                    bind(handle, "curl_multi_init", lib.multi_init) &&
                    bind(handle, "curl_multi_setopt", lib.multi_setopt) &&
                    bind(handle, "curl_multi_cleanup", lib.multi_cleanup) &&
                    bind(handle, "curl_multi_add_handle", lib.multi_add_handle) &&
                    bind(handle, "curl_multi_remove_handle", lib.multi_remove_handle) &&
                    bind(handle, "curl_multi_socket_action", lib.multi_socket_action) &&
                    bind(handle, "curl_multi_info_read", lib.multi_info_read) &&
                    bind(handle, "curl_easy_init", lib.easy_init) &&
                    bind(handle, "curl_easy_cleanup", lib.easy_cleanup) &&
                    bind(handle, "curl_easy_setopt", lib.easy_setopt) &&
                    bind(handle, "curl_easy_getinfo", lib.easy_getinfo) &&
                    bind(handle, "curl_easy_strerror", lib.easy_strerror);
    if (!ok || global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        dlclose(handle);
        return {};
    }
    return lib;
}

}  // namespace

const CurlLibrary* curl_library() {
    static const CurlLibrary lib = load();
    return lib.easy_init ? &lib : nullptr;
}

}  // namespace platform
