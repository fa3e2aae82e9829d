// Preloaded (LD_PRELOAD) into a Qt program on X by bench_first_frame_launcher:
// at the first image the program sends to the X server that fills at least
// 200 × 200 pixels (its window's first frame: Qt's first flush covers the
// whole window), prints the milliseconds of wall-clock time since the
// launcher's exec (BENCH_EXEC_AT) and of the process's CPU time, and ends the
// program once the image is on its way. Smaller images (cursors, icons) pass.
// The program itself is not changed, so the real main is what is timed.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

struct xcb_connection_t;
struct xcb_void_cookie_t {
    unsigned int sequence;
};

namespace {

// The xcb libraries come with Qt's platform plugin, opened after this
// library and outside the global scope: looked up in `library` itself.
template <class F>
F next(const char* library, const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == nullptr) {
        if (void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD)) symbol = dlsym(handle, name);
    }
    F function = nullptr;
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

bool is_frame(uint16_t width, uint16_t height) { return width >= 200 && height >= 200; }

double ms_of(const timespec& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6; }

[[noreturn]] void report_and_end(xcb_connection_t* c) {
    timespec now{};
    timespec cpu{};
    clock_gettime(CLOCK_REALTIME, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    next<int (*)(xcb_connection_t*)>("libxcb.so.1", "xcb_flush")(c);
    const char* exec_at = std::getenv("BENCH_EXEC_AT");
    if (exec_at == nullptr) _exit(3);  // not started by the launcher: nothing to time from
    char line[64];
    const int n =
        std::snprintf(line, sizeof line, "%.3f %.3f\n", ms_of(now) - std::strtod(exec_at, nullptr) * 1e3, ms_of(cpu));
    if (write(STDOUT_FILENO, line, static_cast<size_t>(n)) < 0) _exit(2);
    _exit(0);
}

}  // namespace

extern "C" {

xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, uint32_t drawable, uint32_t gc, uint16_t total_width,
                                    uint16_t total_height, uint16_t src_x, uint16_t src_y, uint16_t src_width,
                                    uint16_t src_height, int16_t dst_x, int16_t dst_y, uint8_t depth, uint8_t format,
                                    uint8_t send_event, uint32_t shmseg, uint32_t offset) {
    using Real =
        xcb_void_cookie_t (*)(xcb_connection_t*, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                              uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t);
    static const Real real = next<Real>("libxcb-shm.so.0", "xcb_shm_put_image");
    const xcb_void_cookie_t cookie = real(c, drawable, gc, total_width, total_height, src_x, src_y, src_width,
                                          src_height, dst_x, dst_y, depth, format, send_event, shmseg, offset);
    if (is_frame(src_width, src_height)) report_and_end(c);
    return cookie;
}

xcb_void_cookie_t xcb_put_image(xcb_connection_t* c, uint8_t format, uint32_t drawable, uint32_t gc, uint16_t width,
                                uint16_t height, int16_t dst_x, int16_t dst_y, uint8_t left_pad, uint8_t depth,
                                uint32_t data_len, const uint8_t* data) {
    using Real = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, uint32_t, uint32_t, uint16_t, uint16_t, int16_t,
                                       int16_t, uint8_t, uint8_t, uint32_t, const uint8_t*);
    static const Real real = next<Real>("libxcb.so.1", "xcb_put_image");
    const xcb_void_cookie_t cookie =
        real(c, format, drawable, gc, width, height, dst_x, dst_y, left_pad, depth, data_len, data);
    if (is_frame(width, height)) report_and_end(c);
    return cookie;
}

}  // extern "C"
