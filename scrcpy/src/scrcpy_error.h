/*
 * Declares ScrcpyError and ScrcpyResult. ScrcpyError is a kind plus detail text, created only
 * through its three factories. ScrcpyResult holds either a value or that error in a std::variant.
 * ok and the bool conversion report which side is held, and value, operator-> and error assert
 * that the matching side is present.
 */
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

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

    // Two errors are equal only when both the kind and the detail text match.
    bool operator==(const ScrcpyError&) const = default;

private:
    // The constructor is private, so the named factories are the only way to build an error.
    ScrcpyError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

    Kind kind_;
    std::string detail_;
};

// A value of the launcher, or the ScrcpyError that prevented it.
template <class T>
class [[nodiscard]] ScrcpyResult {
public:
    // Both constructors are implicit, so a function returning ScrcpyResult can write either
    // "return value;" or "return error;".
    ScrcpyResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    ScrcpyResult(ScrcpyError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(state_); }
    const T& value() const& { assert(ok()); return std::get<0>(state_); }
    // The rvalue overload moves the value out of the variant instead of copying it.
    T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const ScrcpyError& error() const { assert(!ok()); return std::get<1>(state_); }

private:
    // Index 0 holds the value and index 1 the error; ok() relies on this order.
    std::variant<T, ScrcpyError> state_;
};

}  // namespace scrcpy::process
