/*
 * Checks that a spec tree encoded into a binary image and loaded back as a SpecLibrary keeps every
 * command and node, and that malformed images are refused. The helpers build documents: a large
 * generated one, a fixed one with odd shapes, and one at the deepest nesting allowed. Each is read
 * with parse_tree, encoded with encode_image, loaded through from_owned_image or from_image, and
 * compared with the tree by expect_same. Other tests check the embedded library against the
 * gzipped JSON document named by the build, check that encoding does not depend on hash-bucket
 * layout, and check that concurrent lookups get one shared node.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/gzip.h"
#include "completion/embedded.h"
#include "completion/image.h"
#include "completion/library.h"
#include "completion/tree.h"

using namespace tarvintel_core;
using namespace tarvintel_core::specs;
using namespace std::string_literals;

namespace {

// Round trip used by most tests: encode the tree, load the resulting bytes as a library, and hand
// back the load's Result so a failure can be checked.
Result<SpecLibrary> through_image(const SpecTree& tree) { return SpecLibrary::from_owned_image(encode_image(tree)); }

// The library holds exactly the tree's commands, with equal nodes.
void expect_same(const SpecLibrary& library, const SpecTree& tree) {
    // Sizes are checked first because the loop below only walks the library's side, so a command
    // missing from the library would otherwise go unnoticed.
    ASSERT_EQ(library.size(), tree.size());
    for (const auto& command : library.commands()) {
        SCOPED_TRACE(std::string(command.name));
        const auto in_tree = tree.find(std::string(command.name));
        ASSERT_NE(in_tree, tree.end());
        EXPECT_EQ(command.description, in_tree->second.description);
        // Compares the whole node with SpecNode's equality, not just the fields checked above.
        EXPECT_EQ(library.at(command.name), in_tree->second);
    }
}

// Many members, with escapes, both forms of names, texts long and short,
// and later members that replace or drop earlier ones.
std::string big_document() {
    // The leading key starts with a dash, which the readers leave out; the last check of the first
    // test relies on it being absent.
    std::string doc = "{\"-skipped\": {}, ";
    for (int i = 0; i < 4000; ++i) {
        const std::string n = std::to_string(i);
        doc += "\"cmd" + n + "\": {\"name\": \"cmd" + n + "\", \"description\": \"say \\\"" + n +
               "\\\" \\u00e9\", \"subcommands\": [{\"name\": [\"sub\", \"s\"], \"options\": [{\"name\": [\"-a\", " +
               "\"--all\"], \"description\": \"" + std::string(static_cast<size_t>(i % 50), 'x') + "\"}]}]},\n";
    }
    // The closing members repeat cmd9 with a new object and cmd7 with a number; the checks at the
    // end of the first test expect a replacement and a removal.
    return doc + "\"cmd9\": {\"name\": \"again\"}, \"cmd7\": 5}";
}

// Covers escaped non-ASCII text including a surrogate pair, a repeated option name, an
// empty-string name, empty subcommand objects, a subcommand repeating its command's name, and
// top-level keys that differ only in case.
constexpr const char* kShapes = R"json({
  "tool": {"name": "tool", "description": "A tool \u4e2d\u6587 \ud83d\ude00",
           "subcommands": [{"name": "shell", "options": [{"name": "-t"}, {"name": ["-t", "--tty"], "description": ""},
                                                       {"name": ""}]},
                           {}, {"name": "tool", "subcommands": [{"name": "deep", "subcommands": [{}]}]}],
           "options": [{"name": "-v", "description": "verbose"}]},
  "Tool": {},
  "t": {"description": "a description long enough to live outside the string itself"}
})json";

// The deepest nesting of nodes the document reader lets through.
std::string deepest_document() {
    std::string doc = "{\"a\": ";
    // The outer node plus kImageMaxNodeDepth-1 wrappers gives exactly kImageMaxNodeDepth levels;
    // with a limit of 3 this builds {"a": {"subcommands": [{"subcommands": [{"name":
    // "bottom"}]}]}}.
    for (size_t i = 1; i < kImageMaxNodeDepth; ++i) doc += "{\"subcommands\": [";
    doc += "{\"name\": \"bottom\"}";
    // Closes each wrapper's array and object, innermost first.
    for (size_t i = 1; i < kImageMaxNodeDepth; ++i) doc += "]}";
    return doc + "}";
}

// Builds the same shape as deepest_document directly as a tree, with depth nodes in all; each step
// makes the previous node the only subcommand of a new unnamed node, and a depth of 0 or 1 leaves
// just the bottom node.
SpecTree nested(size_t depth) {
    SpecNode node{"bottom", "", {}, {}};
    for (size_t i = 1; i < depth; ++i) node = SpecNode{"", "", {std::move(node)}, {}};
    SpecTree tree;
    tree.emplace("a", std::move(node));
    return tree;
}

std::string json_document() {
    // Binary mode keeps the compressed bytes unaltered; the result of gunzip is unwrapped with
    // value() without a check.
    std::ifstream in(TARVINTEL_COMPLETION_JSON_GZ, std::ios::binary);
    return gunzip(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())).value();
}

}  // namespace

TEST(SpecsImage, HoldsTheSameLibraryAsTheDocument) {
    // The last document, an empty object with spaces around it, checks that an empty library
    // round-trips.
    for (const std::string& doc : {big_document(), std::string(kShapes), deepest_document(), std::string(" { } ")}) {
        SCOPED_TRACE(doc.substr(0, 60));
        const SpecTree tree = parse_tree(doc).value();
        auto loaded = through_image(tree);
        ASSERT_TRUE(loaded.ok()) << loaded.error().fmt();
        expect_same(*loaded, tree);
    }
    // parse_library reads the document directly, with no image, so these checks pin the
    // duplicate-member rules on the reader itself.
    const SpecLibrary big = parse_library(big_document()).value();
    EXPECT_EQ(big.count("cmd7"), 0u);         // a later member that is no object drops it
    EXPECT_EQ(big.at("cmd9").name, "again");  // a later object replaces the earlier
    EXPECT_EQ(big.at("cmd12").description, "say \"12\" \u00e9");
    // Lookup is by exact name: the prefix "cmd" matches nothing.
    EXPECT_EQ(big.find("cmd"), nullptr);
    // at() throws for an absent name, here one left out because of its leading dash.
    EXPECT_THROW(big.at("-skipped"), std::out_of_range);
}

TEST(SpecsImage, EmbeddedImageHoldsTheGeneratedDocument) {
    const SpecTree tree = parse_tree(json_document()).value();
    auto embedded = load_embedded_library();
    ASSERT_TRUE(embedded.ok()) << embedded.error().fmt();
    expect_same(*embedded, tree);
    // Keeps an empty or near-empty embedded image from passing the comparison trivially.
    EXPECT_GT(embedded->size(), 500u);
}

TEST(SpecsImage, IsTheSameOnEveryBuild) {
    const SpecTree tree = parse_tree(kShapes).value();
    SpecTree rehashed;
    // A different bucket count likely changes the iteration order of the tree; equal images show
    // that the encoder orders commands itself, as the loader's refusal of out-of-order commands
    // below requires.
    rehashed.rehash(997);
    rehashed.insert(tree.begin(), tree.end());
    EXPECT_EQ(encode_image(tree), encode_image(rehashed));
}

TEST(SpecsImage, ThreadsAskingAtOnceShareOneNode) {
    const SpecLibrary library = parse_library(big_document()).value();
    std::vector<const SpecNode*> seen(8);
    {
        std::vector<std::jthread> threads;
        // Each thread writes only its own slot, so the threads never share a write target.
        for (auto& node : seen) threads.emplace_back([&library, out = &node] { *out = library.find("cmd1234"); });
    }
    // Every thread must get the same address, not a node of its own; the jthreads were joined when
    // the block above ended, so every slot is written before this loop reads it.
    for (const SpecNode* node : seen) EXPECT_EQ(node, seen.front());
    EXPECT_EQ(seen.front()->description, "say \"1234\" \u00e9");
}

TEST(SpecsImage, DamagedImagesAreRefused) {
    // Starts from a valid image and damages it in several ways.
    const std::string image = encode_image(parse_tree(big_document()).value());
    const std::string magic(kImageMagic);
    // The s suffix keeps the embedded zero bytes, which a plain C string literal would cut off.
    const std::string command_a =
        "\x01"
        "a"
        "\x00\x00\x00\x00"s;  // "a": empty node
    const std::string command_b =
        "\x01"
        "b"
        "\x00\x00\x00\x00"s;
    const struct {
        const char* name;
        std::string image;
    } cases[] = {
        {"empty", ""},
        {"wrong magic", "TVSPEC0\n" + image.substr(magic.size())},
        {"cut inside a text", image.substr(0, image.size() - 3)},
        {"bytes after the library", image + "x"},
        {"count beyond the image", magic + "\xff\xff\x03"},
        {"count longer than 64 bits", magic + std::string(11, '\x80') + "\x01"},
        // One command "a": empty name and description, no subcommands, one
        // option of no names and the description "x".
        {"option without a name", magic + "\x01\x01"
                                          "a"
                                          "\x00\x00\x00\x01"
                                          "\x00\x01"
                                          "x"s},
        {"command named twice", magic + "\x02" + command_a + command_a},
        {"commands out of order", magic + "\x02" + command_b + command_a},
        {"nodes nested too deep", encode_image(nested(kImageMaxNodeDepth + 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto library = SpecLibrary::from_image(c.image);
        EXPECT_FALSE(library.ok());
        // error() is called only on a failed Result.
        if (!library.ok()) {
            EXPECT_EQ(library.error().kind(), CoreError::Kind::Io);
        }
    }
    // Exactly the limit loads, so the boundary lies between kImageMaxNodeDepth and one more.
    EXPECT_TRUE(through_image(nested(kImageMaxNodeDepth)).ok());
    EXPECT_EQ(SpecLibrary::from_image(magic + "\x02" + command_a + command_b).value().size(), 2u);
}
