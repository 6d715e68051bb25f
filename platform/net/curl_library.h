// libcurl, opened on the first HTTP request: a start that sends none (every start that does not
// show the pollen board) never loads it with its TLS, Kerberos and LDAP libraries.
#pragma once

#include <curl/curl.h>

namespace platform {

struct CurlLibrary {
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_setopt)(CURLM*, CURLMoption, ...) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_socket_action)(CURLM*, curl_socket_t, int, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
};

// The library, loaded and initialised once for the process on the first call; null when it or
// one of its functions is missing, or it cannot be initialised.
const CurlLibrary* curl_library();

}  // namespace platform
