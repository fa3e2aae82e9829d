/*
 * Holds either a value of T or the CoreError that prevented it, in one variant whose index tells
 * which, while Result<void> keeps only a failure flag beside an error. The accessors assert the
 * matching state, so a caller checks ok() or the bool conversion before value(), the arrow or star
 * operators, or error().
 */
#pragma once

#include <cassert>
#include <utility>
#include <variant>

#include "core_error.h"

namespace tarvintel_core {

// The value of an operation, or the CoreError that prevented it.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(CoreError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(state_); }
    const T& value() const& { assert(ok()); return std::get<0>(state_); }
    // The rvalue overload moves the value out of the variant, so `std::move(result).value()` takes
    // it without a copy.
    T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const CoreError& error() const { assert(!ok()); return std::get<1>(state_); }

private:
    std::variant<T, CoreError> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    // Only failed_ decides ok(); error_ is read only after a failure has set it.
    Result(CoreError error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const CoreError& error() const { assert(failed_); return error_; }

private:
    CoreError error_ = CoreError::io("");
    bool failed_ = false;
};

}  // namespace tarvintel_core
