// Turns the generated gzip JSON library document into the binary image the
// program embeds, read with the program's own document reader so that both
// hold the same library.
//
// Usage: tarvintel_completion_image INPUT.json.gz OUTPUT.image
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/gzip.h"
#include "completion/image.h"
#include "completion/tree.h"

namespace {

using namespace tarvintel_core;

int fail(const std::string& what) {
    std::fprintf(stderr, "tarvintel_completion_image: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: tarvintel_completion_image INPUT.json.gz OUTPUT.image");
    std::ifstream in(argv[1], std::ios::binary);
    const std::string compressed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return fail(std::string("cannot read ") + argv[1]);

    auto text = gunzip(compressed);
    if (!text) return fail(text.error().fmt());
    auto tree = specs::parse_tree(*text);
    if (!tree) return fail(tree.error().fmt());
    const std::string image = specs::encode_image(*tree);

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) return fail(std::string("cannot write ") + argv[2]);
    std::printf("completion image: %zu commands, %zu bytes\n", tree->size(), image.size());
    return 0;
}
