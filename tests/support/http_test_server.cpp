/*
 * A loopback HTTP server on a port chosen by the kernel. One acceptor thread waits on the
 * listening socket and a wake pipe, and it starts one thread per connection. Each connection
 * thread reads a single request, records it, then sends the handler's reply. If the handler
 * returns nullopt, the thread keeps the connection open, discarding input until the peer closes or
 * the server stops. The destructor writes one byte to the wake pipe; nothing reads it, so every
 * later poll sees it, which stops the acceptor and all connection waits before the threads are
 * joined.
 */
#include "http_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <stdexcept>

namespace tarvintel_test {
namespace {

// Waits until fd is readable or the server stops; false when stopping.
bool wait_readable(int fd, int wake_fd) {
    // The wake byte is never drained, so once stopping is signalled every wait returns false. The
    // timeout is infinite.
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    while (true) {
        const int n = poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // Stopping takes precedence even when fd is also ready.
        if (fds[1].revents != 0) return false;
        return fds[0].revents != 0;
    }
}

// Bytes accumulate until the blank line, the head is parsed once, and then reading continues until
// Content-Length body bytes are present. With header_end 40 and length 5 it needs 49 bytes, and
// the body is bytes 44 to 48. Bytes beyond that are ignored.
bool read_request(int fd, int wake_fd, HttpTestRequest& request) {
    std::string data;
    char buffer[4096];
    size_t header_end = std::string::npos;
    size_t content_length = 0;
    while (true) {
        if (header_end == std::string::npos) {
            header_end = data.find("\r\n\r\n");
            if (header_end != std::string::npos) {
                const std::string head = data.substr(0, header_end);
                size_t line_start = 0;
                bool first = true;
                while (line_start < head.size()) {
                    size_t line_end = head.find("\r\n", line_start);
                    if (line_end == std::string::npos) line_end = head.size();
                    const std::string line = head.substr(line_start, line_end - line_start);
                    // Skips the CRLF that ends the line.
                    line_start = line_end + 2;
                    if (first) {
                        first = false;
                        const auto a = line.find(' ');
                        const auto b = line.find(' ', a + 1);
                        request.method = line.substr(0, a);
                        request.target = line.substr(a + 1, b - a - 1);
                        continue;
                    }
                    // Header lines without a colon are dropped; leading spaces are stripped from
                    // values, and names are kept as sent.
                    const auto colon = line.find(':');
                    if (colon == std::string::npos) continue;
                    std::string value = line.substr(colon + 1);
                    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                    request.headers.emplace_back(line.substr(0, colon), value);
                }
                // Without Content-Length the body is empty.
                if (auto length = request.header("Content-Length")) content_length = std::stoul(*length);
            }
        }
        if (header_end != std::string::npos && data.size() >= header_end + 4 + content_length) {
            request.body = data.substr(header_end + 4, content_length);
            return true;
        }
        if (!wait_readable(fd, wake_fd)) return false;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // If the peer closes or an error occurs before the request is complete, the result is
        // false and nothing is recorded.
        if (n <= 0) return false;
        data.append(buffer, static_cast<size_t>(n));
    }
}

void send_all(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL avoids SIGPIPE when the client has gone; sending simply stops on any error.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace

// Names compare case-insensitively, and the first matching header wins.
std::optional<std::string> HttpTestRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    }
    return std::nullopt;
}

// Port 0 lets the kernel pick; getsockname then reads back the chosen port.
HttpTestServer::HttpTestServer(Handler handler) : handler_(std::move(handler)) {
    if (pipe2(wake_pipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listen_fd_, 64) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The acceptor starts last, after port_ is set and the socket is listening.
    acceptor_ = std::thread([this] { accept_loop(); });
}

// Order matters. Wake everything, then join the acceptor so no new threads appear, then take the
// connection threads under the lock and join them. The descriptors are closed only after every
// thread has stopped using them.
HttpTestServer::~HttpTestServer() {
    const char byte = 'x';
    (void)!write(wake_pipe_[1], &byte, 1);
    acceptor_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (auto& thread : connections) thread.join();
    close(listen_fd_);
    close(wake_pipe_[0]);
    close(wake_pipe_[1]);
}

std::string HttpTestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Returns a copy taken under the lock, because connection threads append concurrently.
std::vector<HttpTestRequest> HttpTestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string HttpTestServer::response(int status, const std::string& reason, const std::string& body,
                                     const std::string& content_type) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + content_type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void HttpTestServer::accept_loop() {
    while (wait_readable(listen_fd_, wake_pipe_[0])) {
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is skipped and the loop waits again.
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        // Each thread is kept so the destructor can join it.
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

void HttpTestServer::serve(int fd) {
    HttpTestRequest request;
    if (read_request(fd, wake_pipe_[0], request)) {
        {
            std::lock_guard lock(mutex_);
            // The request is recorded before the handler runs, so requests() shows it even while
            // the handler blocks.
            requests_.push_back(request);
        }
        const std::optional<std::string> answer = handler_(request);
        if (answer) {
            send_all(fd, *answer);
        } else {
            // With no answer the connection is held open, and the bytes read are discarded until
            // the peer closes or the server stops.
            char byte;
            while (wait_readable(fd, wake_pipe_[0]) && recv(fd, &byte, 1, 0) > 0) {
            }
        }
    }
    // The descriptor is closed on every path, including a failed read.
    close(fd);
}

}  // namespace tarvintel_test
