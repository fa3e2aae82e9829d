#pragma once

#include <curl/curl.h>

#include <string>

namespace tarvintel_core::http {

// libcurl, loaded the first time the program speaks HTTP: the thirty-odd
// libraries it pulls in would otherwise be loaded and relocated at every
// start, before the window can open, and most sessions never use them.
struct CurlLibrary {
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    void (*easy_cleanup)(CURL*);
    const char* (*easy_strerror)(CURLcode);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
};

// The library, loaded and globally initialised once per process; null when
// it cannot be loaded, with the loader's reason in `error`.
const CurlLibrary* curl_library(std::string& error);

}  // namespace tarvintel_core::http
