// The generated library document, linked in as read-only data.
#include "completion/embedded.h"

#ifndef TARVINTEL_COMPLETION_GZ
#error "TARVINTEL_COMPLETION_GZ must name the generated completion.json.gz"
#endif

asm(".section .rodata\n"
    ".balign 16\n"
    "tarvintel_completion_gz_begin:\n"
    ".incbin \"" TARVINTEL_COMPLETION_GZ "\"\n"
    "tarvintel_completion_gz_end:\n"
    ".previous\n");

extern "C" const char tarvintel_completion_gz_begin[];
extern "C" const char tarvintel_completion_gz_end[];

namespace tarvintel_core::specs {

std::string_view embedded_completion_gz() {
    return {tarvintel_completion_gz_begin, static_cast<size_t>(tarvintel_completion_gz_end - tarvintel_completion_gz_begin)};
}

}  // namespace tarvintel_core::specs
