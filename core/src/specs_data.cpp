// The generated library document, linked in as read-only data.
#include "specs_embedded.h"

#ifndef TARVINTEL_SPECS_GZ
#error "TARVINTEL_SPECS_GZ must name the generated specs.json.gz"
#endif

// Places the generated gzip file's bytes in read-only data between two labels, aligned to 16
// bytes, then returns to the previous section.
asm(".section .rodata\n"
    ".balign 16\n"
    "tarvintel_specs_gz_begin:\n"
    ".incbin \"" TARVINTEL_SPECS_GZ "\"\n"
    "tarvintel_specs_gz_end:\n"
    ".previous\n");

extern "C" const char tarvintel_specs_gz_begin[];
extern "C" const char tarvintel_specs_gz_end[];

namespace tarvintel_core::specs {

// The view spans the bytes between the two labels, so its size is the file's size; nothing is
// copied or inflated here.
std::string_view embedded_specs_gz() {
    return {tarvintel_specs_gz_begin, static_cast<size_t>(tarvintel_specs_gz_end - tarvintel_specs_gz_begin)};
}

}  // namespace tarvintel_core::specs
