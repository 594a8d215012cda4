/*
 * Checks how a CallbackList orders, identifies, adds and removes its subscribers, first with plain
 * objects and free functions, then with components owned by an Engine. Subscribers leave a trace
 * in a log or a counter, and the tests compare that trace with the calls they expect. The logs
 * g_free and heard() outlive a single test, so a test clears them before the raises it wants to
 * judge. In the component tests the order of steps matters: destroy only requests the removal, and
 * runFrame carries it out, so a raise between the two still reaches the component.
 */
#include "platform/core/CallbackList.h"
#include "platform/core/Engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace engine;
using ::testing::ElementsAre;

namespace {

// Several listeners can share one log through the pointer, which makes the order of calls between
// them visible. The name tells them apart: raising "x" with 2 makes listener a append "a:x:2".
struct Listener {
    std::vector<std::string>* out;
    std::string name;
    void Handle(std::string text, float value) { out->push_back(name + ":" + text + ":" + std::to_string(static_cast<int>(value))); }
    void Other(std::string, float) { out->push_back(name + ":other"); }
};

// A free function has no object that could carry a pointer to a log, so its calls are recorded in
// this global.
std::vector<std::string> g_free;
void freeHandler(std::string text, float) { g_free.push_back("free:" + text); }

TEST(CallbackList, RaisesInSubscriptionOrderWithArguments) {
    std::vector<std::string> out;
    Listener a{&out, "a"}, b{&out, "b"};
    CallbackList<std::string, float> list;
    EXPECT_FALSE(list.hasSubscribers());
    // b goes in before a, so an order that followed names or declarations instead of subscription
    // would show in the result.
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
    // One of the two equal entries goes. The first raise logged two calls and the second logs one,
    // three in all.
    list.unsubscribe(&a, &Listener::Handle);
    list.raise("y", 1);
    EXPECT_THAT(out, ElementsAre("a:x:1", "a:x:1", "a:y:1"));
}

// Each entry that must survive shares one half of its identity with the removed one: a's Other has
// the same owner, b's Handle the same handler. Four entries shrink to three, and to two once the
// free function is removed.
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

// Covers an owner that is not in the list with a handler that is, a free function that was never
// added, and a list with no entries.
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
    // The first raise runs only the outer entry, which adds an inner one. The second runs outer
    // again, adding another inner, and calls just the inner entry that was there when it began:
    // outer is 2 and inner is 1.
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
    // The entry removes itself while it is being called. The second entry must still get its call
    // in that same raise; a walk by index over a list that closes the gap at once would skip it.
    // Hence 1, 2 from the first raise and 2 from the second.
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
    // The exception passes out through raise, and the entry that threw stays subscribed.
    EXPECT_THROW(list.raise(), std::runtime_error);
    EXPECT_TRUE(list.hasSubscribers());
}

TEST(CallbackList, ConcurrentSubscribersAreNeverLost) {
    CallbackList<> list;
    std::atomic<int> calls{0};
    constexpr int kThreads = 8, kEach = 500;
    // One distinct address per subscription, sized before the threads start so that the addresses
    // never move. Each thread uses its own run of 500, so an unsubscribe cannot match another
    // thread's entry.
    std::vector<int> owners(kThreads * kEach);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                int* owner = &owners[static_cast<std::size_t>(t * kEach + i)];
                list.subscribe({SubscriberId::keyed(owner, nullptr), [&] { ++calls; }});
                // Every odd i is taken out again, which leaves 250 of each thread's 500 entries,
                // or 2000 over the eight threads.
                if (i % 2) list.unsubscribe(SubscriberId::keyed(owner, nullptr));
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(list.count(), static_cast<std::size_t>(kThreads * kEach / 2));
    list.raise();
    EXPECT_EQ(calls.load(), kThreads * kEach / 2);
}

// Readers on one thread, a writer on another: every read walks a list that the writer may replace
// at any moment, so each reader must hold the list it walks.
TEST(CallbackList, ReadersOnOtherThreadsSeeWholeListsWhileAWriterReplacesThem) {
    CallbackList<> list;
    int kept = 0, churned = 0;
    list.subscribe({SubscriberId::keyed(&kept, nullptr), [] {}});
    std::atomic<bool> done{false};
    std::atomic<long> miscounted{0}, lost{0};
    // Each reader thread repeats one kind of query until the writer is done. The kept entry is
    // never removed, so hasSubscribers and contains must be true at every moment. Faults are
    // counted in atomics and checked after the joins.
    auto read = [&](int which) {
        while (!done.load(std::memory_order_acquire)) {
            switch (which) {
            case 0:
                if (!list.hasSubscribers()) ++lost;
                break;
            case 1: {
                const std::size_t n = list.count();
                // The writer adds one entry beside the kept one and removes it again, so 1 and 2
                // are the only counts a reader may see.
                if (n < 1 || n > 2) ++miscounted;
                break;
            }
            default:
                if (!list.contains(SubscriberId::keyed(&kept, nullptr))) ++lost;
            }
        }
    };
    std::vector<std::thread> readers;
    for (int which = 0; which < 3; ++which) readers.emplace_back(read, which);
    for (int i = 0; i < 50000; ++i) {
        list.subscribe({SubscriberId::keyed(&churned, nullptr), [] {}});
        list.unsubscribe(SubscriberId::keyed(&churned, nullptr));
    }
    done.store(true, std::memory_order_release);
    for (auto& r : readers) r.join();
    EXPECT_EQ(lost.load(), 0);
    EXPECT_EQ(miscounted.load(), 0);
    EXPECT_EQ(list.count(), 1u);
}

}  // namespace

// ---- Subscribers owned by components ---------------------------------------------------------

std::vector<std::string>& heard() {
    // Built on first use and kept until the program ends, so its address is stable and also serves
    // below as an owner that is not a component.
    static std::vector<std::string> h;
    return h;
}
// The handlers touch no member, so that calling a removed one would show in `heard` rather than
// as a crash.
struct Leaving : Component {
    void Handle(int v) { heard().push_back("leaving:" + std::to_string(v)); }
};
struct Staying : Component {
    void Handle(int v) { heard().push_back("staying:" + std::to_string(v)); }
};

CallbackList<int> classWide;  // outlives every component, as the class-wide lists do

TEST(CallbackListOwners, ARemovedComponentIsNoLongerCalledCountedOrFoundHoweverItSubscribed) {
    heard().clear();
    Engine engine;
    Object& leavingObject = engine.createObject("leaving");
    auto* leaving = leavingObject.addComponent<Leaving>();
    auto* staying = engine.createObject("staying").addComponent<Staying>();
    // A member handler, a run-now-or-later entry with the owner's identity, a lambda keyed to the
    // owner, and someone else's handlers around them.
    classWide.subscribe(leaving, &Leaving::Handle);
    // The added 10 tells this entry from the plain member handler in the log: raising 1 gives
    // "leaving:11" here and "leaving:1" there.
    classWide.subscribe({SubscriberId::of(leaving, &Leaving::Handle), [leaving](int v) { leaving->Handle(v + 10); }});
    classWide.subscribe({SubscriberId::keyed(leaving, "late"), [](int v) { heard().push_back("keyed:" + std::to_string(v)); }});
    classWide.subscribe(staying, &Staying::Handle);
    classWide.subscribe({SubscriberId::keyed(&heard(), "plain"), [](int v) { heard().push_back("plain:" + std::to_string(v)); }});
    EXPECT_EQ(classWide.count(), 5u);

    engine.destroy(leavingObject);
    classWide.raise(1);  // removal takes effect at the end of the frame: still called now
    EXPECT_THAT(heard(), ElementsAre("leaving:1", "leaving:11", "keyed:1", "staying:1", "plain:1"));

    // The removal happens in this frame and takes all three entries of the leaving component with
    // it, so the count drops from 5 to 2.
    engine.runFrame();
    heard().clear();
    classWide.raise(2);
    EXPECT_THAT(heard(), ElementsAre("staying:2", "plain:2"));
    EXPECT_EQ(classWide.count(), 2u);
    // The component is gone by now, so its pointer serves only as an address to look up.
    EXPECT_FALSE(classWide.contains(SubscriberId::of(static_cast<const void*>(leaving), &Leaving::Handle)));

    // Unsubscribing the gone owner is harmless; the others stay.
    classWide.unsubscribe(leaving, &Leaving::Handle);
    classWide.unsubscribe(staying, &Staying::Handle);
    heard().clear();
    classWide.raise(3);
    EXPECT_THAT(heard(), ElementsAre("plain:3"));
    // The list is shared by the whole program, so the test takes out its last entry and leaves it
    // empty.
    classWide.unsubscribe(SubscriberId::keyed(&heard(), "plain"));
    EXPECT_FALSE(classWide.hasSubscribers());
}

TEST(CallbackListOwners, RemovingOnlyTheComponentIsEnoughAndAnOwnerThatStaysKeepsItsPlace) {
    heard().clear();
    Engine engine;
    Object& both = engine.createObject("both");
    auto* leaving = both.addComponent<Leaving>();
    auto* staying = both.addComponent<Staying>();
    CallbackList<int> list;
    list.subscribe(staying, &Staying::Handle);
    list.subscribe(leaving, &Leaving::Handle);
    list.subscribe(staying, &Staying::Handle);
    // Destroys the component and not its object, so the sibling on the same object lives on. Its
    // two entries, one on each side of the removed one, must both remain.
    engine.destroy(*leaving);
    engine.runFrame();
    list.raise(4);
    EXPECT_THAT(heard(), ElementsAre("staying:4", "staying:4"));
    EXPECT_EQ(list.count(), 2u);
}

// Work that workers post runs on the main thread at the start of the next frame, in the order
// posted; a list raised there skips a subscriber removed while the work waited.
TEST(CallbackListOwners, WorkPostedFromWorkersRunsOnTheMainThreadNextFrameWithoutRemovedSubscribers) {
    heard().clear();
    Engine engine;
    CallbackList<int> list;
    Object& leavingObject = engine.createObject("leaving");
    list.subscribe(leavingObject.addComponent<Leaving>(), &Leaving::Handle);
    list.subscribe(engine.createObject("staying").addComponent<Staying>(), &Staying::Handle);
    std::vector<std::thread::id> ranOn;
    std::thread worker([&] {
        // The index is captured by value because the loop is over by the time the work runs. The
        // list and ranOn are captured by reference and must live until the frame that runs it.
        for (int i = 1; i <= 3; ++i)
            runOnMainThread([&, i] {
                ranOn.push_back(std::this_thread::get_id());
                list.raise(i);
            });
    });
    // After the join all three pieces of work are posted, so the empty log shows that posting
    // alone runs nothing.
    worker.join();
    EXPECT_TRUE(heard().empty());
    engine.destroy(leavingObject);
    engine.runFrame();  // the work runs before the removal at this frame's end
    // A second frame shows that the work ran once: the log still holds just the six calls of the
    // first.
    engine.runFrame();
    EXPECT_THAT(heard(), ElementsAre("leaving:1", "staying:1", "leaving:2", "staying:2", "leaving:3", "staying:3"));
    EXPECT_EQ(ranOn, std::vector<std::thread::id>(3, std::this_thread::get_id()));

    heard().clear();
    // Posted after the component was removed, so this raise finds only the staying subscriber.
    std::thread([&] { runOnMainThread([&] { list.raise(4); }); }).join();
    engine.runFrame();
    EXPECT_THAT(heard(), ElementsAre("staying:4"));
    runOnMainThread([&] { list.raise(5); });  // on the main thread: at once
    EXPECT_THAT(heard(), ElementsAre("staying:4", "staying:5"));
}

TEST(CallbackListOwners, AComponentRemovedInTheSameSweepIsSkippedOnceItsRemovalHookHasRun) {
    // The second object's removal hook raises a list that the first one (removed first) is in.
    struct Announcer : Component {
        CallbackList<int>* list = nullptr;
        void onDestroyed() override { list->raise(5); }
    };
    heard().clear();
    Engine engine;
    CallbackList<int> list;
    Object& first = engine.createObject("first");
    list.subscribe(first.addComponent<Leaving>(), &Leaving::Handle);
    Object& second = engine.createObject("second");
    // Set before the frame that removes the object, because the hook dereferences this pointer.
    second.addComponent<Announcer>()->list = &list;
    // The order of these two calls matters: the first object must already have been removed when
    // the second one's hook raises 5, otherwise "leaving:5" would be logged.
    engine.destroy(first);
    engine.destroy(second);
    engine.runFrame();
    EXPECT_TRUE(heard().empty());
}
