# Writes OUT, a C++ source holding the bytes of the DEX file DEX.
file(READ "${DEX}" hex HEX)
string(SUBSTRING "${hex}" 0 16 magic)
if(NOT magic STREQUAL "6465780a30333900")
  message(FATAL_ERROR "${DEX} is not a DEX file of format 039")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp" "// Generated from the device agent's DEX file.
#include \"agent/image.h\"

namespace tarvintel_core::agent {
namespace {
const unsigned char kImage[] = {
${bytes}};
}  // namespace

std::optional<std::string_view> embedded_image() {
    return std::string_view(reinterpret_cast<const char*>(kImage), sizeof kImage);
}

}  // namespace tarvintel_core::agent
")
file(RENAME "${OUT}.tmp" "${OUT}")
