/*
 * Loads libcurl at run time with dlopen and fills a CurlLibrary table of function pointers through
 * dlsym. curl_library runs the load once per process under std::call_once and caches the outcome
 * in statics. As a result, every later call returns the same table or the same error text.
 */
#include "net/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace tarvintel_core::http {
namespace {

constexpr const char* kCurlSoname = "libcurl.so.4";

template <class Function>
bool resolve(void* handle, const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(::dlsym(handle, name));
    return slot != nullptr;
}

struct Loaded {
    CurlLibrary library{};
    bool ok = false;
    std::string error;
};

Loaded load() {
    Loaded loaded;
    // Kept loaded until the process ends.
    void* handle = ::dlopen(kCurlSoname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        loaded.error =
            std::string("cannot load ") + kCurlSoname + (reason != nullptr ? std::string(": ") + reason : "");
        return loaded;
    }
    CurlLibrary& c = loaded.library;
    CURLcode (*global_init)(long) = nullptr;
    // The && chain stops at the first missing symbol, leaving the table partly filled. ok stays
    // false in that case, so the table is never handed out.
    const bool all =
        resolve(handle, "curl_global_init", global_init) && resolve(handle, "curl_easy_init", c.easy_init) &&
        resolve(handle, "curl_easy_setopt", c.easy_setopt) && resolve(handle, "curl_easy_perform", c.easy_perform) &&
        resolve(handle, "curl_easy_getinfo", c.easy_getinfo) && resolve(handle, "curl_easy_cleanup", c.easy_cleanup) &&
        resolve(handle, "curl_easy_strerror", c.easy_strerror) &&
        resolve(handle, "curl_slist_append", c.slist_append) &&
        resolve(handle, "curl_slist_free_all", c.slist_free_all);
    if (!all) {
        loaded.error = std::string(kCurlSoname) + " lacks a function this program needs";
        return loaded;
    }
    // curl_global_init is needed only here, so it is resolved into a local variable instead of the
    // table.
    global_init(CURL_GLOBAL_DEFAULT);
    loaded.ok = true;
    return loaded;
}

}  // namespace

const CurlLibrary* curl_library(std::string& error) {
    static std::once_flag once;
    static Loaded loaded;
    // A failed load is cached too, so later calls report the same error without calling dlopen
    // again.
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

}  // namespace tarvintel_core::http
