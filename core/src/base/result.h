/*
 * Holds either a value (variant index 0) or an error (index 1). The implicit constructors let a
 * function return a T or an E directly, and callers test ok() or the bool conversion before
 * calling value() or error(). The void form keeps only an optional error, where empty means
 * success.
 */
#pragma once

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

#include "base/core_error.h"

namespace tarvintel_core {

// The value of an operation, or the error (a CoreError unless a module has
// its own) that prevented it.
template <class T, class E = CoreError>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        // Reading the wrong side trips the assert; with asserts off, std::get throws
        // std::bad_variant_access.
        assert(ok());
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(ok());
        // On an rvalue Result the value is moved out, as in std::move(r).value().
        return std::get<0>(std::move(state_));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const E& error() const {
        assert(!ok());
        return std::get<1>(state_);
    }

private:
    std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const E& error() const {
        assert(error_);
        return *error_;
    }

private:
    std::optional<E> error_;
};

}  // namespace tarvintel_core
