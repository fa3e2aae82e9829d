// The first whole-window frame a Qt program sends to X, for the preloaded
// benchmark shims: each defines on_first_frame(), which is called once the
// first image of at least 200 × 200 pixels (the window's first frame: Qt's
// first flush covers the whole window) is on its way to the server, and must
// end the program. Smaller images (cursors, icons) pass. Include it in one
// source file of the shim.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

struct xcb_connection_t;
struct xcb_void_cookie_t {
    unsigned int sequence;
};

[[noreturn]] void on_first_frame(xcb_connection_t* c);

namespace first_frame_hook {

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

inline bool is_frame(uint16_t width, uint16_t height) { return width >= 200 && height >= 200; }

// Sends what the program has queued, so that the frame reaches the server.
inline void flush(xcb_connection_t* c) { next<int (*)(xcb_connection_t*)>("libxcb.so.1", "xcb_flush")(c); }

}  // namespace first_frame_hook

extern "C" {

xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, uint32_t drawable, uint32_t gc, uint16_t total_width,
                                    uint16_t total_height, uint16_t src_x, uint16_t src_y, uint16_t src_width,
                                    uint16_t src_height, int16_t dst_x, int16_t dst_y, uint8_t depth, uint8_t format,
                                    uint8_t send_event, uint32_t shmseg, uint32_t offset) {
    using Real =
        xcb_void_cookie_t (*)(xcb_connection_t*, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                              uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t);
    static const Real real = first_frame_hook::next<Real>("libxcb-shm.so.0", "xcb_shm_put_image");
    const xcb_void_cookie_t cookie = real(c, drawable, gc, total_width, total_height, src_x, src_y, src_width,
                                          src_height, dst_x, dst_y, depth, format, send_event, shmseg, offset);
    if (first_frame_hook::is_frame(src_width, src_height)) on_first_frame(c);
    return cookie;
}

xcb_void_cookie_t xcb_put_image(xcb_connection_t* c, uint8_t format, uint32_t drawable, uint32_t gc, uint16_t width,
                                uint16_t height, int16_t dst_x, int16_t dst_y, uint8_t left_pad, uint8_t depth,
                                uint32_t data_len, const uint8_t* data) {
    using Real = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, uint32_t, uint32_t, uint16_t, uint16_t, int16_t,
                                       int16_t, uint8_t, uint8_t, uint32_t, const uint8_t*);
    static const Real real = first_frame_hook::next<Real>("libxcb.so.1", "xcb_put_image");
    const xcb_void_cookie_t cookie =
        real(c, format, drawable, gc, width, height, dst_x, dst_y, left_pad, depth, data_len, data);
    if (first_frame_hook::is_frame(width, height)) on_first_frame(c);
    return cookie;
}

}  // extern "C"
