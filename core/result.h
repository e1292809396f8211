/*
 * Holds either a value or an error, so failures travel as return values. A function returns a
 * plain T for success or make_unexpected(...) for failure, and both convert implicitly to Result.
 * Callers test it before reading either side, as the accessors assert the matching state.
 */
#pragma once
// Result<T, E>: a value or an error, with std::expected's member names, so it can become an alias of
// std::expected once the build moves past C++20.

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace tarvek::core {

// Wrapping the error in its own type keeps success and failure apart even when T and E are the
// same type.
template <class E>
class Unexpected {
public:
    explicit Unexpected(E error) : error_(std::move(error)) {}
    E& error() & { return error_; }
    E&& error() && { return std::move(error_); }
    const E& error() const& { return error_; }

private:
    E error_;
};

// Decay stores a copy of an lvalue and moves an rvalue; a string literal becomes a const char*,
// which Result can then convert to its E.
template <class E>
Unexpected<std::decay_t<E>> make_unexpected(E&& error) {
    return Unexpected<std::decay_t<E>>(std::forward<E>(error));
}

template <class T, class E>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <class G>
    Result(Unexpected<G> error) : state_(std::in_place_index<1>, std::move(error).error()) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { assert(has_value()); return std::get<0>(state_); }
    const T& value() const& { assert(has_value()); return std::get<0>(state_); }
    // Moves the value out, yet has_value() stays true afterwards.
    T&& value() && { assert(has_value()); return std::get<0>(std::move(state_)); }
    E& error() & { assert(!has_value()); return std::get<1>(state_); }
    const E& error() const& { assert(!has_value()); return std::get<1>(state_); }
    E&& error() && { assert(!has_value()); return std::get<1>(std::move(state_)); }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

private:
    std::variant<T, E> state_;
};

// With no value to store, a flag marks failure. E must be default-constructible, since error_
// exists on success too.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    template <class G>
    Result(Unexpected<G> error) : error_(std::move(error).error()), failed_(true) {}

    bool has_value() const { return !failed_; }
    explicit operator bool() const { return has_value(); }
    void value() const { assert(has_value()); }
    E& error() & { assert(failed_); return error_; }
    const E& error() const& { assert(failed_); return error_; }
    E&& error() && { assert(failed_); return std::move(error_); }

private:
    E error_{};
    bool failed_ = false;
};

}  // namespace tarvek::core
