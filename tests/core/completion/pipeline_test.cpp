/*
 * Tests build_while_inflating, which decompresses a gzip stream and parses the JSON spec document
 * as it arrives, against parse_library run on the whole text. A local helper compresses test
 * documents with zlib. A successful build must give an equal library with the same
 * duplicate-member rules. Every damaged stream or invalid document must give no value at all
 * rather than a partial library.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "completion/library.h"
#include "completion/pipeline.h"

using namespace tarvintel_core;
using namespace tarvintel_core::specs;

namespace {

std::string gzip(const std::string& text) {
    z_stream stream{};
    // A windowBits of 16 + MAX_WBITS makes zlib write a gzip header and trailer instead of a raw
    // zlib stream.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound plus a margin gives room for the whole output, so the single Z_FINISH call
    // below can reach Z_STREAM_END.
    std::string out(deflateBound(&stream, text.size()) + 64, '\0');
    // zlib's input pointer is non-const, but deflate only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // total_out is the compressed length; the rest of the buffer is cut off.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Large enough to arrive in many pieces, with members cut at every kind
// of place: escapes, nested arrays, names of both forms.
std::string big_document() {
    // The leading dash-led key is left out by the readers.
    std::string doc = "{\"-skipped\": {}, ";
    for (int i = 0; i < 4000; ++i) {
        const std::string n = std::to_string(i);
        doc += "\"cmd" + n + "\": {\"name\": \"cmd" + n + "\", \"description\": \"say \\\"" + n +
               "\\\" \\u00e9\", \"subcommands\": [{\"name\": [\"sub\", \"s\"], \"options\": [{\"name\": [\"-a\", " +
               "\"--all\"], \"description\": \"" + std::string(static_cast<size_t>(i % 50), 'x') + "\"}]}]},\n";
    }
    // The closing members replace cmd9 and drop cmd7, which the first test checks.
    return doc + "\"cmd9\": {\"name\": \"again\"}, \"cmd7\": 5}";
}

}  // namespace

TEST(SpecsPipeline, AgreesWithTheWholeTextReader) {
    const std::string doc = big_document();
    // The document is large enough that inflation hands it over in many pieces, splitting members
    // mid-token.
    auto built = build_while_inflating(gzip(doc));
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(*built, parse_library(doc).value());
    EXPECT_EQ(built->count("cmd7"), 0u);  // a later member that is no object drops it
    EXPECT_EQ(built->at("cmd9").name, "again");  // a later object replaces the earlier
    EXPECT_EQ(built->at("cmd12").description, "say \"12\" \u00e9");
}

TEST(SpecsPipeline, GivesNoneForWhatThePlainReaderMustDescribe) {
    const std::string doc = big_document();
    const std::string packed = gzip(doc);
    const struct {
        const char* name;
        std::string compressed;
    } cases[] = {
        {"truncated gzip", packed.substr(0, packed.size() / 2)},
        {"damaged trailer size", packed.substr(0, packed.size() - 1) + "\x7f"},
        {"trailing comma", gzip("{\"a\": {},}")},
        {"content after the object", gzip("{\"a\": {}} {}")},
        {"top level not an object", gzip("[{\"a\": {}}]")},
        {"bad JSON inside a member", gzip(doc.substr(0, doc.size() / 2) + "\x01" + doc.substr(doc.size() / 2))},
        {"unterminated", gzip(doc.substr(0, doc.size() - 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(build_while_inflating(c.compressed).has_value());
    }
    // An empty object gives an empty library, not none, so emptiness is not the failure signal.
    auto empty = build_while_inflating(gzip(" { } "));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}
