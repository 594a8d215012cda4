/*
 * Shows the live objects as a tree in the debug overlay, lets their fields be edited as JSON text,
 * and writes the changes back into the content files. onFrame handles the key and the object asked
 * for by name, and onOverlay draws the windows. An edit made there goes through setField, which
 * changes the live object at once and, if the object came from a file, notes the change in edits_.
 * Nothing reaches the disk until save replays those notes onto the files' text. The selection and
 * the open branches are held as object ids and the selected object is looked up anew, so no
 * pointer outlives an object between frames.
 */
#include "app/Inspector.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/Spelling.h"
#include "platform/device/Device.h"
#include "platform/gui/Gui.h"
#include "platform/input/Input.h"
#include "platform/json/JsonText.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace game {

namespace {

using engine::json::Value;

constexpr int kTreeWindow = 0x15C0;
constexpr int kFieldsWindow = 0x15C1;
// The fields drawn for each object, in this order. fieldText and setField have a branch for each
// key; a key added only here would show an empty text and refuse every edit.
const char* const kObjectKeys[] = {"name", "tag", "active", "position", "rotation", "scale"};

// Finds objects by name among every live object (scene files name them by id, which is the name
// unless set; a live scene no longer knows the ids).
class LiveResolver : public engine::ReferenceResolver {
public:
    explicit LiveResolver(engine::Engine& engine) : engine_(engine) {}
    engine::Object& object(std::string_view id) override {
        std::vector<std::string> names;
        // Names need not be unique: the first match in allObjects order wins. The names gathered
        // on the way serve only the suggestion in the error.
        for (engine::Object* o : engine_.allObjects()) {
            if (o->name() == id) return *o;
            names.push_back(o->name());
        }
        throw engine::FieldError("no object named \"" + std::string(id) + "\"" + engine::didYouMean(id, names));
    }
    engine::Object& templateObject(std::string_view name) override { return engine_.templateObject(name); }

private:
    engine::Engine& engine_;
};

// For an object's own keys, which hold plain texts, flags and numbers. FieldTraits::read wants a
// resolver all the same; if one were used, the exception would become setField's error text.
class NoReferences : public engine::ReferenceResolver {
public:
    engine::Object& object(std::string_view) override { throw engine::FieldError("references are not allowed here"); }
    engine::Object& templateObject(std::string_view) override { throw engine::FieldError("references are not allowed here"); }
};

// Folds ASCII letters only and leaves other bytes alone, so UTF-8 names pass through unharmed but
// accented letters match only in the same case.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    // The bound adds rather than subtracts because sizes are unsigned: looking for "door" in "ab"
    // tests 4 <= 2 and ends at once, where 2 - 4 would wrap to a huge count.
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; same && k < part.size(); ++k) same = lower(text[i + k]) == lower(part[k]);
        if (same) return true;
    }
    return false;
}

// Climbs to the root first, so a handle on a door in a level reads "Level/Door/Handle".
std::string pathOf(const engine::Object& o) {
    return o.parent() ? pathOf(*o.parent()) + "/" + o.name() : o.name();
}

std::string readAll(const std::string& path) {
    // Binary mode keeps the line endings as they are, so saving one field does not alter the rest
    // of the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw engine::Exception("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Written beside the file, then moved over it, so that a failed write leaves the file as it was.
void writeAll(const std::string& path, const std::string& text) {
    // The temporary file sits in the same folder, which keeps the rename within one file system.
    const std::string temporary = path + ".saving";
    {
        // The inner block closes the stream before the rename. Flushing inside the test brings out
        // a write error that would otherwise wait in the buffer.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush()) throw engine::Exception("cannot write " + temporary);
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        throw engine::Exception("cannot replace " + path + ": " + ec.message());
    }
}

}  // namespace

// Id 0 stands for no selection, so nullptr clears it.
void Inspector::select(engine::Object* object) { selectedId_ = object ? object->id() : 0; }

// Searches all live objects on each call. A destroyed object gives nullptr although selectedId_
// still holds its id, so callers must test the result.
engine::Object* Inspector::selected() const {
    if (!selectedId_) return nullptr;
    for (engine::Object* o : engine().allObjects())
        if (o->id() == selectedId_ && !o->isDestroyed()) return o;
    return nullptr;
}

// Leaves out the root object that carries the inspector, so the tool does not list itself. matches
// starts from these roots and so skips it too.
std::vector<engine::Object*> Inspector::roots() const {
    std::vector<engine::Object*> out;
    for (engine::Object* o : engine().allObjects())
        if (!o->parent() && !o->getComponent<Inspector>()) out.push_back(o);
    return out;
}

std::vector<engine::Object*> Inspector::matches() const {
    std::vector<engine::Object*> out;
    // A lambda cannot name itself, so it is handed to itself as self. Parents come before their
    // children, in tree order.
    auto walk = [&](auto& self, engine::Object& o) -> void {
        if (containsIgnoringCase(o.name(), search_)) out.push_back(&o);
        for (engine::Object* child : o.children()) self(self, *child);
    };
    for (engine::Object* root : roots()) walk(walk, *root);
    return out;
}

// A negative component means the object's own keys; otherwise it is an index into components().
// The result is JSON text in the form setField reads, so a name comes with its quotes. It is empty
// for an unknown key, an index out of range or a field that has no writer.
std::string Inspector::fieldText(const engine::Object& object, int component, std::string_view field) {
    if (component < 0) {
        const engine::Transform& t = object.transform();
        if (field == "name") return engine::json::writeReadable(object.name());
        if (field == "tag") return engine::json::writeReadable(object.tag());
        if (field == "active") return object.activeSelf() ? "true" : "false";
        if (field == "position") return engine::json::writeReadable(engine::FieldTraits<engine::Vec3>::write(t.localPosition));
        if (field == "rotation") return engine::json::writeReadable(engine::FieldTraits<engine::Quat>::write(t.localRotation));
        if (field == "scale") return engine::json::writeReadable(engine::FieldTraits<engine::Vec3>::write(t.localScale));
        return "";
    }
    if (static_cast<std::size_t>(component) >= object.components().size()) return "";
    const engine::Component& c = *object.components()[static_cast<std::size_t>(component)];
    const engine::FieldInfo* f = c.type().field(field);
    return f && f->write ? engine::json::writeReadable(f->write(c)) : "";
}

// Returns an empty text on success, else one line saying what is wrong. The text is parsed before
// anything is touched, so bad JSON changes nothing: Door without quotes fails, "Door" with quotes
// sets the name.
std::string Inspector::setField(engine::Object& object, int component, std::string_view field, std::string_view json) {
    Value value;
    try {
        value = engine::json::parse(json);
    } catch (const engine::json::ParseError& e) {
        return "not a value: " + std::string(e.what()) + " (texts need quotes: \"like this\")";
    }
    try {
        if (component < 0) {
            NoReferences none;
            engine::Transform& t = object.transform();
            if (field == "name") {
                // Name, tag and active are read into a local first, so their setters run only
                // after the value proved good. The transform's fields have no setter here and are
                // read in place.
                std::string name;
                engine::FieldTraits<std::string>::read(value, name, none);
                object.setName(name);
            } else if (field == "tag") {
                std::string tag;
                engine::FieldTraits<std::string>::read(value, tag, none);
                object.setTag(tag);
            } else if (field == "active") {
                bool active = true;
                engine::FieldTraits<bool>::read(value, active, none);
                object.setActive(active);
            } else if (field == "position") {
                engine::FieldTraits<engine::Vec3>::read(value, t.localPosition, none);
            } else if (field == "rotation") {
                engine::FieldTraits<engine::Quat>::read(value, t.localRotation, none);
            } else if (field == "scale") {
                engine::FieldTraits<engine::Vec3>::read(value, t.localScale, none);
            } else {
                return "objects have no key \"" + std::string(field) + "\"";
            }
        } else {
            if (static_cast<std::size_t>(component) >= object.components().size()) return "no such component";
            engine::Component& c = *object.components()[static_cast<std::size_t>(component)];
            const engine::FieldInfo* f = c.type().field(field);
            if (!f) {
                std::vector<std::string> names;
                for (const engine::FieldInfo& x : c.type().fields) names.push_back(x.name);
                return c.type().name + " has no field \"" + std::string(field) + "\"" + engine::didYouMean(field, names);
            }
            // A component's field may refer to other objects, which are found by their live names.
            LiveResolver refs(engine());
            f->read(c, value, refs);
        }
    } catch (const std::exception& e) {
        // An error in reading or setting ends here, before an edit is noted, so a refused value is
        // never saved.
        return std::string(field) + ": " + e.what();
    }
    // An object made while playing has no source: its change is live only and save knows nothing
    // of it.
    if (const engine::ObjectSource* source = object.source()) {
        Edit edit{*source, component, std::string(field), engine::json::writeReadable(value)};
        // Keeps one edit per file, object, component and field. Setting a scale twice leaves only
        // the second value, now last in the list.
        std::erase_if(edits_, [&](const Edit& e) {
            return e.source.file == edit.source.file && e.source.pointer == edit.source.pointer && e.component == edit.component &&
                   e.field == edit.field;
        });
        // A copy's place is chosen where it is made, not in its template (only a copy's root
        // knows its prototype).
        const bool placement = component < 0 && object.prototype() && (field == "position" || field == "rotation");
        // The copy still moves in the running game; only the note is dropped. Its scale, name and
        // component fields are noted as usual.
        if (!placement) edits_.push_back(std::move(edit));
    }
    return "";
}

// Returns the problems joined by "; ", or an empty text when all went well. Each file stands
// alone: its edits are all applied to the text in memory before it is written, so one bad edit
// leaves that file untouched while the others are still saved.
std::string Inspector::save() {
    // Holds pointers into edits_, so edits_ must not change until the loop over the files is done.
    std::map<std::string, std::vector<const Edit*>> byFile;
    for (const Edit& e : edits_) byFile[e.source.file].push_back(&e);
    std::string problems;
    std::size_t saved = 0;
    for (const auto& [file, edits] : byFile) {
        try {
            std::string text = readAll(file);
            for (const Edit* e : edits) {
                // Builds the path of the place to change. With a pointer of /objects/3, component
                // 1 gives /objects/3/components/1, and the field goes under its "fields"; an
                // object's own key goes straight into /objects/3.
                std::string at = e->source.pointer;
                if (e->component >= 0) {
                    at += "/components/" + std::to_string(e->component);
                    if (!engine::json::findValue(text, at))
                        throw engine::Exception("component " + std::to_string(e->component) + " of " + e->source.pointer +
                                                " is not in the file (it was added while playing)");
                    if (engine::json::findValue(text, at + "/fields")) {
                        text = engine::json::setMember(text, at + "/fields", e->field, e->json);
                    } else {
                        // The component has no "fields" yet, so one is made holding just this
                        // field. A later edit of the same component finds it in the updated text
                        // and takes the branch above.
                        text = engine::json::setMember(text, at, "fields", "{\"" + e->field + "\": " + e->json + "}");
                    }
                } else {
                    text = engine::json::setMember(text, at, e->field, e->json);
                }
            }
            engine::json::parse(text);  // what goes into the file must read back
            writeAll(file, text);
            saved += edits.size();
            engine::log::info("inspector: saved " + std::to_string(edits.size()) + (edits.size() == 1 ? " change" : " changes") +
                              " to " + file);
        } catch (const std::exception& e) {
            problems += (problems.empty() ? "" : "; ") + file + ": " + e.what();
        }
    }
    // Edits of files without a problem are done with; those of a failed file stay, so that saving
    // can be tried again.
    std::erase_if(edits_, [&](const Edit& e) { return problems.find(e.source.file + ":") == std::string::npos; });
    status_ = problems.empty() ? "saved " + std::to_string(saved) + (saved == 1 ? " change" : " changes") : "not saved: " + problems;
    if (!problems.empty()) engine::log::error("inspector: " + status_);
    return problems;
}

void Inspector::onFrame() {
    if (keyToggles && engine::input().keyDown(engine::KeyCode::F2)) open = !open;
    // Tried each frame while nothing is selected, so an object that appears later is still picked
    // up. The name is kept: when the selected object goes, perhaps with its scene, the next one of
    // that name is selected.
    if (!selectName.empty() && !selected())
        for (engine::Object* o : engine().allObjects())
            if (o->name() == selectName && !o->isDestroyed()) {
                select(o);
                break;
            }
}

// Draws one row and, for an open branch, the rows below it. The indent is three spaces a level, so
// depth 2 starts with six, then "- " for open, "+ " for closed or two blanks for no children. One
// click both selects the object and opens or closes its branch.
void Inspector::drawTree(engine::Object& object, int depth) {
    engine::gui::Gui& gui = engine::gui::current();
    const bool hasChildren = !object.children().empty();
    const bool isOpen = expanded_.contains(object.id());
    std::string row(static_cast<std::size_t>(depth) * 3, ' ');
    row += hasChildren ? (isOpen ? "- " : "+ ") : "  ";
    row += object.name();
    if (!object.activeSelf()) row += "  (inactive)";
    if (object.id() == selectedId_) row = "> " + row;
    if (gui.button(row)) {
        select(&object);
        if (hasChildren) {
            if (isOpen) expanded_.erase(object.id());
            else expanded_.insert(object.id());
        }
    }
    // isOpen was read before the click was handled, so a branch opened by this click shows its
    // children from the next draw on.
    if (isOpen)
        for (engine::Object* child : object.children()) drawTree(*child, depth + 1);
}

void Inspector::drawField(engine::Object& object, int component, const std::string& field, const std::string& description) {
    engine::gui::Gui& gui = engine::gui::current();
    gui.beginHorizontal();
    gui.label(engine::gui::Content(field, description), {.expandWidth = false, .minWidth = 170, .maxWidth = 170});
    std::string text = fieldText(object, component, field);
    // The value's text picks the control. A flag is written as bare true or false and gets a
    // button that sets the opposite; a string holding the word true keeps its quotes and so goes
    // to the text field.
    if (text == "true" || text == "false") {
        if (gui.button(text, {.expandWidth = false, .minWidth = 80})) status_ = setField(object, component, field, text == "true" ? "false" : "true");
    } else if (text.empty() && component >= 0) {
        gui.label("(not shown)");
    } else {
        // The id names object, component and field, as in "42/-1/name" or "42/0/speed", so that
        // fields of the same name on different objects or components stay apart.
        const std::string id = std::to_string(object.id()) + "/" + std::to_string(component) + "/" + field;
        if (gui.textField(id, text)) {
            const std::string error = setField(object, component, field, text);
            status_ = error.empty() ? field + " set" : error;
        }
    }
    gui.endHorizontal();
}

void Inspector::drawFields(engine::Object& object) {
    engine::gui::Gui& gui = engine::gui::current();
    fieldsScroll_ = gui.beginScrollView(fieldsScroll_);
    if (const engine::ObjectSource* s = object.source())
        gui.label(s->file + (s->line ? ", line " + std::to_string(s->line) : "") + (object.prototype() ? " (template)" : ""));
    else
        gui.label("made while playing: not in a file");
    // -1 is the component number that fieldText and setField take for the object's own keys.
    for (const char* key : kObjectKeys) drawField(object, -1, key, "");
    // Counts by position because the position is what identifies a component in setField and, on
    // saving, in the file's "components" list.
    for (std::size_t k = 0; k < object.components().size(); ++k) {
        const engine::Component& c = *object.components()[k];
        gui.label(engine::gui::Content(c.type().name + (c.enabled() ? "" : "  (disabled)"), c.type().description));
        for (const engine::FieldInfo& f : c.type().fields) drawField(object, static_cast<int>(k), f.name, f.description);
    }
    const std::string save = "Save to scene file" + (edits_.empty() ? std::string() : " (" + std::to_string(edits_.size()) + ")");
    // The local text save hides the method of that name, hence this->.
    if (gui.button(save)) this->save();
    if (!status_.empty()) gui.label(status_);
    gui.endScrollView();
}

void Inspector::onOverlay() {
    if (!open) return;
    engine::gui::Gui& gui = engine::gui::current();
    const float width = static_cast<float>(engine::device().screenWidth());
    const float height = static_cast<float>(engine::device().screenHeight());
    // Placed at the first opening, when the screen size is at hand. At 1280x720 the tree is 380
    // wide (35% would be 448) and the fields are 560 wide starting at 712; at 800 wide they shrink
    // to 280 and 400. Later draws keep the rectangle that window returned, so a dragged window
    // stays where it was put.
    if (!placed_) {
        treeRect_ = {8, 72, std::min(380.0f, width * 0.35f), height - 90};
        fieldsRect_ = {width - std::min(560.0f, width * 0.5f) - 8, 72, std::min(560.0f, width * 0.5f), height - 90};
        placed_ = true;
    }
    // The skin is shared by whatever else draws with this Gui, so it is copied here and put back
    // after the last window.
    engine::gui::Skin saved = gui.skin();
    gui.skin().button.align = engine::TextAlign::Left;
    gui.skin().label.fontSize = 15;
    gui.skin().button.fontSize = 15;
    treeRect_ = gui.window(kTreeWindow, treeRect_, [&](int) {
        gui.beginHorizontal();
        gui.label("Find", {.expandWidth = false, .minWidth = 44});
        gui.textField("search", search_);
        gui.endHorizontal();
        treeScroll_ = gui.beginScrollView(treeScroll_);
        // Without a search the tree is shown; with one, a flat list of matches, each with its full
        // path because names may repeat.
        if (search_.empty()) {
            for (engine::Object* root : roots()) drawTree(*root, 0);
        } else {
            for (engine::Object* o : matches())
                if (gui.button((o->id() == selectedId_ ? "> " : "") + pathOf(*o))) select(o);
        }
        gui.endScrollView();
        gui.dragWindow({0, 0, 10000, 28});
    }, "Objects");
    // Looked up for each draw, so the window disappears once the object is destroyed.
    if (engine::Object* o = selected()) {
        fieldsRect_ = gui.window(kFieldsWindow, fieldsRect_, [&](int) {
            drawFields(*o);
            gui.dragWindow({0, 0, 10000, 28});
        }, "Inspector: " + pathOf(*o));
    }
    gui.skin() = saved;
}

// Without NDEBUG the inspector is installed in each run, and openAt only decides whether it is
// opened here. An empty openAt opens it with nothing selected, as onFrame ignores an empty
// selectName.
void installInspector(engine::Engine& engine, const std::optional<std::string>& openAt) {
#ifdef NDEBUG
    if (!openAt) return;  // a shipped build has no inspector unless asked for
#endif
    engine::Object& holder = engine.createObject("Inspector");
    // Without this the holder would go with the scene it was made in, and the unsaved edits with
    // it.
    engine.keepAcrossLoads(holder);
    Inspector* inspector = holder.addComponent<Inspector>();
    if (openAt) {
        inspector->open = true;
        inspector->selectName = *openAt;
    }
}

}  // namespace game
