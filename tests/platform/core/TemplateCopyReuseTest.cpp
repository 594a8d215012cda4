// A copy of a template made after another copy of it was removed takes that copy's storage: it must
// come out exactly as a new copy does (names, tags, transforms, field values, references inside
// the copy, the state a component keeps for itself, a new id, the same hooks in the same order),
// and a removed copy whose shape play changed is never taken.

#include "platform/core/CallbackList.h"
#include "platform/core/Engine.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Flies a copy of a template, spoils it, removes it, and compares the copy made next with one
// built beside it. The fixture loads a one-object scene from a temporary folder and takes the
// prototype from the Holder's Dart; every test then goes through flownAndRemoved, which hands back
// the removed copy's address. The components write to the two globals below, so the hook list has
// to be cleared just before each stretch that is compared. After each destroy a frame is run
// before the result is looked at.
std::vector<std::string> hooks;  // "<hook> <object>" of every Dart and Fin, in order
// Outlives the engine of every test, so a subscription left behind by a removed copy would show in
// a later count.
CallbackList<> fired;

struct Dart : Component {
    float speed = 1;
    std::string label;
    // Written in the template as the child's name, "Tip"; in each copy it has to point at that
    // copy's own child.
    Object* tip = nullptr;
    Object* spare = nullptr;  // holds the template in the scene
    // What it keeps for itself: not fields, so only a fresh construction sets them back.
    int framesFlown = 0;
    std::vector<int> trail;
    int heard = 0;

    void onCreated() override { hooks.push_back("created " + object().name()); }
    void onEnabled() override { hooks.push_back("enabled " + object().name()); }
    void onStart() override {
        hooks.push_back("start " + object().name());
        // The Holder has spare set and the copies don't, so only copies subscribe. That is why one
        // live copy gives a count of exactly 1.
        if (!spare) fired.subscribe(this, &Dart::hear);
    }
    // After three frames the trail holds 1, 2, 3, so state carried over into a reused copy is easy
    // to see.
    void onFrame() override { trail.push_back(++framesFlown); }
    void onDisabled() override { hooks.push_back("disabled " + object().name()); }
    void onDestroyed() override { hooks.push_back("destroyed " + object().name()); }
    void hear() { ++heard; }

    static void Register(Registry& r) {
        r.add<Dart>("Dart", "A test shot")
            .field("speed", &Dart::speed, "How fast")
            .field("label", &Dart::label, "A name longer than a short string")
            .field("tip", &Dart::tip, "Its tip")
            .field("spare", &Dart::spare, "A template");
    }
};

struct Fin : Component {
    bool bent = false;
    void onCreated() override { hooks.push_back("created " + object().name()); }
    static void Register(Registry& r) { r.add<Fin>("Fin", "A test part").field("bent", &Fin::bent, "Bent"); }
};

// The values differ from the C++ defaults (speed 3 against 1, bent true against false, Tail
// inactive), so a copy reset to the defaults instead of the template's values fails too.
const char* kDart = R"({"name": "Dart", "tag": "Shot", "position": [1, 2, 3],
  "components": [{"type": "Dart", "fields": {"speed": 3, "label": "a label longer than sixteen characters", "tip": "Tip"}}],
  "children": [{"name": "Tip", "position": [0, 0, 1], "scale": [2, 2, 2], "components": [{"type": "Fin"}]},
               {"name": "Tail", "position": [0, 0, -1], "active": false, "components": [{"type": "Fin", "fields": {"bent": true}}]}]})";

class TemplateCopyReuse : public ::testing::Test {
protected:
    void SetUp() override {
        // The types must be registered before the scene loads, because the files name components
        // by type.
        Dart::Register(registry());
        Fin::Register(registry());
        hooks.clear();
        std::filesystem::create_directories(folder / "scenes");
        std::filesystem::create_directories(folder / "templates");
        write("scenes.json", R"({"scenes": ["range"]})");
        write("scenes/range.json",
              R"({"objects": [{"name": "Holder", "components": [{"type": "Dart", "fields": {"spare": {"template": "Dart"}}}]}]})");
        write("templates/Dart.json", kDart);
        engine = std::make_unique<Engine>(EngineOptions{.contentDir = folder.path().string()});
        engine->loadBuildList();
        engine->loadFirstScene();
        prototype = engine->find("Holder")->getComponent<Dart>()->spare;
        ASSERT_NE(prototype, nullptr);
        // Lets the Holder have its start step now; with the list cleared afterwards, the tests see
        // only the hooks of copies.
        engine->runFrame();
        hooks.clear();
    }
    void TearDown() override { engine.reset(); }
    // An ofstream doesn't create folders, so the folder of rel must exist already.
    void write(const std::string& rel, const std::string& text) { std::ofstream(folder / rel, std::ios::trunc) << text; }
    static Dart& dart(Object& o) { return *o.getComponent<Dart>(); }

    // A copy flown for a few frames, changed everywhere play can change it, then removed.
    Object* flownAndRemoved(const std::function<void(Object&)>& change = {}) {
        Object& o = engine->instantiate(*prototype, Vec3{7, 0, 0}, Quat::euler(0, 90, 0));
        for (int k = 0; k < 3; ++k) engine->runFrame();
        // From here on each value is set away from the template's, and expectSameCopy looks at
        // each of them again.
        o.setName("renamed");
        o.setTag("Spent");
        o.transform().localScale = {5, 5, 5};
        o.children()[0]->transform().localPosition = {9, 9, 9};
        o.children()[1]->setActive(true);
        dart(o).speed = 99;
        dart(o).label = "changed in play";
        dart(o).tip = nullptr;
        dart(o).setEnabled(false);
        o.children()[1]->getComponent<Fin>()->bent = false;
        // Runs after the edits above, which reach the children by index and so need the shape
        // still unchanged.
        if (change) change(o);
        engine->destroy(o);
        engine->runFrame();
        // Good only as an address to compare with: the object behind it has been removed.
        return &o;
    }

    // Declared before the engine, so it is destroyed after it.
    engine::test::TempFolder folder{"copy-reuse"};
    std::unique_ptr<Engine> engine;
    Object* prototype = nullptr;
};

// Everything a new copy of the template is, compared between two copies.
void expectSameCopy(Object& a, Object& b) {
    EXPECT_EQ(a.name(), b.name());
    EXPECT_EQ(a.tag(), b.tag());
    EXPECT_EQ(a.activeSelf(), b.activeSelf());
    EXPECT_EQ(a.prototype(), b.prototype());
    EXPECT_EQ(a.parent(), b.parent());
    // The one thing that must differ: storage may be shared over time, an id may not.
    EXPECT_NE(a.id(), b.id());
    EXPECT_EQ(a.transform().position(), b.transform().position());
    EXPECT_EQ(a.transform().localScale, b.transform().localScale);
    // The loop indexes b's children with a's count, so unequal sizes must stop here. The ASSERT
    // leaves this helper only; the calling test goes on.
    ASSERT_EQ(a.children().size(), b.children().size());
    for (std::size_t k = 0; k < a.children().size(); ++k) {
        Object& ca = *a.children()[k];
        Object& cb = *b.children()[k];
        EXPECT_EQ(ca.name(), cb.name());
        EXPECT_EQ(ca.parent(), &a);
        EXPECT_EQ(ca.activeSelf(), cb.activeSelf());
        EXPECT_EQ(ca.transform().localPosition, cb.transform().localPosition);
        EXPECT_EQ(ca.transform().localScale, cb.transform().localScale);
        ASSERT_EQ(ca.components().size(), cb.components().size());
        // Expects a Fin on every child, as Tip and Tail both have in the template.
        EXPECT_EQ(ca.getComponent<Fin>()->bent, cb.getComponent<Fin>()->bent);
    }
    ASSERT_EQ(a.components().size(), b.components().size());
    const Dart& da = *a.getComponent<Dart>();
    const Dart& db = *b.getComponent<Dart>();
    EXPECT_EQ(da.speed, db.speed);
    EXPECT_EQ(da.label, db.label);
    EXPECT_EQ(da.enabled(), db.enabled());
    // The two tips can't be compared with each other, since each points at a different object;
    // each is checked against its own first child.
    EXPECT_EQ(da.tip, a.children()[0]) << "the reference points into its own copy";
    EXPECT_EQ(db.tip, b.children()[0]);
    EXPECT_EQ(da.framesFlown, db.framesFlown);
    EXPECT_EQ(da.trail, db.trail);
    EXPECT_EQ(da.heard, db.heard);
}

TEST_F(TemplateCopyReuse, ACopyInARemovedCopysStorageIsSetUpAsANewCopy) {
    Object* removed = flownAndRemoved();
    hooks.clear();
    Object& reused = engine->instantiate(*prototype, Vec3{-4, 0, 0});
    // Kept as a copy, because the list is cleared and filled again by the second instantiate.
    const std::vector<std::string> reusedHooks = hooks;
    hooks.clear();
    // Same arguments as the first, so the two copies may differ only in where their storage came
    // from.
    Object& fresh = engine->instantiate(*prototype, Vec3{-4, 0, 0});  // nothing left to take
    EXPECT_EQ(&reused, removed) << "the removed copy's storage is taken";
    EXPECT_NE(&fresh, removed);
    EXPECT_EQ(reusedHooks, hooks);
    EXPECT_EQ(reused.name(), "Dart(Clone)");
    EXPECT_EQ(reused.tag(), "Shot");
    EXPECT_GT(reused.id(), dart(*engine->find("Holder")).object().id());
    expectSameCopy(reused, fresh);
    // Both copies have this name; the reused one was made first, so it is the one found.
    EXPECT_EQ(engine->find("Dart(Clone)"), &reused) << "live again, in creation order";

    hooks.clear();
    engine->runFrame();
    // One entry for each copy: Fin records no start, and the Holder started in SetUp.
    EXPECT_EQ(hooks, (std::vector<std::string>{"start Dart(Clone)", "start Dart(Clone)"}));
    expectSameCopy(reused, fresh);
    // A counter left over from the three earlier frames would give 4 here.
    EXPECT_EQ(dart(reused).framesFlown, 1);
}

TEST_F(TemplateCopyReuse, ARemovedCopysSubscriptionsStayGoneWhenItsStorageIsTaken) {
    Object* removed = flownAndRemoved();
    Object& reused = engine->instantiate(*prototype);
    ASSERT_EQ(&reused, removed);
    engine->runFrame();  // its start step subscribes afresh
    fired.raise();
    // If the removed copy's subscription had survived at this address, one raise would be heard
    // twice.
    EXPECT_EQ(dart(reused).heard, 1) << "the old subscription of the same address is not heard again";
    EXPECT_EQ(fired.count(), 1u);
    engine->destroy(reused);
    engine->runFrame();
    // Removing the copy ends its subscription as well, with no unsubscribe call in Dart.
    EXPECT_EQ(fired.count(), 0u);
}

// Play that changes a copy's shape: such a copy goes as before, and the next copy is whole.
struct ShapeChange {
    const char* what;
    std::function<void(Object&)> change;
};

TEST_F(TemplateCopyReuse, ACopyWhoseShapeChangedIsNotTaken) {
    // The first three cases change components or parts within the copy; the last hangs an object
    // made separately under it.
    const ShapeChange cases[] = {
        {"a component added", [](Object& o) { o.addComponent<Fin>(); }},
        {"a component removed", [](Object& o) { o.engine().destroy(*o.children()[0]->getComponent<Fin>()); }},
        {"a part removed", [](Object& o) { o.engine().destroy(*o.children()[1]); }},
        {"a part added", [](Object& o) { o.engine().createObject("Extra").setParent(&o, false); }},
    };
    for (const ShapeChange& c : cases) {
        SCOPED_TRACE(c.what);
        flownAndRemoved(c.change);
        // Extra became a child of the copy, so destroying the copy has to take it along.
        for (Object* o : engine->allObjects()) ASSERT_EQ(o->name().find("Extra"), std::string::npos) << "it went with its copy";
        Object& next = engine->instantiate(*prototype, Vec3{-4, 0, 0});
        Object& fresh = engine->instantiate(*prototype, Vec3{-4, 0, 0});
        // Addresses are not compared here: an allocator may hand out a freed block again, so equal
        // addresses would prove nothing.
        expectSameCopy(next, fresh);
        EXPECT_EQ(next.children()[0]->name(), "Tip");
        // Would find the Fin that the first case added to the root; the next line would miss the
        // one that the second case removed from Tip.
        EXPECT_EQ(next.getComponents<Fin>().size(), 0u);
        EXPECT_EQ(next.children()[0]->getComponents<Fin>().size(), 1u);
        // Both leave with their shape unchanged, so the copy flown in the next round may itself
        // sit in reused storage.
        engine->destroy(next);
        engine->destroy(fresh);
        engine->runFrame();
    }
}

TEST_F(TemplateCopyReuse, CopiesOfALiveCopyAndUnderAParentAreMadeAsBefore) {
    Object* removed = flownAndRemoved();
    Object& holder = *engine->find("Holder");
    // Takes the one removed copy there is, this time with a parent given.
    Object& under = engine->instantiate(*prototype, Vec3{1, 1, 1}, Quat::identity(), &holder);
    EXPECT_EQ(under.parent(), &holder);
    EXPECT_EQ(under.name(), "Dart(Clone)");
    ASSERT_EQ(under.children().size(), 2u);
    // The source is itself a copy, so the name gains a second "(Clone)" while prototype() still
    // leads to the template, not to under.
    Object& ofCopy = engine->instantiate(under);
    EXPECT_EQ(ofCopy.name(), "Dart(Clone)(Clone)");
    EXPECT_EQ(ofCopy.prototype(), prototype);
    // The source's tip points at its own child, and must be turned to the matching child of the
    // new copy.
    EXPECT_EQ(dart(ofCopy).tip, ofCopy.children()[0]);
    EXPECT_EQ(&under, removed) << "a copy made under a parent takes a removed copy's storage too";
}

}  // namespace
