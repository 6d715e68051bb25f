#include "platform/net/curl_library.h"

#include "platform/core/shared_library.h"

namespace platform {

namespace {

CurlLibrary load() {
    CurlLibrary lib;
    SharedLibrary curl;
    if (!curl.open("libcurl.so.4")) return {};
    CURLcode (*global_init)(long) = nullptr;
    const bool ok = curl.bind("curl_global_init", global_init) &&
                    curl.bind("curl_multi_init", lib.multi_init) &&
                    curl.bind("curl_multi_setopt", lib.multi_setopt) &&
                    curl.bind("curl_multi_cleanup", lib.multi_cleanup) &&
                    curl.bind("curl_multi_add_handle", lib.multi_add_handle) &&
                    curl.bind("curl_multi_remove_handle", lib.multi_remove_handle) &&
                    curl.bind("curl_multi_socket_action", lib.multi_socket_action) &&
                    curl.bind("curl_multi_info_read", lib.multi_info_read) &&
                    curl.bind("curl_easy_init", lib.easy_init) &&
                    curl.bind("curl_easy_cleanup", lib.easy_cleanup) &&
                    curl.bind("curl_easy_setopt", lib.easy_setopt) &&
                    curl.bind("curl_easy_getinfo", lib.easy_getinfo) &&
                    curl.bind("curl_easy_strerror", lib.easy_strerror);
    if (!ok || global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return {};
    // Kept open for the life of the process: libcurl's global state cannot be torn down safely
    // while another part of the process may still use the TLS libraries it brought.
    curl.keep_open();
    return lib;
}

}  // namespace

const CurlLibrary* curl_library() {
    static const CurlLibrary lib = load();
    return lib.easy_init ? &lib : nullptr;
}

}  // namespace platform
