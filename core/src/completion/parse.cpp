// Reads the library document from the events of the JSON event reader.
#include "base/exception_text.h"
#include "completion/builder.h"
#include "completion/image.h"
#include "completion/json_events.h"
#include "completion/tree.h"

namespace tarvintel_core::specs {

Result<SpecTree> parse_tree(std::string_view json_text) {
    try {
        SpecTree tree;
        LibraryBuilder builder(tree);
        if (auto error = json_events::read(json_text, builder)) return CoreError::parse(error->describe());
        if (builder.not_an_object()) return CoreError::parse("顶层不是 JSON 对象");
        return tree;
    } catch (...) {  // a document too large for memory, say
        return CoreError::parse(current_exception_text());
    }
}

Result<SpecLibrary> parse_library(std::string_view json_text) {
    auto tree = parse_tree(json_text);
    if (!tree) return tree.error();
    try {
        return SpecLibrary::from_owned_image(encode_image(*tree));
    } catch (...) {
        return CoreError::parse(current_exception_text());
    }
}

}  // namespace tarvintel_core::specs
