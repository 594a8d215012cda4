/*
 * Writes small JSON scenes, templates and build lists into a temporary folder and checks what the
 * engine makes of them. The shared fixture registers two component types whose members cover the
 * kinds of field a file can set, then boots a scene called "first" and switches to "second". Good
 * files are judged by the objects they leave behind. Faulty ones are judged by the text of the
 * logged error and by "first" still being active. The build list tests call the reader directly or
 * create engines of their own, because they need no scene switch.
 */
#include "platform/core/Engine.h"
#include "platform/core/SceneFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The order matters: Walk is 0 and Run is 1, and the tests that give a mode by number depend on
// those values.
enum class Mode { Walk, Run };
}  // namespace

// A specialization has to be declared in a namespace that encloses the template's own, and an
// unnamed namespace does not enclose engine. That is why the unnamed namespace is closed above and
// opened again below.
template <>
struct engine::EnumNames<Mode> {
    // Both the spelling and the order show up in error texts: the bad cases expect "Walk, Run" and
    // "Walk (0), Run (1)".
    static constexpr std::pair<const char*, Mode> values[] = {{"Walk", Mode::Walk}, {"Run", Mode::Run}};
};

namespace {

// Carries one member for each kind of value the tests put in a file. The defaults differ from the
// values the tests load, so a field that was silently skipped shows up as a wrong value.
struct Spawner : Component {
    // The test that redirects the "count" field to another member relies on this default of 1 to
    // see that the member was left alone.
    int count = 1;
    float speed = 0;
    std::string title;
    bool loud = false;
    Vec3 offset;
    Mode mode = Mode::Walk;
    // The form of the JSON value decides what an object pointer gets: a string such as "door"
    // names an object of the same file, while {"template": "Bullet"} gives the prototype read from
    // that template file.
    Object* target = nullptr;
    Object* prefab = nullptr;
    std::vector<Object*> waypoints;
    // Holds a target object and an operation name from the file; the operation has to exist on the
    // target when the scene loads, or the load fails.
    OperationBinding onClick;
    // The file names an object, and the pointer receives the Spawner on that object: "door" ends
    // up as the Spawner of the object whose id is "door".
    Spawner* partner = nullptr;
    // Registered with a limit on its value: 100. The bad cases load 2147483647, which fits an int,
    // so the limit is what has to stop it.
    int segments = 0;
    // Here the registered limit of 3 counts the items, not their values: [1, 2, 3, 4] is refused
    // because it has four.
    std::vector<float> widths;
    // Not a field in this registration, so a file cannot set it; it goes up when Click runs.
    int clicks = 0;
    void Click() { ++clicks; }
    // The names are the keys used in the JSON files, and their order is visible too: the unknown
    // field error is expected to list "(known: count, speed" first. Renaming or reordering entries
    // here changes expected texts further down.
    static void Register(Registry& r) {
        r.add<Spawner>("Spawner")
            .field("count", &Spawner::count)
            .field("speed", &Spawner::speed)
            .field("title", &Spawner::title)
            .field("loud", &Spawner::loud)
            .field("offset", &Spawner::offset)
            .field("mode", &Spawner::mode)
            .field("target", &Spawner::target)
            .field("prefab", &Spawner::prefab)
            .field("waypoints", &Spawner::waypoints)
            .field("onClick", &Spawner::onClick)
            .field("partner", &Spawner::partner)
            .field("segments", &Spawner::segments, Limit{100})
            .field("widths", &Spawner::widths, Limit{3})
            .operation("Click", &Spawner::Click);
    }
};

// Copies its source under its own object when it is created, as the template placer of the menus
// does; the loader knows it only through its registration.
struct Placer : Component {
    // The object to copy; left null when the file gives none, and then nothing is placed.
    Object* source = nullptr;
    // A copy of the source brings its own components, so a Placer inside it places again in turn.
    // If the source contains this very object, that would never end, which is what the placement
    // cycle tests are about.
    void onCreated() override {
        if (source) engine().instantiate(*source, std::nullopt, std::nullopt, &object());
    }
    // The member is registered twice for two purposes: field() lets a file set it, and places()
    // tells the loader that this reference leads to a copy, so it can follow such links from
    // object to object and find a cycle before the scene starts.
    static void Register(Registry& r) { r.add<Placer>("Placer").field("source", &Placer::source).places("source", &Placer::source); }
};

// Each test gets its own content folder and log sink. The engine stays null until loadSecond
// creates it, so tests that do not call that function must not use it.
class SceneFiles : public ::testing::Test {
protected:
    // Registering both types for each test also undoes what an earlier one changed: after the test
    // that points "count" at clicks, this call points it back at Spawner::count.
    void SetUp() override {
        Spawner::Register(registry());
        Placer::Register(registry());
        // A parameterised test's name holds a '/': flattened, so that TearDown removes the whole folder.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // For example, a name ending in "/NotJson" becomes one ending in "-NotJson", which is a
        // single folder name.
        std::replace(name.begin(), name.end(), '/', '-');
        // The process id keeps apart test processes that run at the same time, and the test name
        // keeps apart the tests of one process.
        dir = fs::temp_directory_path() / ("scenefiles-" + std::to_string(::getpid()) + "-" + name);
        // Clears what an interrupted run with the same process id may have left, so that a stale
        // template cannot be found by a test that expects it to be missing.
        fs::remove_all(dir);
        // The folders have to exist before the first write, because an ofstream does not create
        // missing directories.
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        // The positions matter: "first" is index 0 and gets booted, "second" is index 1 and is
        // what loadScene(1) asks for. The file second.json is written later, by loadSecond.
        write("scenes.json", R"({"scenes": ["first", "second"]})");
        // The object "keep" is a marker: finding it after a failed load shows that the old scene
        // was not torn down.
        write("scenes/first.json", R"({"objects": [{"name": "keep"}]})");
        // The reference to "Tip" stays within the template, so a copy is right only when its
        // target is the copy's own Tip and not the prototype's.
        write("templates/Bullet.json", R"({
            "name": "Bullet", "tag": "Bullet",
            "components": [{"type": "Spawner", "fields": {"count": 9, "target": "Tip"}}],
            "children": [{"name": "Tip", "position": [0, 0, 1]}]})");
        sink = std::make_shared<MemoryLogSink>();
        log::addSink(sink);
    }
    // The sink is taken out of the log before the fixture goes. The engine member outlives this
    // function, so it is destroyed after its content folder has been deleted.
    void TearDown() override {
        log::removeSink(sink);
        fs::remove_all(dir);
    }
    // The path is relative to the content folder and an existing file is replaced. The stream is a
    // temporary, so the text is flushed and the file closed by the end of the statement, ready for
    // the engine to read.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    // Loads "second" with the given text from a running "first"; returns the error line, if any.
    std::string loadSecond(const std::string& text) {
        // The file has to be in place before the engine reads its build list, which refuses a
        // scene whose file does not exist.
        write("scenes/second.json", text);
        // A fresh engine for each call lets a test loop over many texts. The new engine is built
        // before the assignment destroys the old one, so two exist for a moment.
        engine = std::make_unique<Engine>(EngineOptions{.contentDir = dir.string()});
        engine->loadBuildList();
        engine->loadFirstScene();
        // Drops what was logged while booting "first", so that the entries read below, and the
        // error count in the bad cases, belong to the switch alone.
        sink->clear();
        engine->loadScene(1);
        // loadScene only asks for the switch; the file is read and the scene replaced during this
        // frame, so the outcome can be judged only after it.
        engine->runFrame();
        // Gives the first error in log order, and an empty string when there was none. Callers
        // therefore compare with "" to tell success from failure.
        for (const auto& e : sink->entries())
            if (e.type == LogType::Error) return e.message;
        return "";
    }

    fs::path dir;
    std::shared_ptr<MemoryLogSink> sink;
    std::unique_ptr<Engine> engine;
};

// One scene uses every kind of field at once. "door" is an explicit id, while "A" and "B" are
// found by name because those objects give no id.
TEST_F(SceneFiles, ReadsFieldsReferencesTemplatesAndBindings) {
    std::string error = loadSecond(R"({"objects": [
        {"name": "Spawner", "position": [1, 2, 3], "rotation": [0, 90, 0],
         "components": [{"type": "Spawner", "fields": {
            "count": 4, "speed": 2.5, "title": "Wave", "loud": true, "offset": [0, 1, 0], "mode": "Run",
            "target": "door", "prefab": {"template": "Bullet"}, "waypoints": ["A", "B"],
            "onClick": {"target": "door", "operation": "Click"}, "partner": "door"}}]},
        {"name": "Door", "id": "door", "active": false, "components": [{"type": "Spawner", "enabled": false}]},
        {"name": "A"}, {"name": "B", "children": [{"name": "Inner", "tag": "Loca"}]}]})");
    ASSERT_EQ(error, "");
    EXPECT_EQ(engine->activeSceneName(), "second");
    Object* o = engine->find("Spawner");
    ASSERT_NE(o, nullptr);
    auto* s = o->getComponent<Spawner>();
    EXPECT_EQ(s->count, 4);
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    EXPECT_EQ(s->title, "Wave");
    EXPECT_TRUE(s->loud);
    EXPECT_EQ(s->offset, (Vec3{0, 1, 0}));
    EXPECT_EQ(s->mode, Mode::Run);
    ASSERT_NE(s->target, nullptr);
    EXPECT_EQ(s->target->name(), "Door");
    // Being inactive does not keep an object from being loaded or from being the target of a
    // reference.
    EXPECT_FALSE(s->target->activeSelf());
    ASSERT_EQ(s->waypoints.size(), 2u);
    EXPECT_EQ(s->waypoints[1]->findChild("Inner")->tag(), "Loca");
    EXPECT_EQ(s->partner, s->target->getComponent<Spawner>());
    EXPECT_FALSE(s->partner->enabled());
    // A turn of 90 degrees about y brings the forward direction onto the x axis, so x is 1 up to
    // rounding.
    EXPECT_NEAR(o->transform().forward().x, 1, 1e-5);

    // The template is a prototype; a copy remaps its internal reference to the copy's own child.
    ASSERT_NE(s->prefab, nullptr);
    EXPECT_TRUE(s->prefab->isTemplate());
    // The copy is placed at (5, 0, 0) and its Tip sits at (0, 0, 1) relative to it, so the world z
    // checked below is 1, which also shows that the child hangs under the copy.
    Object& bullet = engine->instantiate(*s->prefab, Vec3{5, 0, 0});
    auto* bs = bullet.getComponent<Spawner>();
    EXPECT_EQ(bs->count, 9);
    EXPECT_EQ(bs->target, bullet.findChild("Tip"));
    EXPECT_EQ(bullet.tag(), "Bullet");
    EXPECT_NEAR(bs->target->transform().position().z, 1, 1e-5);

    // The binding's target is Door, so the click is counted by Door's Spawner, which is also the
    // partner: 0 becomes 1. It runs although that component is disabled and its object inactive.
    engine->invoke(s->onClick);
    EXPECT_EQ(s->partner->clicks, 1);
}

TEST_F(SceneFiles, AnEnumerationsNumberStandsForTheValueOfThatNumber) {
    ASSERT_EQ(loadSecond(R"({"objects": [{"name": "S", "components": [{"type": "Spawner", "fields": {"mode": 1}}]}]})"), "");
    EXPECT_EQ(engine->find("S")->getComponent<Spawner>()->mode, Mode::Run);
}

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores. Every text in mustContain has to occur in the error, in any order; mustNotContain
// is checked only when it is not null.
struct BadCase {
    const char* name;
    std::string text;
    std::vector<std::string> mustContain;
    const char* mustNotContain = nullptr;
};

// GoogleTest finds this overload by the argument's type and prints the short name in its reports.
// Without it a failing case would be printed in a generic form that says little.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the common fixture, so each bad case runs with its own folder, sink and
// engine.
class BadSceneFiles : public SceneFiles, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSceneFiles, StopWithOneErrorNamingFileObjectAndFieldAndKeepTheOldScene) {
    const BadCase& c = GetParam();
    std::string error = loadSecond(c.text);
    ASSERT_NE(error, "") << "no error for " << c.name;
    EXPECT_THAT(error, ::testing::HasSubstr("second.json"));
    for (const auto& part : c.mustContain) EXPECT_THAT(error, ::testing::HasSubstr(part));
    if (c.mustNotContain) {
        EXPECT_THAT(error, ::testing::Not(::testing::HasSubstr(c.mustNotContain)));
    }
    // The next three checks together mean all or nothing: the old scene is active, its marker
    // object is alive, and no object of the new file can be found.
    EXPECT_EQ(engine->activeSceneName(), "first");
    EXPECT_NE(engine->find("keep"), nullptr);
    EXPECT_EQ(engine->find("X"), nullptr);  // nothing of the failed scene was kept
    // Counts by adding true as 1. One fault must give exactly one error line, so a loader that
    // reported the same fault again at a higher level would fail here.
    int errors = 0;
    for (const auto& e : sink->entries()) errors += e.type == LogType::Error;
    EXPECT_EQ(errors, 1);
}

// Some values are chosen to miss one check and hit another. 3000000000 is a whole number above the
// int maximum of 2147483647. 4294967296 is two to the power of 32, which would turn into 0, and so
// into Walk, if it were cut to 32 bits before the range check. In the enum cases, 2 and -1 fit the
// type but have no name. List items count from zero, so the 3 in ["X", 3] is item 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneFiles,
    ::testing::Values(
        BadCase{"NotJson", "{\"objects\": [", {"line 1", "not valid JSON"}},
        BadCase{"UnknownType", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
                {"object \"X\"", "unknown component type \"Nope\""}},
        BadCase{"UnknownField", R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"cont": 1}}]}]})",
                {"object \"X\"", "field \"cont\"", "unknown field"}},
        BadCase{"WrongKind", R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"count": "4"}}]}]})",
                {"object \"X\"", "field \"count\"", "expected integer, got string"}},
        BadCase{"IntegerOutOfRange", R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"count": 3000000000}}]}]})",
                {"field \"count\"", "out of range"}},
        BadCase{"EnumNumberOutOfRange", R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"mode": 4294967296}}]}]})",
                {"field \"mode\"", "out of range"}},
        BadCase{"FractionForInteger", R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"count": 1.5}}]}]})",
                {"field \"count\"", "expected integer"}},
        BadCase{"MissingObject", R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"target": "ghost"}}]}]})",
                {"object \"X\"", "field \"target\"", "no object with id \"ghost\""}},
        BadCase{"MissingTemplate",
                R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"prefab": {"template": "Rocket"}}}]}]})",
                {"field \"prefab\"", "template \"Rocket\" not found"}},
        BadCase{"BadListItem", R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"waypoints": ["X", 3]}}]}]})",
                {"field \"waypoints\"", "item 1"}},
        BadCase{"UnknownEnumName", R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"mode": "Fly"}}]}]})",
                {"field \"mode\"", "Walk, Run"}},
        BadCase{"EnumNumberOfNoName", R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"mode": 2}}]}]})",
                {"field \"mode\"", "unknown value 2 (one of: Walk (0), Run (1))"}},
        BadCase{"NegativeEnumNumber", R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"mode": -1}}]}]})",
                {"field \"mode\"", "unknown value -1 (one of: Walk (0), Run (1))"}},
        BadCase{"AmbiguousReference",
                R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"target": "A"}}]}, {"name": "A"}, {"name": "A"}]})",
                {"field \"target\"", "several objects"}},
        BadCase{"BindingToMissingOperation",
                R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"onClick": {"target": "X", "operation": "Fly"}}}]}]})",
                {"field \"onClick\"", "no operation \"Fly\""}},
        BadCase{"ObjectWithoutName", R"({"objects": [{"name": "X"}, {"tag": "Player"}]})", {"object 1", "missing \"name\""}},
        BadCase{"UnknownObjectKey", R"({"objects": [{"name": "X", "positon": [0, 0, 0]}]})", {"object \"X\"", "unknown key \"positon\""}},
        BadCase{"BadPosition", R"({"objects": [{"name": "X", "position": [0, 0]}]})", {"object \"X\"", "field \"position\""}},
        BadCase{"PositionOfFourSaysItsLength", R"({"objects": [{"name": "X", "position": [0, 0, 1, 2]}]})",
                {"field \"position\"", "expected [x, y, z], got a list of 4"}},
        // A name that is nearly right is answered with the right one.
        BadCase{"MisspeltTypeSuggestsTheType", R"({"objects": [{"name": "X", "components": [{"type": "Spawnr"}]}]})",
                {"unknown component type \"Spawnr\" (did you mean \"Spawner\"?)"}},
        BadCase{"TypeInTheWrongCaseSuggestsTheType", R"({"objects": [{"name": "X", "components": [{"type": "spawner"}]}]})",
                {"(did you mean \"Spawner\"?)"}},
        BadCase{"MisspeltFieldSuggestsTheField",
                R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"cuont": 1}}]}]})",
                {"field \"cuont\"", "unknown field (did you mean \"count\"?)", "(known: count, speed"}},
        BadCase{"MisspeltIdSuggestsTheId",
                R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"target": "dor"}}]}, {"name": "Door", "id": "door"}]})",
                {"field \"target\"", "no object with id \"dor\" in this file (did you mean \"door\"?)"}},
        BadCase{"MisspeltObjectKeySuggestsTheKey", R"({"objects": [{"name": "X", "positon": [0, 0, 0]}]})",
                {"unknown key \"positon\" (did you mean \"position\"?)"}},
        BadCase{"AWildNameGetsNoGuess", R"({"objects": [{"name": "X", "components": [{"type": "Helicopter"}]}]})",
                {"unknown component type \"Helicopter\""}, "did you mean"},
        // Ids given by hand belong to one object: a second is refused at the object, naming both.
        BadCase{"AnIdGivenTwiceNamesBothObjectsAndLines",
                "{\"objects\": [\n{\"name\": \"X\", \"id\": \"gate\"},\n{\"name\": \"Y\", \"id\": \"gate\"}]}",
                {"line 3: object \"Y\"", "the id \"gate\" is given twice: to object \"X\" (line 2) and to object \"Y\" (line 3)"}},
        BadCase{"AReferenceToASharedNameNamesEveryObjectAndLine",
                "{\"objects\": [\n{\"name\": \"X\", \"components\": [{\"type\": \"Spawner\", \"fields\": {\"target\": \"A\"}}]},\n"
                "{\"name\": \"A\"},\n{\"name\": \"B\", \"children\": [{\"name\": \"A\"}]}]}",
                {"several objects have the id \"A\": object \"A\" (line 3) and object \"B/A\" (line 4)"}},
        BadCase{"CountPastItsLimit", R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"segments": 2147483647}}]}]})",
                {"line 1: object \"X\": component \"Spawner\": field \"segments\": 2147483647 is more than the limit of 100"}},
        BadCase{"SizePastItsLimit", R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"widths": [1, 2, 3, 4]}}]}]})",
                {"field \"widths\": 4 is more than the limit of 3"}},
        BadCase{"ListPastTheLimitOfAllLists",
                [] {
                    std::string list = "0";
                    // Starting from one item and adding kMaxListItems more gives exactly one past
                    // the limit. The field's own limit of 3 is exceeded as well, but the expected
                    // text is that of the general limit, which therefore has to be checked first.
                    for (std::size_t i = 0; i < kMaxListItems; ++i) list += ", 0";
                    return R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"widths": [)" + list + "]}}]}]}";
                }(),
                {"field \"widths\": " + std::to_string(kMaxListItems + 1) + " items: more than the limit of " + std::to_string(kMaxListItems)}},
        BadCase{"ComponentsPastTheLimitOfAllLists",
                [] {
                    std::string list = R"({"type": "Spawner"})";
                    // Every entry is a valid component, so the length of the list, again one more
                    // than allowed, is the only thing to complain about.
                    for (std::size_t i = 0; i < kMaxListItems; ++i) list += R"(, {"type": "Spawner"})";
                    return R"({"objects": [{"name": "X", "components": [)" + list + "]}]}";
                }(),
                {"object \"X\": field \"components\": " + std::to_string(kMaxListItems + 1) + " items: more than the limit"}},
        BadCase{"ObjectsPastTheLimitOfAFile",
                [] {
                    std::string objects = R"({"name": "X"})";
                    for (int i = 0; i < 50000; ++i) objects += ",\n{\"name\": \"O\"}";
                    return R"({"objects": [)" + objects + "]}";
                }(),
                {"line 50001: object 50000: more objects than the limit of 50000 in one file"}}),
    [](const ::testing::TestParamInfo<BadCase>& p) { return p.param.name; });

// A designer's file spans many lines: the error gives the line of the value at fault.
TEST_F(SceneFiles, TheErrorNamesTheLineOfTheValueAtFault) {
    struct Case {
        const char* fault;
        const char* component;  // the component entry, on lines 4 to 7
        const char* extra;      // one more key of the object, on line 8
        std::string expected;   // what follows the file's name
    };
    const Case cases[] = {
        {"wrong kind", R"({"type": "Spawner",
                 "fields": {
                   "count": "four"
                 }})", "", "line 6: object \"Enemy\": component \"Spawner\": field \"count\": expected integer"},
        {"unknown field", R"({"type": "Spawner",
                 "fields": {"count": 1,
                   "cont": 2
                 }})", "", "line 6: object \"Enemy\": component \"Spawner\": field \"cont\": unknown field"},
        {"unknown type", R"({"type": "Spawnr",
                 "fields": {
                 }
                 })", "", "line 4: object \"Enemy\": unknown component type \"Spawnr\""},
        {"missing reference", R"({"type": "Spawner",
                 "fields": {"count": 1,
                   "target": "ghost"
                 }})", "", "line 6: object \"Enemy\": component \"Spawner\": field \"target\": no object with id \"ghost\""},
        {"unknown object key", R"({"type": "Spawner",
                 "fields": {
                 }
                 })", R"(, "positon": [0, 0, 0])", "line 8: object \"Enemy\": unknown key \"positon\""},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("{\"objects\": [\n"   // 1
                                             "  {\"name\": \"Enemy\",\n"  // 2
                                             "   \"components\": [\n") +  // 3
                                 "     " + c.component + "\n" +          // 4 to 7
                                 "   ]" + c.extra + "\n" +               // 8
                                 "  }\n"
                                 "]}\n";
        const std::string error = loadSecond(text);
        // The path, the line and the description are compared as one continuous text, which is
        // stricter than the separate parts of the bad cases: nothing may stand between them.
        EXPECT_THAT(error, ::testing::HasSubstr((dir / "scenes" / "second.json").string() + ": " + c.expected)) << c.fault;
    }
}

TEST_F(SceneFiles, RegisteringATypeAgainRedefinesItsFieldsAndOperations) {
    // The pointer is taken before the second registration and read after it, so the test also
    // expects that registration to update the existing entry in place.
    const ComponentType* type = registry().find("Spawner");
    ASSERT_NE(type, nullptr);
    const std::size_t fields = type->fields.size(), operations = type->operations.size();
    // "count" now sets another member, and "Click" is registered a second time.
    registry().add<Spawner>("Spawner").field("count", &Spawner::clicks).operation("Click", &Spawner::Click);
    // Equal sizes mean that the entries with known names were replaced; appended ones would have
    // raised both numbers by one.
    EXPECT_EQ(type->fields.size(), fields);
    EXPECT_EQ(type->operations.size(), operations);
    ASSERT_EQ(loadSecond(R"({"objects": [{"name": "S", "components": [{"type": "Spawner", "fields": {"count": 4}}]}]})"), "");
    auto* s = engine->find("S")->getComponent<Spawner>();
    // The file's 4 went through the new "count" entry into clicks, while the member named count
    // kept its default of 1.
    EXPECT_EQ(s->clicks, 4);
    EXPECT_EQ(s->count, 1);
    EXPECT_TRUE(engine->sendMessage("S", "Click"));
    // 4 from the file plus one call makes 5; an operation kept twice would have made it 6.
    EXPECT_EQ(s->clicks, 5);  // called once, not once per registration
}

TEST_F(SceneFiles, AnErrorInsideATemplateNamesTheTemplateFile) {
    // The fault is a boolean where a number belongs. The scene file itself is correct, so naming
    // only that file would send the reader to the wrong place.
    write("templates/Broken.json", R"({"name": "Broken", "components": [{"type": "Spawner", "fields": {"speed": true}}]})");
    std::string error =
        loadSecond(R"({"objects": [{"name": "X", "components": [{"type": "Spawner", "fields": {"prefab": {"template": "Broken"}}}]}]})");
    EXPECT_THAT(error, ::testing::HasSubstr("Broken.json"));
    EXPECT_THAT(error, ::testing::HasSubstr("field \"speed\""));
    EXPECT_EQ(engine->activeSceneName(), "first");
}

// A level places one model many times: each copy is its own tree, its references point into its
// own copy, and the placement's keys and fields win over the template's.
TEST_F(SceneFiles, PlacedTemplatesBuildOneCopyEachWithTheirOwnReferencesAndOverrides) {
    // The position of 9, 9, 9 is there to be overridden by both placements, while the scale is
    // there to be kept. "partner" names the template's root and "target" its child by id, so both
    // references have to be remapped for each copy.
    write("templates/Guard.json", R"({
        "name": "Guard", "tag": "Enemy", "position": [9, 9, 9], "scale": [2, 2, 2],
        "components": [{"type": "Spawner", "fields": {"count": 3, "speed": 1, "target": "GuardTip", "partner": "Guard"}}],
        "children": [{"name": "Tip", "id": "GuardTip", "position": [0, 0, 1]}]})");
    // G1 overrides only its name and position. G2 also has an id, which Door uses to refer to it,
    // and changes single fields of its Spawner: speed becomes 4 while count stays at the
    // template's 3.
    ASSERT_EQ(loadSecond(R"({"objects": [
        {"template": "Guard", "name": "G1", "position": [1, 0, 0]},
        {"template": "Guard", "name": "G2", "id": "second", "position": [5, 0, 0], "rotation": [0, 90, 0], "tag": "Boss",
         "fields": {"Spawner": {"speed": 4, "prefab": {"template": "Bullet"}, "waypoints": ["G1", "Door"]}}},
        {"name": "Door", "components": [{"type": "Spawner", "fields": {"target": "second"}}]}]})"),
              "");
    Object* g1 = engine->find("G1");
    Object* g2 = engine->find("G2");
    ASSERT_NE(g1, nullptr);
    ASSERT_NE(g2, nullptr);
    auto* s1 = g1->getComponent<Spawner>();
    auto* s2 = g2->getComponent<Spawner>();
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s2, nullptr);

    struct Case {
        const char* what;
        Object* guard;
        Spawner* s;
        Vec3 position;
        const char* tag;
        float speed;
    };
    // The same checks run on both copies, so a value leaking from G2's overrides into G1, or into
    // the template they share, would show up in one of the two rows.
    for (const Case& c : {Case{"plain placement", g1, s1, {1, 0, 0}, "Enemy", 1}, Case{"with overrides", g2, s2, {5, 0, 0}, "Boss", 4}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.guard->transform().position(), c.position);        // the placement's position, not the template's
        EXPECT_EQ(c.guard->transform().localScale, (Vec3{2, 2, 2}));  // the template's scale, not given by the placement
        EXPECT_EQ(c.guard->tag(), c.tag);
        EXPECT_EQ(c.s->count, 3);
        EXPECT_FLOAT_EQ(c.s->speed, c.speed);
        // The copy's own child and root, not the other copy's.
        ASSERT_NE(c.s->target, nullptr);
        // Compared with the child found under this very guard: if both copies pointed to the
        // prototype's Tip or to the first copy's, at least one row would fail.
        EXPECT_EQ(c.s->target, c.guard->findChild("Tip"));
        EXPECT_EQ(c.s->partner, c.s);
    }
    EXPECT_NEAR(g2->transform().forward().x, 1, 1e-5);
    EXPECT_NE(s2->prefab, nullptr);
    // The placement's own references name objects of the scene file, by the placement's name or id.
    ASSERT_EQ(s2->waypoints.size(), 2u);
    // These references were written in the scene file, so they are looked up there: "G1" gives the
    // placed copy itself, under the name that the placement gave it.
    EXPECT_EQ(s2->waypoints[0], g1);
    EXPECT_EQ(s2->waypoints[1], engine->find("Door"));
    EXPECT_EQ(engine->find("Door")->getComponent<Spawner>()->target, g2);
}

TEST_F(SceneFiles, FaultyPlacementsStopTheLoadNamingThePlacementAndTheFault) {
    // Guard is valid in itself here, so the cases that place it can fail only because of what the
    // placement says.
    write("templates/Guard.json", R"({"name": "Guard", "components": [{"type": "Spawner"}], "children": [{"name": "Tip"}]})");
    write("templates/BadGuard.json", R"({"name": "BadGuard", "components": [{"type": "Spawner", "fields": {"count": "x"}}]})");
    // The root of this file is itself a placement, which a template may not be. The rule is
    // checked on the root, so the loader has no need to follow the template into itself.
    write("templates/Loop.json", R"({"template": "Loop", "name": "L"})");
    struct Case {
        const char* what;
        const char* objects;
        std::vector<std::string> mustContain;
    };
    const Case cases[] = {
        {"missing template", R"({"template": "Ghost", "name": "X"})", {"object \"X\"", "template \"Ghost\" not found"}},
        {"a path for a name", R"({"template": "../scenes/first", "name": "X"})", {"not a template name"}},
        {"template not text", R"({"template": 3, "name": "X"})", {"field \"template\"", "expected a template name"}},
        {"components on a placement", R"({"template": "Guard", "name": "X", "components": []})", {"unknown key \"components\""}},
        {"unknown component in fields", R"({"template": "Guard", "name": "X", "fields": {"Prot": {"speed": 1}}})",
         {"object \"X\"", "no component \"Prot\""}},
        {"unknown field in fields", R"({"template": "Guard", "name": "X", "fields": {"Spawner": {"sped": 1}}})",
         {"component \"Spawner\"", "field \"sped\"", "unknown field"}},
        {"wrong kind in fields", R"({"template": "Guard", "name": "X",
           "fields": {"Spawner": {"count": "many"}}})", {"line 3", "field \"count\"", "expected integer"}},
        {"reference to a missing object", R"({"template": "Guard", "name": "X", "fields": {"Spawner": {"target": "Nobody"}}})",
         {"field \"target\"", "no object with id \"Nobody\""}},
        {"fault inside the template", R"({"template": "BadGuard", "name": "X"})", {"BadGuard.json", "field \"count\""}},
        {"template placing itself", R"({"template": "Loop", "name": "X"})", {"Loop.json", "cannot itself be a placed template"}},
    };
    for (const Case& c : cases) {
        const std::string error = loadSecond(std::string("{\"objects\": [\n") + c.objects + "]}");
        ASSERT_NE(error, "") << c.what;
        // The scene file has to be named even when the fault lies inside a template, as with
        // BadGuard, so the reader learns which placement brought the template in.
        EXPECT_THAT(error, ::testing::HasSubstr("second.json")) << c.what;
        for (const auto& part : c.mustContain) EXPECT_THAT(error, ::testing::HasSubstr(part)) << c.what;
        EXPECT_EQ(engine->activeSceneName(), "first") << c.what;
        EXPECT_EQ(engine->find("X"), nullptr) << c.what;
    }
}

// A placer whose copy places its own source again would copy without end once the scene starts:
// the file is refused with the chain, and the scene that was running stays.
TEST_F(SceneFiles, APlacementCycleIsRefusedNamingTheChain) {
    write("templates/Ring.json", R"({"name": "Ring", "children": [
        {"name": "Inner", "components": [{"type": "Placer", "fields": {"source": {"template": "Ring"}}}]}]})");
    // Neither file is a cycle by itself; it appears only when the loader follows Ping to Pong and
    // back.
    write("templates/Ping.json", R"({"name": "Ping", "components": [{"type": "Placer", "fields": {"source": {"template": "Pong"}}}]})");
    write("templates/Pong.json", R"({"name": "Pong", "components": [{"type": "Placer", "fields": {"source": {"template": "Ping"}}}]})");
    struct Case {
        const char* name;
        const char* scene;
        std::string file;  // that the error names
        std::string chain;
    };
    const std::string second = (dir / "scenes" / "second.json").string();
    // The chain lists each link once and then repeats the first with "again": A places B, B places
    // A, A places B again. In the template cases the object X starts the walk but is not part of
    // the cycle, so the error names the template's file and leaves X out.
    const Case cases[] = {
        {"ItsOwnObject", R"({"objects": [{"name": "Loop", "components": [{"type": "Placer", "fields": {"source": "Loop"}}]}]})",
         second + ": line 1: object \"Loop\": component \"Placer\": field \"source\"",
         "\"Loop\" places \"Loop\", then \"Loop\" places \"Loop\" again, without end"},
        {"TwoObjectsEachOther",
         R"({"objects": [{"name": "A", "components": [{"type": "Placer", "fields": {"source": "B"}}]},
                          {"name": "B", "components": [{"type": "Placer", "fields": {"source": "A"}}]}]})",
         second + ": line 1: object \"A\"",
         "\"A\" places \"B\", then \"B\" places \"A\", then \"A\" places \"B\" again, without end"},
        {"AChildItsParent",
         R"({"objects": [{"name": "Menu", "children": [
               {"name": "Sub", "components": [{"type": "Placer", "fields": {"source": "Menu"}}]}]}]})",
         second + ": line 2: object \"Menu/Sub\"", "\"Menu/Sub\" places \"Menu\", then \"Menu/Sub\" places \"Menu\" again"},
        {"ATemplateThatPlacesItself",
         R"({"objects": [{"name": "X", "components": [{"type": "Placer", "fields": {"source": {"template": "Ring"}}}]}]})",
         (dir / "templates" / "Ring.json").string() + ": line 2: object \"Ring/Inner\"",
         "\"Ring/Inner\" of template \"Ring\" places template \"Ring\", then \"Ring/Inner\" of template \"Ring\" places "
         "template \"Ring\" again"},
        {"TwoTemplatesEachOther",
         R"({"objects": [{"name": "X", "components": [{"type": "Placer", "fields": {"source": {"template": "Ping"}}}]}]})",
         (dir / "templates" / "Ping.json").string() + ": line 1: object \"Ping\"",
         "template \"Ping\" places template \"Pong\", then template \"Pong\" places template \"Ping\", then template \"Ping\" "
         "places template \"Pong\" again"},
    };
    for (const Case& c : cases) {
        const std::string error = loadSecond(c.scene);
        // StartsWith pins the beginning of the message, so the file and position at the start of
        // the cycle have to come first, before any other detail.
        EXPECT_THAT(error, ::testing::StartsWith("Scene 'second' failed to load: " + c.file)) << c.name;
        EXPECT_THAT(error, ::testing::HasSubstr(": placement cycle: " + c.chain)) << c.name;
        EXPECT_EQ(engine->activeSceneName(), "first") << c.name;
    }
}

// Placements that end load and run: one source placed by several, a chain of three, a placer
// inside a placed tree whose source is a sibling in that tree.
TEST_F(SceneFiles, PlacementsThatEndAreKept) {
    write("templates/Leaf.json", R"({"name": "Leaf"})");
    // Bud copies its sibling Twig, and the copied Twig places a Leaf, which places nothing, so the
    // chain ends there. Source and placer share a parent, but neither contains the other.
    write("templates/Branch.json", R"({"name": "Branch", "children": [
        {"name": "Bud", "components": [{"type": "Placer", "fields": {"source": "Twig"}}]},
        {"name": "Twig", "components": [{"type": "Placer", "fields": {"source": {"template": "Leaf"}}}]}]})");
    // A leads to B and B to Branch, which goes on to Leaf. B and C share Branch as a source; that
    // is reuse and not a cycle, so a loader that refused any source it had already seen would fail
    // here.
    ASSERT_EQ(loadSecond(R"({"objects": [
        {"name": "A", "components": [{"type": "Placer", "fields": {"source": "B"}}]},
        {"name": "B", "components": [{"type": "Placer", "fields": {"source": {"template": "Branch"}}}]},
        {"name": "C", "components": [{"type": "Placer", "fields": {"source": {"template": "Branch"}}}]}]})"),
              "");
    EXPECT_EQ(engine->activeSceneName(), "second");
    Object* a = engine->find("A");
    ASSERT_NE(a, nullptr);
    // The copy hangs under A with "(Clone)" added to its name, which shows that A's Placer really
    // ran and that the file was not merely accepted.
    ASSERT_NE(a->findChild("B(Clone)"), nullptr);
}

TEST_F(SceneFiles, BadBuildListsNameTheFileAndTheEntry) {
    struct Case {
        std::string text;
        std::string part;
    };
    // Entries are counted from zero, so the 3 after "first" is "scene 1". Of the scenes named here
    // only "first" has a file, which is why "third" is refused as missing.
    for (const Case& c : {Case{"[", "not valid JSON"}, Case{R"({"scene": []})", "expected {\"scenes\""},
                          Case{R"({"scenes": ["first", 3]})", "scene 1"}, Case{R"({"scenes": ["first", "third"]})", "third.json does not exist"},
                          Case{R"({"scenes": ["first", "first"]})", "listed twice"}}) {
        write("scenes.json", c.text);
        try {
            readBuildList(dir.string());
            // Reached only when the reader accepted the text. It records the failure without
            // stopping, so the remaining cases still run; an exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const SceneError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("scenes.json"));
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.part));
        }
    }
}

// The build list's level data: which scenes are levels, in which order, what a win of each leads
// to, and how they unlock; without it every scene from index 2 on is a level in list order.
TEST_F(SceneFiles, BuildListsSayWhichScenesAreLevelsAndWhereEachLeads) {
    // Each scene named in a build list needs a file, even an empty one, or the reader would refuse
    // the list before it got to the levels.
    for (const char* name : {"menu", "a", "b", "credits"}) write(std::string("scenes/") + name + ".json", R"({"objects": []})");
    struct Case {
        const char* text;
        // The expected levels in order, each with the scene that a win leads to; an empty second
        // name means that the level leads nowhere.
        std::vector<std::pair<std::string, std::string>> levels;  // scene, next
        bool locked, autoUnlock;
    };
    // The second case lists b before a, the reverse of their order in "scenes", and gives the last
    // level a "next" of its own, so neither the numbering nor the end of the game can be read off
    // the scene list.
    const Case cases[] = {
        {R"({"scenes": ["first", "menu", "a", "b", "credits"], "levels": ["a", "b"]})", {{"a", "b"}, {"b", ""}}, false, false},
        {R"({"scenes": ["first", "menu", "a", "b", "credits"], "levels": ["b", {"scene": "a", "next": "credits"}]})",
         {{"b", "a"}, {"a", "credits"}}, false, false},
        {R"({"scenes": ["first", "menu", "a"], "levels": ["a"], "lockedLevels": true, "autoUnlock": true})", {{"a", ""}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write("scenes.json", c.text);
        Engine e({.contentDir = dir.string()});
        e.loadBuildList();
        ASSERT_EQ(e.levels().size(), c.levels.size());
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            EXPECT_EQ(e.levels()[i].scene, c.levels[i].first);
            EXPECT_EQ(e.levels()[i].next, c.levels[i].second);
            // Level queries take a scene's index in the build list, not its place among the
            // levels, so that index is looked up by name. In the second case b has index 3 but is
            // level 1, and a has index 2 but is level 2.
            const int index = static_cast<int>(std::find_if(e.buildList().begin(), e.buildList().end(),
                                                            [&](const SceneInfo& s) { return s.name == c.levels[i].first; }) -
                                               e.buildList().begin());
            EXPECT_EQ(e.levelNumber(index), static_cast<int>(i) + 1);
            // The last level is the last entry in "levels", even if it leads somewhere: in the
            // second case a counts as the last although a win there goes on to credits.
            EXPECT_EQ(e.isLastLevel(index), i + 1 == c.levels.size());
        }
        EXPECT_EQ(e.firstLevel()->name, c.levels.front().first);
        // 0 means "not a level"; real levels count from 1.
        EXPECT_EQ(e.levelNumber(0), 0) << "the boot scene is never a level";
        EXPECT_EQ(e.levelNumber(1), 0) << "nor the menu";
        EXPECT_EQ(e.levelRules().lockedLevels, c.locked);
        EXPECT_EQ(e.levelRules().autoUnlock, c.autoUnlock);
    }
    // Without level data the plain order holds: each scene leads to the one after it, the last one
    // ends the game, and Play keeps its own offset (no first level).
    {
        write("scenes.json", R"({"scenes": ["first", "menu", "a", "b"]})");
        Engine plain({.contentDir = dir.string()});
        plain.loadBuildList();
        EXPECT_TRUE(plain.levels().empty());
        EXPECT_EQ(plain.firstLevel(), nullptr);
        // The indices are first 0, menu 1, a 2 and b 3. Here nextOf simply goes one further and
        // returns null after b, and the level number is the index minus one, so a is level 1.
        EXPECT_EQ(plain.nextOf(1)->name, "a");
        EXPECT_EQ(plain.nextOf(2)->name, "b");
        EXPECT_EQ(plain.nextOf(3), nullptr);
        EXPECT_EQ(plain.levelNumber(2), 1);
        EXPECT_FALSE(plain.isLastLevel(2));
        EXPECT_TRUE(plain.isLastLevel(3));
    }
    // Credits after the levels are not a level, and lead nowhere.
    write("scenes.json", R"({"scenes": ["first", "menu", "a", "b", "credits"], "levels": ["a", "b"]})");
    Engine e({.contentDir = dir.string()});
    e.loadBuildList();
    // Credits has index 4, which would make it a level under the plain rule; the explicit list
    // takes precedence.
    EXPECT_EQ(e.levelNumber(4), 0);
    // Credits does follow b in "scenes", but with level data the successor comes from "levels",
    // where nothing follows b.
    EXPECT_EQ(e.nextOf(3), nullptr) << "b is the last level";
    EXPECT_EQ(e.nextOf(4), nullptr);
    EXPECT_EQ(e.nextOf(2)->name, "b");
}

TEST_F(SceneFiles, BadLevelDataNamesTheFileAndTheEntry) {
    // With "first" from SetUp, these files make the scene list valid, so each case can fail only
    // on its level data.
    for (const char* name : {"menu", "a"}) write(std::string("scenes/") + name + ".json", R"({"objects": []})");
    struct Case {
        const char* levels;
        const char* part;
    };
    // Levels are counted from one in these messages, unlike the scenes of the build list: in ["a",
    // "a"] the second entry is "level 2". A "next" is refused both when it names no listed scene
    // and when it names the boot scene, and "autoUnlock" is checked even without any "levels".
    for (const Case& c : {Case{R"("levels": "a")", "field \"levels\""}, Case{R"("levels": [])", "field \"levels\""},
                          Case{R"("levels": ["nowhere"])", "level 1: \"nowhere\" is not in \"scenes\""},
                          Case{R"("levels": ["first"])", "the boot scene"}, Case{R"("levels": ["a", "a"])", "level 2: \"a\" is listed twice"},
                          Case{R"("levels": [{"scene": "a", "next": "credits"}])", "field \"next\""},
                          Case{R"("levels": [{"scene": "a", "next": "first"}])", "field \"next\""},
                          Case{R"("levels": [{"scene": "a", "then": "menu"}])", "unknown field \"then\""},
                          Case{R"("levels": [{"next": "menu"}])", "level 1: expected a scene name"},
                          Case{R"("levels": ["a"], "lockedLevels": 1)", "field \"lockedLevels\": expected true or false"},
                          Case{R"("autoUnlock": "yes")", "field \"autoUnlock\""}}) {
        // The case's text is a fragment of a JSON object, put in after the comma that follows the
        // scene list and closed by the final brace.
        const std::string text = std::string(R"({"scenes": ["first", "menu", "a"], )") + c.levels + "}";
        write("scenes.json", text);
        try {
            readBuildList(dir.string());
            ADD_FAILURE() << "accepted " << text;
        } catch (const SceneError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("scenes.json"));
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.part));
        }
    }
}

}  // namespace
