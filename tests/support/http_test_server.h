#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tarvintel_test {

struct HttpTestRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the first header with this name (case-insensitive).
    std::optional<std::string> header(const std::string& name) const;
};

// A small HTTP/1.1 server on 127.0.0.1 with a port of its own. Every
// connection gets one answer from the handler and is then closed.
class HttpTestServer {
public:
    // Returns the raw bytes to send, or nullopt to never answer (the
    // connection is held open until the server stops).
    using Handler = std::function<std::optional<std::string>(const HttpTestRequest&)>;

    explicit HttpTestServer(Handler handler);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by the path.
    std::string url(const std::string& path) const;
    std::vector<HttpTestRequest> requests() const;

    // A complete response with Content-Length and Connection: close.
    static std::string response(int status, const std::string& reason, const std::string& body,
                                const std::string& content_type = "application/json");

private:
    void accept_loop();
    void serve(int fd);

    Handler handler_;
    int listen_fd_ = -1;
    int wake_pipe_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::vector<HttpTestRequest> requests_;
};

}  // namespace tarvintel_test
