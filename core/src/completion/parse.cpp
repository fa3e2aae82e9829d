// Reads the library document from the events of the JSON event reader.
#include "completion/json_events.h"
#include "completion/library.h"
#include "completion/builder.h"

namespace tarvintel_core::specs {

Result<SpecLibrary> parse_library(std::string_view json_text) {
    SpecLibrary library;
    LibraryBuilder builder(library);
    if (auto error = json_events::read(json_text, builder)) return CoreError::parse(error->describe());
    if (builder.not_an_object()) return CoreError::parse("顶层不是 JSON 对象");
    return library;
}

}  // namespace tarvintel_core::specs
