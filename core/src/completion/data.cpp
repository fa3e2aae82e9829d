// The generated library image, linked in as read-only data.
#include "completion/embedded.h"

#ifndef TARVINTEL_COMPLETION_IMAGE
#error "TARVINTEL_COMPLETION_IMAGE must name the generated completion.image"
#endif

// Places the generated file's bytes, 16-byte aligned, in read-only data between two labels, so the
// image needs no loading or copying at run time.
asm(".section .rodata\n"
    ".balign 16\n"
    "tarvintel_completion_image_begin:\n"
    ".incbin \"" TARVINTEL_COMPLETION_IMAGE
    "\"\n"
    "tarvintel_completion_image_end:\n"
    ".previous\n");

extern "C" const char tarvintel_completion_image_begin[];
extern "C" const char tarvintel_completion_image_end[];

namespace tarvintel_core::specs {

// The image length is the distance between the two labels.
std::string_view embedded_completion_image() {
    return {tarvintel_completion_image_begin,
            static_cast<size_t>(tarvintel_completion_image_end - tarvintel_completion_image_begin)};
}

}  // namespace tarvintel_core::specs
