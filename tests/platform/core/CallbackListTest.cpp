#include "platform/core/CallbackList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace engine;
using ::testing::ElementsAre;

namespace {

struct Listener {
    std::vector<std::string>* out;
    std::string name;
    void Handle(std::string text, float value) { out->push_back(name + ":" + text + ":" + std::to_string(static_cast<int>(value))); }
    void Other(std::string, float) { out->push_back(name + ":other"); }
};

std::vector<std::string> g_free;
void freeHandler(std::string text, float) { g_free.push_back("free:" + text); }

TEST(CallbackList, RaisesInSubscriptionOrderWithArguments) {
    std::vector<std::string> out;
    Listener a{&out, "a"}, b{&out, "b"};
    CallbackList<std::string, float> list;
    EXPECT_FALSE(list.hasSubscribers());
    list.subscribe(&b, &Listener::Handle);
    list.subscribe(&a, &Listener::Handle);
    list.raise("x", 2);
    list.raise("y", 3);
    EXPECT_THAT(out, ElementsAre("b:x:2", "a:x:2", "b:y:3", "a:y:3"));  // raising never empties
}

TEST(CallbackList, DuplicatesAreCalledTwiceAndUnsubscribeRemovesOne) {
    std::vector<std::string> out;
    Listener a{&out, "a"};
    CallbackList<std::string, float> list;
    list.subscribe(&a, &Listener::Handle);
    list.subscribe(&a, &Listener::Handle);
    list.raise("x", 1);
    list.unsubscribe(&a, &Listener::Handle);
    list.raise("y", 1);
    EXPECT_THAT(out, ElementsAre("a:x:1", "a:x:1", "a:y:1"));
}

TEST(CallbackList, IdentityIsOwnerPlusHandler) {
    std::vector<std::string> out;
    Listener a{&out, "a"}, b{&out, "b"};
    CallbackList<std::string, float> list;
    list.subscribe(&a, &Listener::Handle);
    list.subscribe(&a, &Listener::Other);
    list.subscribe(&b, &Listener::Handle);
    list.subscribe(&freeHandler);
    list.unsubscribe(&a, &Listener::Handle);  // not a's Other, not b's Handle
    g_free.clear();
    list.raise("x", 0);
    EXPECT_THAT(out, ElementsAre("a:other", "b:x:0"));
    EXPECT_THAT(g_free, ElementsAre("free:x"));
    list.unsubscribe(&freeHandler);
    EXPECT_EQ(list.count(), 2u);
}

TEST(CallbackList, UnsubscribingWhatWasNeverSubscribedChangesNothing) {
    std::vector<std::string> out;
    Listener a{&out, "a"}, b{&out, "b"};
    CallbackList<std::string, float> list;
    list.subscribe(&a, &Listener::Handle);
    list.unsubscribe(&b, &Listener::Handle);
    list.unsubscribe(&freeHandler);
    EXPECT_EQ(list.count(), 1u);
    CallbackList<std::string, float> empty;
    empty.unsubscribe(&a, &Listener::Handle);
    EXPECT_FALSE(empty.hasSubscribers());
}

TEST(CallbackList, SubscribingDuringARaiseTakesEffectNextTime) {
    CallbackList<> list;
    int inner = 0, outer = 0;
    int key = 0;
    list.subscribe({SubscriberId::keyed(&key, &outer), [&] {
                        ++outer;
                        list.subscribe({SubscriberId::keyed(&key, &inner), [&] { ++inner; }});
                    }});
    list.raise();
    EXPECT_EQ(inner, 0);
    list.raise();
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(inner, 1);
}

TEST(CallbackList, ASubscriberRemovingItselfDuringARaiseDoesNotDisturbIt) {
    CallbackList<> list;
    std::vector<int> calls;
    int k1 = 0, k2 = 0;
    list.subscribe({SubscriberId::keyed(&k1, nullptr), [&] {
                        calls.push_back(1);
                        list.unsubscribe(SubscriberId::keyed(&k1, nullptr));
                    }});
    list.subscribe({SubscriberId::keyed(&k2, nullptr), [&] { calls.push_back(2); }});
    list.raise();
    list.raise();
    EXPECT_THAT(calls, ElementsAre(1, 2, 2));
}

TEST(CallbackList, AFailureInASubscriberReachesTheRaiser) {
    CallbackList<> list;
    int k = 0;
    list.subscribe({SubscriberId::keyed(&k, nullptr), [] { throw std::runtime_error("subscriber failed"); }});
    EXPECT_THROW(list.raise(), std::runtime_error);
    EXPECT_TRUE(list.hasSubscribers());
}

TEST(CallbackList, ConcurrentSubscribersAreNeverLost) {
    CallbackList<> list;
    std::atomic<int> calls{0};
    constexpr int kThreads = 8, kEach = 500;
    std::vector<int> owners(kThreads * kEach);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                int* owner = &owners[static_cast<std::size_t>(t * kEach + i)];
                list.subscribe({SubscriberId::keyed(owner, nullptr), [&] { ++calls; }});
                if (i % 2) list.unsubscribe(SubscriberId::keyed(owner, nullptr));
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(list.count(), static_cast<std::size_t>(kThreads * kEach / 2));
    list.raise();
    EXPECT_EQ(calls.load(), kThreads * kEach / 2);
}

}  // namespace
