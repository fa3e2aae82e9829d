#pragma once

#include <string>
#include <utility>

#include "base/result.h"

namespace scrcpy::process {

// The launcher's error. Its users show only fmt().
class ScrcpyError {
public:
    enum class Kind { NotFound, Spawn, Io };

    static ScrcpyError not_found(std::string detail) { return {Kind::NotFound, std::move(detail)}; }
    static ScrcpyError spawn(std::string detail) { return {Kind::Spawn, std::move(detail)}; }
    // `description` is the system's own text of an I/O error.
    static ScrcpyError io(std::string description) { return {Kind::Io, std::move(description)}; }

    Kind kind() const { return kind_; }
    const std::string& detail() const { return detail_; }
    std::string fmt() const;

    bool operator==(const ScrcpyError&) const = default;

private:
    ScrcpyError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

    Kind kind_;
    std::string detail_;
};

// A value of the launcher, or the ScrcpyError that prevented it.
template <class T>
using ScrcpyResult = tarvintel_core::Result<T, ScrcpyError>;

}  // namespace scrcpy::process
