#pragma once
// Guarded<T>: a value behind its own std::mutex, with the two rules the shared state needs that
// std::mutex lacks:
// - poisoning: a holder that leaves by an exception marks the lock poisoned for good; lock() on a
//   poisoned lock ends the program, lock_unless_poisoned() lets a server connection give up instead;
// - lock order: every lock has a rank, and a thread may only take a lock ranked above all it holds,
//   so the order of the shared state is checked at every acquisition, not only in review.
// Readers may share the lock (read()); a reader only sees the value, so it never poisons it. Each writer
// moves the lock's generation on, which lets a reader tell whether something it derived from the value
// earlier still holds.

#include <cstdint>
#include <exception>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <string>
#include <utility>

#include "apps/desktop/backend/fatal.h"

namespace tarvek::backend {

namespace detail {
// Ranks held by this thread, one bit each.
inline thread_local std::uint32_t held_lock_ranks = 0;
}  // namespace detail

template <class T>
class Guarded {
public:
    class Guard {
    public:
        Guard(Guard&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)), lock_(std::move(other.lock_)),
              exceptions_at_entry_(other.exceptions_at_entry_) {}
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (owner_ == nullptr) return;
            // Still under the mutex: lock_ is destroyed after this body.
            if (std::uncaught_exceptions() > exceptions_at_entry_) owner_->poisoned_ = true;
            detail::held_lock_ranks &= ~(std::uint32_t{1} << owner_->rank_);
        }

        T& operator*() const { return owner_->value_; }
        T* operator->() const { return &owner_->value_; }

    private:
        friend class Guarded;
        Guard(Guarded& owner, std::unique_lock<std::shared_mutex> lock)
            : owner_(&owner), lock_(std::move(lock)), exceptions_at_entry_(std::uncaught_exceptions()) {
            detail::held_lock_ranks |= std::uint32_t{1} << owner_->rank_;
        }

        Guarded* owner_;
        std::unique_lock<std::shared_mutex> lock_;
        int exceptions_at_entry_;
    };

    class ReadGuard {
    public:
        ReadGuard(ReadGuard&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)), lock_(std::move(other.lock_)) {}
        ReadGuard& operator=(ReadGuard&&) = delete;
        ~ReadGuard() {
            if (owner_ != nullptr) detail::held_lock_ranks &= ~(std::uint32_t{1} << owner_->rank_);
        }

        const T& operator*() const { return owner_->value_; }
        const T* operator->() const { return &owner_->value_; }
        // The number of times a writer had taken the lock when this reader got it.
        std::uint64_t generation() const { return owner_->generation_; }

    private:
        friend class Guarded;
        ReadGuard(const Guarded& owner, std::shared_lock<std::shared_mutex> lock) : owner_(&owner), lock_(std::move(lock)) {
            detail::held_lock_ranks |= std::uint32_t{1} << owner_->rank_;
        }

        const Guarded* owner_;
        std::shared_lock<std::shared_mutex> lock_;
    };

    // rank: 0..31, unique per lock that may be held together with another.
    Guarded(std::string name, unsigned rank, T value = T{})
        : name_(std::move(name)), rank_(rank), value_(std::move(value)) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    // Takes the lock; ends the program when the lock is poisoned or the order is broken.
    Guard lock() {
        auto guard = lock_unless_poisoned();
        if (!guard) fatal_error("Erro fatal: a trava " + name_ + " ficou inutilizada por uma falha anterior");
        return std::move(*guard);
    }

    // Takes the lock; nothing when it is poisoned. Ends the program when the order is broken.
    std::optional<Guard> lock_unless_poisoned() {
        check_order();
        std::unique_lock<std::shared_mutex> lock(mutex_);
        if (poisoned_) return std::nullopt;
        ++generation_;
        return Guard(*this, std::move(lock));
    }

    // Shares the lock with other readers; ends the program when the lock is poisoned or the order is broken.
    ReadGuard read() {
        auto guard = read_unless_poisoned();
        if (!guard) fatal_error("Erro fatal: a trava " + name_ + " ficou inutilizada por uma falha anterior");
        return std::move(*guard);
    }

    // Shares the lock with other readers; nothing when it is poisoned. Ends the program when the order is broken.
    std::optional<ReadGuard> read_unless_poisoned() {
        check_order();
        std::shared_lock<std::shared_mutex> lock(mutex_);
        if (poisoned_) return std::nullopt;
        return ReadGuard(*this, std::move(lock));
    }

    bool poisoned() {
        std::shared_lock lock(mutex_);
        return poisoned_;
    }

    const std::string& name() const { return name_; }

private:
    void check_order() const {
        if ((detail::held_lock_ranks >> rank_) != 0)
            fatal_error("Erro fatal: ordem das travas violada ao tomar " + name_);
    }

    std::string name_;
    unsigned rank_;
    mutable std::shared_mutex mutex_;
    bool poisoned_ = false;         // guarded by mutex_
    std::uint64_t generation_ = 0;  // guarded by mutex_
    T value_;                // guarded by mutex_
};

}  // namespace tarvek::backend
