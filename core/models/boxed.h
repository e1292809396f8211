#pragma once
// A value held out of line, with the copies and comparisons of the value itself: a variant is as large
// as its largest alternative, and the large payload kinds are rare next to logins.

#include <memory>
#include <utility>

namespace tarvek::core {

template <class T>
class Boxed {
public:
    Boxed() : value_(std::make_unique<T>()) {}
    // Implicit, so a payload converts to its alternative as it would unboxed.
    Boxed(T value) : value_(std::make_unique<T>(std::move(value))) {}
    Boxed(const Boxed& other) : value_(std::make_unique<T>(*other)) {}
    // A moved-from box holds nothing: it may only be assigned to or destroyed.
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& other) {
        if (this != &other) value_ = std::make_unique<T>(*other);
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;

    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }

    friend bool operator==(const Boxed& a, const Boxed& b) { return *a == *b; }

private:
    std::unique_ptr<T> value_;
};

// The value itself, boxed or not.
template <class T>
T& unboxed(T& value) {
    return value;
}
template <class T>
T& unboxed(Boxed<T>& value) {
    return *value;
}
template <class T>
const T& unboxed(const Boxed<T>& value) {
    return *value;
}

}  // namespace tarvek::core
