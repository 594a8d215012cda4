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
// - A subscriber whose owner is a component goes with that component: once the component has been
//   removed, raise() skips it, count() and contains() no longer see it, and the next subscribe or
//   unsubscribe drops it. So a class-wide list never calls a removed component, whoever forgot to
//   unsubscribe it.

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;
// A token of the component's life: it expires when the component is removed (Object.cpp).
std::weak_ptr<const void> lifetimeOf(const Component& component);

// Who subscribed and with which handler; compared byte for byte. An owner that is a component
// also lends the identity its lifetime, so that lists can tell when the owner is gone.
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
    // With a component as owner, the owner must be alive: its lifetime is read. (Equality ignores
    // it, so an identity to compare with may be made from the untyped owner.)
    template <class Owner, class Handler>
    static SubscriberId of(const Owner* owner, Handler handler) {
        SubscriberId id = of(static_cast<const void*>(owner), handler);
        if constexpr (std::is_base_of_v<Component, Owner>) {
            if (owner) {
                id.lifetime_ = lifetimeOf(*owner);
                id.ownedByComponent_ = true;
            }
        }
        return id;
    }
    // An identity from an owner and any unique address (for lambdas: the address of a static
    // or a member that tells the subscription apart).
    static SubscriberId keyed(const void* owner, const void* key) { return of(owner, key); }
    template <class Owner>
    static SubscriberId keyed(const Owner* owner, const void* key) {
        return of(owner, key);
    }

    bool operator==(const SubscriberId& o) const {
        return owner_ == o.owner_ && (type_ == o.type_ || (type_ && o.type_ && *type_ == *o.type_)) &&
               handler_ == o.handler_;
    }
    const void* owner() const { return owner_; }
    // The owner was a component and has been removed.
    bool ownerGone() const { return ownedByComponent_ && lifetime_.expired(); }

private:
    static constexpr std::size_t kHandlerBytes = 16;
    const void* owner_ = nullptr;
    const std::type_info* type_ = nullptr;
    std::array<unsigned char, kHandlerBytes> handler_{};
    std::weak_ptr<const void> lifetime_;
    bool ownedByComponent_ = false;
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
            auto next = withoutGoneOwners(old);
            next->push_back(entry);
            return next;
        });
    }

    // The owner is only compared, never read: a component that is already gone may be named.
    template <class C>
    void unsubscribe(C* owner, void (C::*method)(Args...)) {
        unsubscribe(SubscriberId::of(static_cast<const void*>(owner), method));
    }
    void unsubscribe(void (*function)(Args...)) { unsubscribe(SubscriberId::of(nullptr, function)); }
    void unsubscribe(const SubscriberId& id) {
        update([&](const List& old) -> std::shared_ptr<const List> {
            auto next = withoutGoneOwners(old);
            for (auto it = next->rbegin(); it != next->rend(); ++it) {
                if (it->id == id) {
                    next->erase(std::next(it).base());
                    return next;
                }
            }
            if (next->size() != old.size()) return next;  // only the gone ones went
            return nullptr;                                // nothing to remove
        });
    }

    // Calls every subscriber of the current list, in order; those whose owner is gone are skipped.
    void raise(Args... args) const {
        std::shared_ptr<const List> snapshot = list_.load(std::memory_order_acquire);
        for (const Entry& e : *snapshot)
            if (!e.id.ownerGone()) e.call(args...);
    }

    bool hasSubscribers() const { return count() > 0; }
    // Like raise(), these hold the snapshot they walk: a writer on another thread may swap the list
    // out and drop its last other owner at any moment.
    std::size_t count() const {
        const std::shared_ptr<const List> snapshot = list_.load(std::memory_order_acquire);
        std::size_t n = 0;
        for (const Entry& e : *snapshot)
            if (!e.id.ownerGone()) ++n;
        return n;
    }
    bool contains(const SubscriberId& id) const {
        const std::shared_ptr<const List> snapshot = list_.load(std::memory_order_acquire);
        for (const Entry& e : *snapshot)
            if (e.id == id && !e.id.ownerGone()) return true;
        return false;
    }

private:
    static std::shared_ptr<List> withoutGoneOwners(const List& old) {
        auto next = std::make_shared<List>();
        next->reserve(old.size() + 1);
        for (const Entry& e : old)
            if (!e.id.ownerGone()) next->push_back(e);
        return next;
    }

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
