#pragma once
// The inspector of the debug overlay: the running scene's objects as a tree, the components of the
// selected one with their fields read live every frame and editable (numbers, bools, texts,
// colours, vectors, references: a value is typed as a scene file writes it), a search by name, and
// "Save to scene file", which writes the edited values into the file each object was read from
// by changing only those values' text (the file keeps its layout and order).
//
// F2 opens and closes it (in debug builds, and in any build run with --inspector); `game
// --inspector [NAME]` opens it at start, selecting the object of that name once it exists.
// Everything the window does goes through the public operations below, which scripts and tests
// call directly:
//
//   inspector.select(engine.find("Sentry"));
//   inspector.setField(*engine.find("Sentry"), 1, "speed", "4");   // "" or what is wrong with it
//   inspector.save();                                              // "" or why it could not
//
// Editing changes the live component at once; only save() touches files.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Canvas.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
class Object;
struct ObjectSource;
}  // namespace engine

namespace game {

class Inspector : public engine::Component {
public:
    bool open = false;
    bool keyToggles = true;   // F2 opens and closes it
    std::string selectName;   // selects the first object of this name once one exists

    void onFrame() override;
    void onOverlay() override;

    void select(engine::Object* object);
    engine::Object* selected() const;
    void setSearch(std::string text) { search_ = std::move(text); }
    // Objects whose name contains the search text (ignoring ASCII case), in tree order.
    std::vector<engine::Object*> matches() const;

    // The object's own keys ("name", "tag", "active", "position", "rotation", "scale") are
    // component index -1. `json` is the value as a scene file writes it.
    std::string setField(engine::Object& object, int component, std::string_view field, std::string_view json);
    // The value shown for a field, as a scene file writes it ("" when the type cannot say).
    static std::string fieldText(const engine::Object& object, int component, std::string_view field);
    // Writes every edit not yet saved into its file. "" when all went in.
    std::string save();
    std::size_t unsavedEdits() const { return edits_.size(); }
    const std::string& status() const { return status_; }

private:
    struct Edit {
        engine::ObjectSource source;
        int component;  // -1: the object's own key
        std::string field;
        std::string json;
    };
    void drawTree(engine::Object& object, int depth);
    void drawFields(engine::Object& object);
    void drawField(engine::Object& object, int component, const std::string& field, const std::string& description);
    std::vector<engine::Object*> roots() const;

    std::string search_;
    std::uint64_t selectedId_ = 0;
    std::set<std::uint64_t> expanded_;
    std::vector<Edit> edits_;
    std::string status_;
    engine::Rect treeRect_{8, 72, 380, 560};
    engine::Rect fieldsRect_{0, 72, 560, 560};
    engine::Vec2 treeScroll_, fieldsScroll_;
    bool placed_ = false;
};

// Puts the inspector on a persistent object when the build or the options allow it.
void installInspector(engine::Engine& engine, const std::optional<std::string>& openAt);

}  // namespace game
