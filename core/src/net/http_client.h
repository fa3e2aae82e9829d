#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// One HTTP exchange per call, with the limits every network read shares:
// a fresh client, 10 seconds for the whole exchange, at most 10 MiB of body,
// and an HTTP status of 400 or more reported as a failure.
namespace tarvintel_core::http {

inline constexpr std::chrono::milliseconds kTimeout{10'000};
inline constexpr std::size_t kMaxBodyBytes = 10 * 1024 * 1024;

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    long status = 0;
    std::string body;  // raw bytes as received
};

struct HttpError {
    // The HTTP status when the server answered with 400 or more, else 0.
    long status = 0;
    // The reason phrase of that status line ("Not Found"); may be empty.
    std::string reason;
    // The client's own description of the failure, ready to show.
    std::string message;

    bool is_status() const { return status >= 400; }
};

// The response of a completed exchange, or why it failed.
class [[nodiscard]] HttpResult {
public:
    HttpResult(HttpResponse response) : state_(std::move(response)) {}
    HttpResult(HttpError error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const HttpResponse& value() const& { return std::get<0>(state_); }
    HttpResponse&& value() && { return std::get<0>(std::move(state_)); }
    const HttpError& error() const { return std::get<1>(state_); }

private:
    std::variant<HttpResponse, HttpError> state_;
};

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    Headers headers;
    std::string body;  // sent only with POST
    std::chrono::milliseconds timeout = kTimeout;
    std::size_t max_body_bytes = kMaxBodyBytes;
};

// Performs one exchange. Redirects are not followed (a 3xx comes back as
// the response); proxies are never used for 127.0.0.1, ::1 and localhost;
// TLS peers are always verified.
HttpResult exchange(const HttpRequest& request);

HttpResult http_get(const std::string& url, const Headers& headers = {});

// Sends json_text with "Content-Type: application/json".
HttpResult http_post_json(const std::string& url, const std::string& json_text, const Headers& headers = {});

}  // namespace tarvintel_core::http
