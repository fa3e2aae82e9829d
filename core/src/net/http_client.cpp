/*
 * Runs a single HTTP GET or POST through a curl library obtained at run time and turns the outcome
 * into an HttpResult. exchange() builds an easy handle and a header list, each owned by a
 * unique_ptr whose deleter calls back into that library. It points curl's body and header
 * callbacks at one Exchange record on its stack, performs the transfer, then sorts the result. A
 * status of 400 or more becomes a status failure carrying the reason phrase the header callback
 * kept, other curl errors become messages, and anything else is the response. http_get and
 * http_post_json only fill an HttpRequest and call exchange().
 */
#include "net/http_client.h"

#include <memory>

#include "net/curl_library.h"

namespace tarvintel_core::http {
namespace {

struct CurlDeleter {
    const CurlLibrary* c;
    void operator()(CURL* handle) const { c->easy_cleanup(handle); }
};
struct SlistDeleter {
    const CurlLibrary* c;
    void operator()(curl_slist* list) const { c->slist_free_all(list); }
};

// Per-transfer state that both curl callbacks write into through their user pointer; it lives on
// exchange()'s stack for the whole easy_perform call.
struct Exchange {
    std::string body;
    std::size_t max_body_bytes = 0;
    bool body_too_large = false;
    std::string reason;  // of the last status line seen
};

// Appends each chunk unless the total would pass max_body_bytes. With a limit of 10, chunks of 6
// and 5 bytes keep the first and reject the second, leaving a 6-byte body and the flag set, so
// failure() reports the size rather than curl's write error.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const size_t bytes = size * count;
    if (exchange->body.size() + bytes > exchange->max_body_bytes) {
        exchange->body_too_large = true;
        return 0;  // makes curl stop with a write error
    }
    exchange->body.append(data, bytes);
    return bytes;
}

// Keeps the reason phrase of "HTTP/1.1 404 Not Found".
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    // Only status lines are parsed, and each one clears reason first, so with an interim response
    // before the final one the final line's phrase wins; a line without a second space leaves
    // reason empty.
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        exchange->reason.clear();
        const auto first_space = line.find(' ');
        if (first_space != std::string_view::npos) {
            const auto second_space = line.find(' ', first_space + 1);
            if (second_space != std::string_view::npos) exchange->reason = std::string(line.substr(second_space + 1));
        }
    }
    return bytes;
}

std::string too_large_message(std::size_t limit) { return "response body exceeds " + std::to_string(limit) + " bytes"; }

HttpError failure(const CurlLibrary& c, CURLcode code, const char* error_buffer, const Exchange& exchange,
                  std::size_t limit) {
    // The limit is caught two ways, by curl's own maximum-size check and by on_body's flag while
    // the body streams in; both give the same message.
    if (exchange.body_too_large || code == CURLE_FILESIZE_EXCEEDED) return {0, {}, too_large_message(limit)};
    // curl fills error_buffer with a detailed text when it has one; otherwise the generic text for
    // the code is used.
    std::string message = error_buffer[0] != '\0' ? error_buffer : c.easy_strerror(code);
    return {0, {}, std::move(message)};
}

HttpError status_failure(long status, std::string reason) {
    std::string message = "HTTP status " + std::to_string(status);
    if (!reason.empty()) message += " " + reason;
    return {status, std::move(reason), std::move(message)};
}

}  // namespace

HttpResult exchange(const HttpRequest& request) {
    std::string load_error;
    const CurlLibrary* c = curl_library(load_error);
    // The library is looked up on each call; when it cannot be loaded its reason comes back as a
    // failure with status 0.
    if (c == nullptr) return HttpError{0, {}, load_error};
    std::unique_ptr<CURL, CurlDeleter> handle(c->easy_init(), CurlDeleter{c});
    if (!handle) return HttpError{0, {}, "cannot create HTTP client"};
    CURL* curl = handle.get();

    Exchange state;
    state.max_body_bytes = request.max_body_bytes;
    char error_buffer[CURL_ERROR_SIZE] = {};

    std::unique_ptr<curl_slist, SlistDeleter> header_list(nullptr, SlistDeleter{c});
    for (const auto& [name, value] : request.headers) {
        const std::string line = name + ": " + value;
        curl_slist* extended = c->slist_append(header_list.get(), line.c_str());
        if (extended == nullptr) return HttpError{0, {}, "cannot build request headers"};
        // slist_append returns the list's head, which may be the same pointer; releasing before
        // reset keeps the deleter from freeing the list now being adopted. If an append fails,
        // header_list still owns the earlier list and frees it on return.
        header_list.release();
        header_list.reset(extended);
    }

    c->easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    c->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    c->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    c->easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // Loopback hosts bypass any proxy configured in the environment.
    c->easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    c->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    c->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    c->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // With FAILONERROR curl ends a transfer whose status is 400 or more with
    // CURLE_HTTP_RETURNED_ERROR instead of reading its body.
    c->easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    c->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body_bytes));
    c->easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    c->easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    c->easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    c->easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    c->easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    if (header_list) c->easy_setopt(curl, CURLOPT_HTTPHEADER, header_list.get());
    if (request.method == "POST") {
        c->easy_setopt(curl, CURLOPT_POST, 1L);
        // CURLOPT_POSTFIELDS does not copy, so request.body is read during easy_perform; the
        // explicit size lets the body contain zero bytes.
        c->easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        c->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }

    const CURLcode code = c->easy_perform(curl);
    long status = 0;
    c->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // A 4xx or 5xx can end either as curl's FAILONERROR code or as CURLE_OK with a high status;
    // both give a status failure, and any other error code falls through to failure().
    if (code == CURLE_HTTP_RETURNED_ERROR || (code == CURLE_OK && status >= 400)) {
        return status_failure(status, std::move(state.reason));
    }
    if (code != CURLE_OK) return failure(*c, code, error_buffer, state, request.max_body_bytes);
    // Any status below 400, including 3xx since redirects are not followed, is returned as a
    // response.
    return HttpResponse{status, std::move(state.body)};
}

HttpResult http_get(const std::string& url, const Headers& headers) {
    HttpRequest request;
    request.url = url;
    request.headers = headers;
    return exchange(request);
}

HttpResult http_post_json(const std::string& url, const std::string& json_text, const Headers& headers) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = headers;
    // The content type is appended after the caller's headers rather than replacing any of them.
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = json_text;
    return exchange(request);
}

}  // namespace tarvintel_core::http
