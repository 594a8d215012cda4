// Engine::reloadTemplate: a template's file changed while the game runs.
#include "platform/core/Engine.h"
#include "platform/core/SceneFile.h"

#include <algorithm>
#include <filesystem>

namespace engine {

namespace {

// The same parts in the same order: names of children and types of components match all the way down.
bool sameShape(const Object& a, const Object& b) {
    if (a.name() != b.name() || a.components().size() != b.components().size()) return false;
    for (std::size_t i = 0; i < a.components().size(); ++i)
        if (&a.components()[i]->type() != &b.components()[i]->type()) return false;
    if (a.children().size() != b.children().size()) return false;
    for (std::size_t i = 0; i < a.children().size(); ++i)
        if (!sameShape(*a.children()[i], *b.children()[i])) return false;
    return true;
}

// Pairs the parts of `from` with those of `to` (which may have parts of its own added since: they
// are left out); false when `to` no longer has the shape.
bool pairParts(const Object& from, Object& to, CopyMap& map) {
    if (from.name() != to.name() && from.parent()) return false;
    if (to.components().size() < from.components().size() || to.children().size() < from.children().size()) return false;
    map.add(&from, &to);
    for (std::size_t i = 0; i < from.components().size(); ++i) {
        Component* c = to.components()[i].get();
        if (&c->type() != &from.components()[i]->type()) return false;
        map.add(from.components()[i].get(), c);
    }
    for (std::size_t i = 0; i < from.children().size(); ++i)
        if (!pairParts(*from.children()[i], *to.children()[i], map)) return false;
    return true;
}

// Copies into `target` what differs between the old and the new prototype, part by part.
void applyChanges(const Object& oldPart, const Object& newPart, Object& target, const CopyMap& newToTarget, bool isRoot) {
    if (oldPart.tag() != newPart.tag()) target.setTag(newPart.tag());
    if (oldPart.activeSelf() != newPart.activeSelf()) target.setActive(newPart.activeSelf());
    // A copy's root was placed where it was made; its parts sit where the template puts them.
    if (!isRoot) {
        const Transform& o = oldPart.transform();
        const Transform& n = newPart.transform();
        Transform& t = target.transform();
        if (!(o.localPosition == n.localPosition)) t.localPosition = n.localPosition;
        if (!(o.localRotation == n.localRotation)) t.localRotation = n.localRotation;
    }
    if (!(oldPart.transform().localScale == newPart.transform().localScale))
        target.transform().localScale = newPart.transform().localScale;
    for (std::size_t i = 0; i < newPart.components().size(); ++i) {
        const Component& o = *oldPart.components()[i];
        const Component& n = *newPart.components()[i];
        Component* t = newToTarget.map(const_cast<Component*>(&n));
        if (!t || t == &n) continue;
        for (const FieldInfo& f : n.type().fields) {
            if (f.write && f.write(o) == f.write(n)) continue;  // unchanged: keep what play made of it
            f.copy(n, *t, newToTarget);
        }
    }
    for (std::size_t i = 0; i < newPart.children().size(); ++i) {
        Object* t = newToTarget.map(newPart.children()[i]);
        if (t && t != newPart.children()[i])
            applyChanges(*oldPart.children()[i], *newPart.children()[i], *t, newToTarget, false);
    }
}

}  // namespace

Engine::TemplateReload Engine::reloadTemplate(std::string_view name) {
    TemplateReload result;
    auto found = templateByName_.find(name);
    if (found == templateByName_.end()) return result;
    result.used = true;
    Object* old = found->second;

    // Read the new file as a prototype of its own, the old one standing aside meanwhile.
    const std::filesystem::path file = std::filesystem::path(options_.contentDir) / "templates" / (std::string(name) + ".json");
    const std::size_t before = templates_.size();
    templateByName_.erase(found);
    const bool wasMaking = makingTemplate_;
    makingTemplate_ = true;
    Object* fresh = nullptr;
    try {
        SceneFileLoader loader(*this, file.string());
        fresh = &loader.loadTemplate(std::string(name), templateByName_);
        makingTemplate_ = wasMaking;
    } catch (...) {
        makingTemplate_ = wasMaking;
        for (std::size_t i = before; i < templates_.size(); ++i)
            std::erase_if(templateByName_, [&](const auto& kv) { return kv.second == templates_[i].get(); });
        templates_.resize(before);
        templateByName_[std::string(name)] = old;
        throw;
    }

    if (!sameShape(*old, *fresh)) {
        result.restructured = true;  // `fresh` stays registered; `old` lives on unnamed
        hierarchyChanged();
        return result;
    }

    // Same shape: the changes go into every live copy, then into the old prototype, which stays.
    for (const auto& o : objects_) {
        if (!o || o->destroyed_ || o->prototype_ != old) continue;
        CopyMap map;
        if (!pairParts(*fresh, *o, map)) continue;  // play has rebuilt it: leave it be
        map.seal();
        applyChanges(*old, *fresh, *o, map, true);
        ++result.copiesUpdated;
    }
    CopyMap toOld;
    pairParts(*fresh, *old, toOld);
    toOld.seal();
    applyChanges(*old, *fresh, *old, toOld, false);

    // The fresh prototype has served; the old one keeps the name (fields elsewhere point at it).
    templateByName_[std::string(name)] = old;
    std::vector<const Object*> freshParts;
    auto collect = [&](auto& self, const Object& part) -> void {
        freshParts.push_back(&part);
        for (const Object* child : part.children()) self(self, *child);
    };
    collect(collect, *fresh);
    std::erase_if(templates_, [&](const std::unique_ptr<Object>& t) {
        return std::find(freshParts.begin(), freshParts.end(), t.get()) != freshParts.end();
    });
    hierarchyChanged();
    return result;
}

std::vector<Object*> Engine::templateParts() const {
    std::vector<Object*> out;
    for (const auto& t : templates_) out.push_back(t.get());
    return out;
}

}  // namespace engine
