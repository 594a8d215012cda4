#pragma once
// A multicast list of callbacks: the one mechanism behind every event list of the game.
//
//   engine::CallbackList<std::string, float> changed;
//   changed.subscribe(this, &StatusView::HandleChange);   // owner + member function
//   changed.raise("loading", 0.5f);                      // calls subscribers in order
//   changed.unsubscribe(this, &StatusView::HandleChange);
//
// Semantics:
// - The list is immutable; subscribe and unsubscribe build a new one and swap it in with an atomic
//   compare-and-swap, retried until it succeeds, so concurrent subscribers never lose each other.
// - raise() calls a snapshot of the list synchronously, in subscription order; a subscriber added
//   or removed during a raise takes effect from the next raise. Raising never empties the list.
//   A failure thrown by a subscriber is not caught here.
// - A subscriber has an identity, its owner plus its handler, because a function object cannot be
//   compared. The same identity may be subscribed several times; unsubscribe removes one (the most
//   recently added) matching entry and ignores identities that are not there.

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

namespace engine {

// Who subscribed and with which handler; compared byte for byte.
class SubscriberId {
public:
    SubscriberId() = default;

    template <class Handler>
    static SubscriberId of(const void* owner, Handler handler) {
        static_assert(sizeof(Handler) <= kHandlerBytes, "handler pointer too large");
        SubscriberId id;
        id.owner_ = owner;
        id.type_ = &typeid(Handler);
        std::memcpy(id.handler_.data(), &handler, sizeof(Handler));
        return id;
    }
    // An identity from an owner and any unique address (for lambdas: the address of a static
    // or a member that tells the subscription apart).
    static SubscriberId keyed(const void* owner, const void* key) { return of(owner, key); }

    bool operator==(const SubscriberId& o) const {
        return owner_ == o.owner_ && (type_ == o.type_ || (type_ && o.type_ && *type_ == *o.type_)) &&
               handler_ == o.handler_;
    }
    const void* owner() const { return owner_; }

private:
    static constexpr std::size_t kHandlerBytes = 16;
    const void* owner_ = nullptr;
    const std::type_info* type_ = nullptr;
    std::array<unsigned char, kHandlerBytes> handler_{};
};

namespace detail {
inline std::atomic<long long> subscriberCount{0};
}
// Subscribers in all callback lists of the process together: a diagnostic for runs that watch
// for growth (a subscription that is never undone).
inline long long liveSubscriberCount() { return detail::subscriberCount.load(std::memory_order_relaxed); }

template <class... Args>
struct Subscriber {
    SubscriberId id;
    std::function<void(Args...)> call;
};

template <class... Args>
class CallbackList {
public:
    using Entry = Subscriber<Args...>;
    using List = std::vector<Entry>;

    CallbackList() : list_(std::make_shared<const List>()) {}
    ~CallbackList() { detail::subscriberCount.fetch_sub(static_cast<long long>(count()), std::memory_order_relaxed); }
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    template <class C>
    void subscribe(C* owner, void (C::*method)(Args...)) {
        subscribe(Entry{SubscriberId::of(owner, method), [owner, method](Args... a) { (owner->*method)(a...); }});
    }
    void subscribe(void (*function)(Args...)) {
        subscribe(Entry{SubscriberId::of(nullptr, function), function});
    }
    void subscribe(Entry entry) {
        update([&](const List& old) {
            auto next = std::make_shared<List>(old);
            next->push_back(entry);
            return next;
        });
    }

    template <class C>
    void unsubscribe(C* owner, void (C::*method)(Args...)) {
        unsubscribe(SubscriberId::of(owner, method));
    }
    void unsubscribe(void (*function)(Args...)) { unsubscribe(SubscriberId::of(nullptr, function)); }
    void unsubscribe(const SubscriberId& id) {
        update([&](const List& old) -> std::shared_ptr<const List> {
            for (auto it = old.rbegin(); it != old.rend(); ++it) {
                if (it->id == id) {
                    auto next = std::make_shared<List>(old);
                    next->erase(next->begin() + (old.rend() - it - 1));
                    return next;
                }
            }
            return nullptr;  // nothing to remove
        });
    }

    // Calls every subscriber of the current list, in order.
    void raise(Args... args) const {
        std::shared_ptr<const List> snapshot = list_.load(std::memory_order_acquire);
        for (const Entry& e : *snapshot) e.call(args...);
    }

    bool hasSubscribers() const { return !list_.load(std::memory_order_acquire)->empty(); }
    std::size_t count() const { return list_.load(std::memory_order_acquire)->size(); }
    bool contains(const SubscriberId& id) const {
        for (const Entry& e : *list_.load(std::memory_order_acquire))
            if (e.id == id) return true;
        return false;
    }

private:
    // Replaces the list with make(current) until no other writer got in between; make may return
    // nullptr to leave the list as it is.
    template <class Make>
    void update(Make make) {
        std::shared_ptr<const List> current = list_.load(std::memory_order_acquire);
        for (;;) {
            std::shared_ptr<const List> next = make(*current);
            if (!next) return;
            const auto change = static_cast<long long>(next->size()) - static_cast<long long>(current->size());
            if (list_.compare_exchange_weak(current, next, std::memory_order_acq_rel, std::memory_order_acquire)) {
                detail::subscriberCount.fetch_add(change, std::memory_order_relaxed);
                return;
            }
        }
    }

    std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace engine
