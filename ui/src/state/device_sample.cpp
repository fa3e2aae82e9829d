/*
 * Blocking read of one device sample that reshapes the core's readings so that every part is a
 * Result that is always present: a part the core left empty becomes an empty success.
 */
#include "state/device_sample.h"

#include <utility>

namespace tarvintel_ui {
namespace {

using tarvintel_core::Result;

// For a core part that holds a plain value: missing gives an empty success, an error passes
// through, and a value is wrapped in an optional.
template <class T>
Result<std::optional<T>> asked_part(std::optional<Result<T>>&& part) {
    if (!part) return std::optional<T>();
    if (!part->ok()) return part->error();
    return std::optional<T>(std::move(*part).value());
}

// For a core part that already holds an optional, the result is passed on unchanged.
template <class T>
Result<std::optional<T>> asked_part(std::optional<Result<std::optional<T>>>&& part) {
    if (!part) return std::optional<T>();
    return std::move(*part);
}

}  // namespace

DeviceSample read_device_sample(const std::string& adb_path, const std::string& serial,
                                const tarvintel_core::SampleRequest& request) {
    tarvintel_core::SampleReadings read = tarvintel_core::adb_sample(adb_path, serial, request);
    return {asked_part(std::move(read.cpu)), asked_part(std::move(read.memory)),
            asked_part(std::move(read.temperature)), asked_part(std::move(read.battery)), read.temperature_file};
}

}  // namespace tarvintel_ui
