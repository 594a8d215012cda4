#include "platform/core/Engine.h"

#include "platform/core/SceneFile.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace engine {

namespace {
// Live engines in the order they were made; the last one is current. A list rather than a link
// to the previous engine, so that engines may go in any order without leaving a dangling current.
std::vector<Engine*>& liveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}
constexpr double kMaxFrameGameTime = 1.0 / 3.0;
constexpr double kTimeEpsilon = 1e-6;

// The steady clock does not jump when the system time is changed, so the difference of two
// readings is never negative.
std::int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class T>
void eraseValue(std::vector<T>& v, const T& value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}
}  // namespace
std::vector<Object*> Scene::rootObjects() const {
    std::vector<Object*> out;
    if (!engine_) return out;
    for (const auto& o : engine_->objects_)
        if (o && o->scene_ == this && !o->parent_ && !o->destroyed_) out.push_back(o.get());
    return out;
}

namespace {
// The thread that made the last engine: the one that runs its frames (runOnMainThread).
std::atomic<std::thread::id> engineThread{};
}  // namespace

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
    engineThread.store(std::this_thread::get_id(), std::memory_order_release);
    liveEngines().push_back(this);
    current_ = this;
    clockStart_ = nowNanos();
}

Engine::~Engine() {
    try {
        shutdown();
    } catch (...) {
        log::exception(std::current_exception());
    }
    scheduler_.clearRoutines();
    templates_.clear();
    eraseValue(liveEngines(), this);
    current_ = liveEngines().empty() ? nullptr : liveEngines().back();
}

namespace {
struct MainThreadWork {
    std::mutex mutex;
    std::vector<std::function<void()>> queue;
    std::atomic<bool> pending{false};  // the queue holds work: a frame without any takes no lock
};
MainThreadWork& mainThreadWork() {
    static MainThreadWork* work = new MainThreadWork();  // workers may post until the process ends
    return *work;
}
}  // namespace

void runOnMainThread(std::function<void()> work) {
    if (!work) return;
    // Before any engine, the main thread is the log's.
    const std::thread::id mainThread = engineThread.load(std::memory_order_acquire);
    if (mainThread == std::this_thread::get_id() || (mainThread == std::thread::id() && log::onMainThread())) {
        work();
        return;
    }
    MainThreadWork& w = mainThreadWork();
    const std::lock_guard lock(w.mutex);
    w.queue.push_back(std::move(work));
    w.pending.store(true, std::memory_order_release);
}

void Engine::throwNoEngine() { throw Exception("no engine is running"); }

// --- Hooks, guarded: a failing component is reported and the frame goes on ---

template <class F>
void Engine::guarded(Component&, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        log::exception(e);
    } catch (...) {
        log::exception(std::current_exception());
    }
}

// The hook is a pointer to a virtual member of Component, so the call still reaches the override
// of the component's real type.
void Engine::callHook(Component& c, void (Component::*hook)()) {
    guarded(c, [&] { (c.*hook)(); });
}

// --- Objects ---

Object& Engine::newObject(std::string name) {
    hierarchyChanged();
    auto o = std::unique_ptr<Object>(new Object(*this, std::move(name), nextId_++));
    Object* raw = o.get();
    if (makingTemplate_) {
        raw->template_ = true;
        templates_.push_back(std::move(o));
    } else if (staging_) {
        raw->staged_ = true;
        raw->scene_ = &scenes_.active();
        staging_->objects.push_back(std::move(o));
    } else {
        raw->scene_ = &scenes_.active();
        addLive(std::move(o));
    }
    return *raw;
}

void Engine::addLive(std::unique_ptr<Object> object) {
    // The object remembers its place, so that sweepRemovals() finds it without a search. Whoever
    // moves entries of objects_ has to update slot_.
    object->slot_ = objects_.size();
    objects_.push_back(std::move(object));
}

Object& Engine::createObject(std::string name) { return newObject(std::move(name)); }

// Adds the component to the list of all components and to the step lists whose hook its type
// overrides, and notes its place in each. Must run once per component, or it would be stepped
// twice a frame.
void Engine::registerComponent(Component& c) {
    const HookMask& h = c.type_->hooks;
    const bool inList[kComponentLists] = {true, h.frame, h.physics, h.overlay};
    for (int k = 0; k < kComponentLists; ++k) {
        if (!inList[k]) continue;
        c.slots_[k] = componentLists_[k].size();
        componentLists_[k].push_back(&c);
    }
}

// Leaves a gap where the component was in each list it is in.
void Engine::unlist(Component& c) {
    for (int k = 0; k < kComponentLists; ++k) {
        std::vector<Component*>& list = componentLists_[k];
        const std::size_t slot = c.slots_[k];
        // For a list the component never joined, its slot is still 0, which is some other
        // component's place. Comparing the pointer tells these apart, and also makes a second call
        // for the same component harmless.
        if (slot < list.size() && list[slot] == &c) {
            list[slot] = nullptr;
            ++componentGaps_[k];
        }
    }
}

// Closes up a list once half of it is gaps, keeping the order; each entry moves at most once per
// halving, so removals stay cheap however many objects live.
void Engine::closeGaps() {
    constexpr std::size_t kMinGaps = 32;
    for (int k = 0; k < kComponentLists; ++k) {
        std::vector<Component*>& list = componentLists_[k];
        // A list being walked by runSteps() is left alone, since moving entries would upset its
        // index. Otherwise, 100 entries with 49 gaps stay as they are, and with 50 they are closed
        // up; fewer than 32 gaps are never worth the pass.
        if (steppingList_[k] || componentGaps_[k] < kMinGaps || componentGaps_[k] * 2 < list.size()) continue;
        std::size_t to = 0;
        for (Component* c : list) {
            if (!c) continue;
            c->slots_[k] = to;
            list[to++] = c;
        }
        list.resize(to);
        componentGaps_[k] = 0;
    }
    if (objectGaps_ >= kMinGaps && objectGaps_ * 2 >= objects_.size()) {
        std::size_t to = 0;
        for (auto& o : objects_) {
            if (!o) continue;
            o->slot_ = to;
            objects_[to++] = std::move(o);
        }
        objects_.resize(to);
        objectGaps_ = 0;
    }
}

void Engine::createComponent(Component& c) {
    pendingStart_.push_back(&c);
    startScanVersion_ = kNoScan;
    if (!c.object_->activeInHierarchy()) return;  // created when its object is activated
    c.created_ = true;
    callHook(c, &Component::onCreated);
    enableComponent(c);
}

// The single gate to onEnabled: it fires only for a created, enabled, living component on an
// active object, and not again until onDisabled has run. Callers may therefore call it freely
// whenever one of these conditions may have changed.
void Engine::enableComponent(Component& c) {
    if (c.enabledCalled_ || !c.created_ || !c.enabled_ || c.destroyed_ || !c.object_->activeInHierarchy()) return;
    // Set before the hook, so that a disable from inside onEnabled is recognised and gets its
    // onDisabled.
    c.enabledCalled_ = true;
    callHook(c, &Component::onEnabled);
}

// Does nothing unless onEnabled was called, so the two hooks stay paired however often an object
// is deactivated or removed.
void Engine::disableComponent(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    callHook(c, &Component::onDisabled);
}

// Creates the components that have never been active, enables the rest, then goes down into the
// children. Children that are switched off themselves are left out, with everything below them.
void Engine::activateHierarchy(Object& o) {
    std::vector<Component*> comps;
    // A hook may add components or children, which could reallocate the vectors, so copies are
    // walked. The pointers stay valid because removed components are freed only at the end of the
    // frame.
    for (auto& c : o.components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (!o.activeInHierarchy()) return;  // a hook deactivated it again
        if (c->destroyed_) continue;
        if (!c->created_) {
            c->created_ = true;
            callHook(*c, &Component::onCreated);
        }
        enableComponent(*c);
    }
    std::vector<Object*> children = o.children_;
    for (Object* child : children)
        if (child->active_) activateHierarchy(*child);
}

// The counterpart of activateHierarchy(), parent before children. Routines end for good here and
// do not resume on reactivation, whereas delayed calls are not touched and still come due while
// the object is inactive.
void Engine::deactivateHierarchy(Object& o) {
    std::vector<Component*> comps;
    for (auto& c : o.components_) comps.push_back(c.get());
    for (Component* c : comps) {
        stopRoutines(*c);
        disableComponent(*c);
    }
    std::vector<Object*> children = o.children_;
    for (Object* child : children)
        if (child->active_) deactivateHierarchy(*child);
}

// A removed copy fits its template while it has the template's shape: the same children in the
// same order, and on each part the same component types in the same order, each of a type that can
// be constructed afresh in place.
bool Engine::fitsPrototype(const Object& copy, const Object& prototype) const {
    std::size_t k = 0;
    for (const auto& c : prototype.components_) {
        if (c->destroyed_) continue;
        if (k >= copy.components_.size() || copy.components_[k]->type_ != c->type_ || !c->type_->renew) return false;
        const Component& mine = *copy.components_[k];
        if (std::type_index(typeid(mine)) != c->type_->type) return false;  // a subclass is made afresh
        ++k;
    }
    if (k != copy.components_.size()) return false;
    k = 0;
    for (const Object* child : prototype.children_) {
        if (child->destroyed_) continue;
        if (k >= copy.children_.size() || !fitsPrototype(*copy.children_[k], *child)) return false;
        ++k;
    }
    return k == copy.children_.size();
}

// Takes a removed copy's objects out of the live list into its template's spares, parents first,
// each component constructed afresh (what freeing it and making a new one would leave).
void Engine::keepSpareCopy(Object& root) {
    SpareCopies& spares = spareCopies_[root.prototype_];
    std::size_t parts = 0;
    auto count = [&](auto& self, const Object& part) -> void {
        ++parts;
        for (const Object* child : part.children_) self(self, *child);
    };
    count(count, root);
    if (spares.parts != parts) {  // the template has changed shape: the older copies no longer fit
        spares.objects.clear();
        spares.parts = parts;
    }
    auto keep = [&](auto& self, Object& part) -> void {
        for (auto& c : part.components_) {
            const ComponentType* type = c->type_;
            type->renew(*c);
            c->type_ = type;  // its type stays known while it waits (fitsPrototype)
            c->object_ = &part;
        }
        const std::size_t slot = part.slot_;
        spares.objects.push_back(std::move(objects_[slot]));
        ++objectGaps_;
        for (Object* child : part.children_) self(self, *child);
    };
    keep(keep, root);
}

// The objects of a hierarchy as instantiate copies it (removed parts left out).
std::size_t Engine::partCount(const Object& o) {
    std::size_t n = 1;
    for (const Object* child : o.children_)
        if (!child->destroyed_) n += partCount(*child);
    return n;
}

// A spare object set up as newObject and instantiate set up a new copy of `src`.
Object& Engine::reviveObject(std::unique_ptr<Object> part, const Object& src, Object* parent) {
    hierarchyChanged();
    Object& o = *part;
    o.id_ = nextId_++;
    o.name_.assign(src.name_);
    if (!parent) o.name_.append("(Clone)");
    o.tag_.assign(src.tag_);
    o.active_ = src.active_;
    o.destroyed_ = false;
    o.staged_ = false;
    o.template_ = false;
    o.delayedRemovals_ = 0;
    o.scene_ = parent ? parent->scene_ : &scenes_.active();
    o.parent_ = parent;
    o.children_.clear();
    o.transform_.localPosition = src.transform_.localPosition;
    o.transform_.localRotation = src.transform_.localRotation;
    o.transform_.localScale = src.transform_.localScale;
    o.source_ = src.source_;
    o.prototype_ = nullptr;
    if (parent) parent->children_.push_back(&o);
    addLive(std::move(part));
    return o;
}

Object& Engine::instantiate(const Object& original, std::optional<Vec3> position, std::optional<Quat> rotation,
                            Object* parent) {
    if (copyWork_.size() <= copyDepth_) copyWork_.push_back(std::make_unique<CopyWork>());
    CopyWork& work = *copyWork_[copyDepth_];
    struct Depth {
        std::size_t& depth;
        ~Depth() { --depth; }
    } depth{++copyDepth_};
    CopyMap& map = work.map;
    auto& copies = work.copies;
    auto& made = work.made;
    map.clear();
    copies.clear();
    made.clear();

    // A copy of a template may take the storage of a removed one (spareCopies_).
    std::vector<std::unique_ptr<Object>>* spares = nullptr;
    std::size_t nextSpare = 0;
    if (original.template_ && !original.parent_ && !makingTemplate_ && !staging_) {
        auto it = spareCopies_.find(&original);
        if (it != spareCopies_.end() && !it->second.objects.empty()) {
            SpareCopies& kept = it->second;
            const std::size_t parts = partCount(original);
            const std::size_t first = kept.objects.size() >= parts ? kept.objects.size() - parts : 0;
            if (kept.parts == parts && fitsPrototype(*kept.objects[first], original)) {
                spares = &kept.objects;
                nextSpare = first;
            } else {
                kept.objects.clear();  // the template has changed shape since
            }
        }
    }
    const std::size_t firstSpare = nextSpare;

    // The hierarchy first, so that every reference inside it can be mapped.
    auto copyTree = [&](auto& self, const Object& src, Object* dstParent) -> Object& {
        Object* made_ = nullptr;
        if (spares) {
            made_ = &reviveObject(std::move((*spares)[nextSpare++]), src, dstParent);
        } else {
            Object& dst = newObject(dstParent ? src.name_ : src.name_ + "(Clone)");
            dst.tag_ = src.tag_;
            dst.active_ = src.active_;
            dst.transform_.localPosition = src.transform_.localPosition;
            dst.transform_.localRotation = src.transform_.localRotation;
            dst.transform_.localScale = src.transform_.localScale;
            dst.source_ = src.source_;
            if (dstParent) {
                dst.parent_ = dstParent;
                dst.scene_ = dstParent->scene_;
                dstParent->children_.push_back(&dst);
            }
            made_ = &dst;
        }
        Object& dst = *made_;
        made.emplace_back(&src, &dst);
        map.add(&src, &dst);
        for (Object* child : src.children_)
            if (!child->destroyed_) self(self, *child, &dst);
        return dst;
    };
    Object& root = copyTree(copyTree, original, nullptr);
    if (spares) spares->resize(firstSpare);
    root.prototype_ = original.template_ && !original.parent_ ? &original : original.prototype_;

    hierarchyChanged();
    if (parent) {
        root.parent_ = parent;
        parent->children_.push_back(&root);
        for (auto& [src, dst] : made) dst->scene_ = parent->scene_;
    } else {
        root.transform_.localPosition = original.transform_.position();
        root.transform_.localRotation = original.transform_.rotation();
    }
    if (position) root.transform_.setPosition(*position);
    if (rotation) root.transform_.setRotation(*rotation);

    // Then the components, attached without hooks until every field is copied.
    for (auto& [src, dst] : made) {
        std::size_t k = 0;
        for (const auto& c : src->components_) {
            if (c->destroyed_) continue;
            const ComponentType& type = *c->type_;
            Component* nc = nullptr;
            if (spares) {
                nc = dst->components_[k++].get();  // constructed afresh when it was kept
            } else {
                if (!type.create) throw Exception("cannot copy a component of type " + type.name + ": it has no default constructor");
                std::unique_ptr<Component> fresh = type.create();
                nc = fresh.get();
                dst->components_.push_back(std::move(fresh));
            }
            nc->object_ = dst;
            nc->type_ = &type;
            nc->enabled_ = c->enabled_;
            map.add(c.get(), nc);
            copies.emplace_back(c.get(), nc);
        }
    }
    map.seal();
    for (auto& [from, to] : copies)
        for (const FieldInfo& f : from->type_->fields) f.copy(*from, *to, map);

    if (!root.staged_ && !root.template_) {
        for (auto& [from, to] : copies) registerComponent(*to);
        for (auto& [from, to] : copies)
            if (!to->destroyed_) createComponent(*to);
    }
    return root;
}

void Engine::markForRemoval(Object& o) {
    if (o.destroyed_) return;
    hierarchyChanged();
    std::vector<Object*>& stack = markStack_;
    stack.clear();
    stack.push_back(&o);
    while (!stack.empty()) {
        Object* x = stack.back();
        stack.pop_back();
        x->destroyed_ = true;
        for (auto& c : x->components_) c->destroyed_ = true;
        stack.insert(stack.end(), x->children_.begin(), x->children_.end());
    }
    pendingRemovals_.push_back(&o);
}

// A positive delay counts in game time, so it stretches with a slow time scale and stands still at
// scale 0. Otherwise the object is flagged immediately.
void Engine::destroy(Object& object, float delay) {
    if (object.template_) throw Exception("templates are not removed: \"" + object.name_ + "\"");
    if (delay > 0) {
        delayedRemovals_.push_back({&object, nullptr, time_.time + delay});
        // Counted on the object, so that the sweep searches delayedRemovals_ only when something
        // that goes has an entry there.
        ++object.delayedRemovals_;
        return;
    }
    markForRemoval(object);
}

// Removes one component and leaves its object. A second immediate request does nothing, so the
// component is queued on its own at most once.
void Engine::destroy(Component& component, float delay) {
    if (delay > 0) {
        delayedRemovals_.push_back({nullptr, &component, time_.time + delay});
        ++component.delayedRemovals_;
        return;
    }
    if (component.destroyed_) return;
    hierarchyChanged();
    component.destroyed_ = true;
    pendingComponentRemovals_.push_back(&component);
}

void Engine::keepAcrossLoads(Object& object) {
    hierarchyChanged();
    Object& root = object.root();
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {
        Object* x = stack.back();
        stack.pop_back();
        x->scene_ = &scenes_.persistent();
        stack.insert(stack.end(), x->children_.begin(), x->children_.end());
    }
}

// Returns the first match in the order of objects_, or null. Inactive objects are not found, and
// neither are staged ones or templates, as these are not in objects_.
Object* Engine::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o && !o->destroyed_ && o->name_ == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

Object* Engine::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o && !o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<Object*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    for (const auto& o : objects_)
        if (o && !o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

// Unlike the searches, this includes inactive objects; those flagged for removal are left out.
std::vector<Object*> Engine::allObjects() const {
    std::vector<Object*> out;
    for (const auto& o : objects_)
        if (o && !o->destroyed_) out.push_back(o.get());
    return out;
}

// --- Removal at the end of the frame ---

void Engine::sweepRemovals() {
    // A hook that ends the frame again (shutdown) leaves its removals to the pass under way.
    if (sweeping_) return;
    sweeping_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{sweeping_};
    // The working lists trade buffers with the pending ones, so that a pass allocates nothing
    // once they have grown; an object or component taken in a round is marked with its number.
    std::vector<Object*>& objects = sweepObjects_;
    std::vector<Component*>& comps = sweepComponents_;
    std::vector<Object*>& gone = sweepGone_;
    std::vector<Object*>& stack = sweepStack_;
    while (!pendingRemovals_.empty() || !pendingComponentRemovals_.empty()) {
        const std::uint64_t round = ++sweepRound_;
        objects.clear();
        objects.swap(pendingRemovals_);
        comps.clear();
        comps.swap(pendingComponentRemovals_);

        // Every object of the removed hierarchies, parents first.
        gone.clear();
        for (Object* o : objects) {
            stack.clear();
            stack.push_back(o);
            while (!stack.empty()) {
                Object* x = stack.back();
                stack.pop_back();
                if (x->sweptIn_ == round) continue;
                x->sweptIn_ = round;
                gone.push_back(x);
                for (auto it = x->children_.rbegin(); it != x->children_.rend(); ++it) stack.push_back(*it);
            }
        }
        for (Object* o : gone)
            for (auto& c : o->components_) comps.push_back(c.get());
        for (Component* c : comps) c->sweptIn_ = round;

        // Hooks first, while everything still exists; they may remove more (next round).
        for (Component* c : comps) {
            scheduler_.forget(*c);
            disableComponent(*c);
            if (c->created_) {
                c->created_ = false;
                callHook(*c, &Component::onDestroyed);
            }
            scheduler_.forget(*c);
            c->lifetime_.reset();  // callback lists skip it from now on
            c->lifetimeOver_ = true;
        }
        // An object the hooks put under a dying one goes with it, in the next round; it is cut
        // loose first so that it never points at a freed parent.
        for (Object* o : gone) {
            for (Object* child : o->children_) {
                if (child->sweptIn_ == round) continue;
                child->parent_ = nullptr;
                refreshSteps(*child);
                child->destroyed_ = false;  // so that it is marked with its whole hierarchy
                markForRemoval(*child);
            }
        }
        for (Object* o : gone) physics_->forget(*o);

        // Out of the lists: each removed entry leaves a gap, so the cost is that of what goes.
        auto deadObject = [&](const Object* o) { return o->sweptIn_ == round; };
        auto deadComponent = [&](const Component* c) { return c->sweptIn_ == round; };
        bool unstarted = false, delayed = false;
        for (Component* c : comps) {
            unlist(*c);
            unstarted = unstarted || !c->started_;
            delayed = delayed || c->delayedRemovals_ > 0;
        }
        for (Object* o : gone) delayed = delayed || o->delayedRemovals_ > 0;
        if (unstarted)  // only components that have not started wait for their start step
            std::erase_if(pendingStart_, [&](Component* c) { return deadComponent(c); });
        if (delayed) {
            std::erase_if(delayedRemovals_, [&](const DelayedRemoval& d) {
                return (d.object && deadObject(d.object)) || (d.component && deadComponent(d.component));
            });
        }

        // Components removed on their own, from objects that stay.
        for (Component* c : comps) {
            Object* o = c->object_;
            if (deadObject(o)) continue;
            std::erase_if(o->components_, [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        // Whole hierarchies: unlink from surviving parents (the roots, and any object a hook moved
        // under a parent that stays), then free, or keep a copy of a template for the next one.
        for (Object* o : gone)
            if (o->parent_ && !deadObject(o->parent_)) eraseValue(o->parent_->children_, o);
        for (Object* o : gone)
            if (!o->parent_ && o->prototype_ && o->prototype_->template_ && !o->staged_ && !o->template_ &&
                o->slot_ < objects_.size() && objects_[o->slot_].get() == o && fitsPrototype(*o, *o->prototype_))
                keepSpareCopy(*o);
        for (Object* o : gone) {
            const std::size_t slot = o->slot_;
            if (slot < objects_.size() && objects_[slot].get() == o) {
                objects_[slot].reset();
                ++objectGaps_;
            }
        }
        closeGaps();
        hierarchyChanged();
    }
    scheduler_.dropEnded();
}

// --- Scenes (the set, SceneSet.cpp, keeps them) and templates ---

void Engine::loadBuildList() {
    BuildList list = readBuildList(options_.contentDir);
    setBuildList(std::move(list.scenes), std::move(list.levels), list.rules);
}

// Returns the template of that name, reading its file on first use and the stored object from then
// on. Throws if there is no such file or it cannot be read.
Object& Engine::templateObject(std::string_view name) {
    if (auto it = templateByName_.find(name); it != templateByName_.end()) return *it->second;
    std::filesystem::path file = std::filesystem::path(options_.contentDir) / "templates" / (std::string(name) + ".json");
    if (!std::filesystem::exists(file)) throw FieldError("template \"" + std::string(name) + "\" not found (" + file.string() + ")");
    std::size_t before = templates_.size();
    // Loading one template may lead to another, so the previous value is put back and not simply
    // set to false.
    bool wasMaking = makingTemplate_;
    makingTemplate_ = true;
    try {
        SceneFileLoader loader(*this, file.string());
        Object& root = loader.loadTemplate(std::string(name), templateByName_);
        makingTemplate_ = wasMaking;
        return root;
    } catch (...) {
        makingTemplate_ = wasMaking;
        // Undoes everything made since the call began, including templates loaded on the way. The
        // names go first, while the pointers can still be compared with their owners; otherwise
        // later lookups would return freed objects.
        for (std::size_t i = before; i < templates_.size(); ++i)
            std::erase_if(templateByName_, [&](const auto& kv) { return kv.second == templates_[i].get(); });
        templates_.resize(before);
        throw;
    }
}

// --- Removals with a delay, due in the routine phase ---

void Engine::runDelayedRemovals() {
    std::vector<DelayedRemoval> due;
    std::erase_if(delayedRemovals_, [&](const DelayedRemoval& d) {
        if (time_.time + kTimeEpsilon < d.due) return false;
        due.push_back(d);
        return true;
    });
    for (const auto& d : due) {
        if (d.object) {
            --d.object->delayedRemovals_;
            markForRemoval(*d.object);
        }
        if (d.component) {
            --d.component->delayedRemovals_;
            destroy(*d.component);
        }
    }
}

// --- The frame ---

void Engine::addFrameHook(FramePhase phase, std::function<void()> hook) {
    frameHooks_[static_cast<int>(phase)].push_back(std::move(hook));
}

// The application's hooks of one phase, each guarded like a component's step, so that the frame
// (removals, a scene switch) always goes on.
void Engine::runFrameHooks(FramePhase phase) {
    for (auto& hook : frameHooks_[static_cast<int>(phase)]) {
        try {
            hook();
        } catch (...) {
            log::exception(std::current_exception());
        }
    }
}

void Engine::advanceClock() {
    double dt = options_.frameStep;
    if (options_.frameDuration) {
        dt = std::max(0.0, options_.frameDuration());
    } else if (options_.realClock) {
        std::int64_t now = nowNanos();
        dt = static_cast<double>(now - clockStart_) * 1e-9;
        clockStart_ = now;
    }
    time_.timeScale = std::max(0.0f, time_.timeScale);
    time_.unscaledDeltaTime = static_cast<float>(dt);
    time_.realtimeSinceStartup += dt;
    double gameDt = std::min(dt, kMaxFrameGameTime);
    time_.unscaledTime += gameDt;
    time_.deltaTime = static_cast<float>(gameDt * time_.timeScale);
    time_.time += gameDt * time_.timeScale;
    ++time_.frameCount;
    // A scene switched in at the end of the last frame counts its time from the start of this one,
    // so that every reader sees 0 in its first frame whatever the frame's duration.
    scenes_.beginFrame(time_.time);
}

void Engine::runStartSteps() {
    // The batch and the pending list trade buffers, so that a frame in which components wait
    // (on inactive objects) allocates nothing once both have grown. Start steps may queue more
    // components: they go to pendingStart_, never into the batch being walked.
    std::vector<Component*>& batch = startBatch_;
    // Those still waiting are on inactive objects, or disabled: until the hierarchy changes
    // (or one is added), the last pass's answer holds and the frame skips the pass.
    if (startScanVersion_ == hierarchyVersion_) return;
    for (;;) {
        if (pendingStart_.empty()) {
            startScanVersion_ = hierarchyVersion_;
            return;
        }
        batch.clear();
        batch.swap(pendingStart_);
        std::size_t waiting = 0;  // kept in place at the front of the batch
        bool ran = false;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            Component* c = batch[i];
            if (c->destroyed_ || c->started_) continue;
            if (!c->created_ || !c->isActiveAndEnabled()) {
                batch[waiting++] = c;
                continue;
            }
            c->started_ = true;
            refreshSteps(*c);
            ran = true;
            callHook(*c, &Component::onStart);
        }
        pendingStart_.insert(pendingStart_.begin(), batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(waiting));
        if (!ran) {
            startScanVersion_ = hierarchyVersion_;
            return;
        }
    }
}

// Tells the components of self about other; the caller calls it once each way. If just one of the
// two is flagged for removal, the event is still delivered.
void Engine::deliverPhysicsEvent(Object& self, Object& other, bool trigger) {
    if (self.destroyed_ && other.destroyed_) return;
    // The components the object has now; a hook may add more (they hear the next event), and
    // none leaves the list before the end of the frame, so walking it by index is safe.
    const std::size_t count = self.components_.size();
    bool listens = false;
    for (std::size_t i = 0; i < count && !listens; ++i) {
        const HookMask& h = self.components_[i]->type_->hooks;
        listens = trigger ? h.trigger : h.contact;
    }
    if (!listens) return;
    // One record, refilled: its texts keep their capacity from event to event.
    Collision& info = collision_;
    info.other = &other;
    info.otherName.assign(other.name_);
    info.otherTag.assign(other.tag_);
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = self.components_[i].get();
        if (!c->started_ || !c->isActiveAndEnabled()) continue;
        if (trigger && c->type_->hooks.trigger) guarded(*c, [&] { c->onTriggerEntered(info); });
        if (!trigger && c->type_->hooks.contact) guarded(*c, [&] { c->onContactStarted(info); });
    }
}

void Engine::setPhysics(std::shared_ptr<PhysicsWorld> physics) {
    physics_ = physics ? std::move(physics) : std::make_shared<NullPhysicsWorld>();
}

void Engine::runPhysicsSteps() {
    physicsAccumulator_ += time_.deltaTime;
    float frameDelta = time_.deltaTime;
    std::vector<PhysicsWorld::Event>& events = physicsEvents_;
    while (physicsAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime && time_.fixedDeltaTime > 0) {
        physicsAccumulator_ -= time_.fixedDeltaTime;
        time_.deltaTime = time_.fixedDeltaTime;
        runSteps<&Component::onPhysicsStep>(PhysicsSteps);
        events.clear();
        physics_->step(time_.fixedDeltaTime, events);
        for (const auto& e : events) {
            bool trigger = e.kind == PhysicsWorld::Event::Kind::TriggerEntered;
            deliverPhysicsEvent(*e.a, *e.b, trigger);
            deliverPhysicsEvent(*e.b, *e.a, trigger);
        }
    }
    time_.deltaTime = frameDelta;
}


// Calls the hook of every started, active and enabled component of a step list, in order (those
// added by the calls have not started, so none of them is called in this pass). A pass
// over a list without gaps reads an entry and its component's step flag and calls; a list with
// gaps (removals at the end of earlier frames) is closed up by the pass as it goes, so that they
// cost the frame nothing. Hooks may add entries (the vector may grow); removals leave their gaps
// at the end of the frame, after every pass.
template <void (Component::*Hook)()>
void Engine::runSteps(ComponentList k) {
    std::vector<Component*>& list = componentLists_[k];
    steppingList_[k] = true;
    if (componentGaps_[k] == 0) {
        // Entries added by the calls have not started, so the pass need not reach them.
        const std::size_t count = list.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = list[i];
            if (c && c->steps_) guarded(*c, [c] { (c->*Hook)(); });  // a shutdown in a hook leaves gaps
        }
    } else {
        std::size_t to = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i];
            if (!c) {
                if (componentGaps_[k] > 0) --componentGaps_[k];
                continue;
            }
            if (to != i) {
                list[to] = c;
                list[i] = nullptr;
                c->slots_[k] = to;
            }
            ++to;
            if (c->steps_) guarded(*c, [c] { (c->*Hook)(); });
        }
        list.resize(to);
    }
    steppingList_[k] = false;
}

void Engine::refreshSteps(Component& c) {
    c.steps_ = c.started_ && c.enabled_ && c.object_->activeInHierarchy();
}

void Engine::refreshSteps(Object& o) {
    for (auto& c : o.components_) refreshSteps(*c);
    for (Object* child : o.children_) refreshSteps(*child);
}

void Engine::runOverlay() {
    runFrameHooks(FramePhase::OverlayBegin);
    runSteps<&Component::onOverlay>(OverlaySteps);
    runFrameHooks(FramePhase::OverlayEnd);
}

void Engine::endFrame() {
    sweepRemovals();
    if (scenes_.switchRequested()) {
        runStartSteps();
        sweepRemovals();
        scenes_.performSwitch();
    }
}

void Engine::runFrame() {
    if (shutDown_) return;
    advanceClock();
    runFrameHooks(FramePhase::Input);
    runFrameHooks(FramePhase::Players);
    runFrameHooks(FramePhase::Notices);
    std::vector<std::function<void()>> posted;
    if (MainThreadWork& w = mainThreadWork(); w.pending.load(std::memory_order_acquire)) {
        const std::lock_guard lock(w.mutex);
        posted.swap(w.queue);
        w.pending.store(false, std::memory_order_relaxed);
    }
    for (auto& work : posted) {
        try {
            work();
        } catch (...) {
            log::exception(std::current_exception());
        }
    }
    runStartSteps();
    runPhysicsSteps();
    runSteps<&Component::onFrame>(FrameSteps);
    scheduler_.runRoutines();
    scheduler_.runTimers();
    runDelayedRemovals();
    runOverlay();
    endFrame();
    runFrameHooks(FramePhase::Sound);
    runFrameHooks(FramePhase::Present);
    runFrameHooks(FramePhase::Report);
}

// Reaches each created component that overrides the hook, also on inactive objects. The list is
// copied first because a hook may add components.
void Engine::notifyApplicationPause(bool paused) {
    std::vector<Component*> comps;
    for (Component* c : components_)
        if (c && c->type_->hooks.pause && c->created_ && !c->destroyed_) comps.push_back(c);
    for (Component* c : comps) guarded(*c, [&] { c->onApplicationPause(paused); });
}

void Engine::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    std::vector<Component*> comps;
    for (Component* c : components_)
        if (c && c->type_->hooks.quit && c->created_) comps.push_back(c);
    for (Component* c : comps) callHook(*c, &Component::onQuit);
    for (const auto& o : objects_)
        if (o && !o->parent_) markForRemoval(*o);
    sweepRemovals();
    scheduler_.clearTimers();
}

// --- Operations by name ---

bool Engine::callOperation(Object& target, std::string_view operation, const std::optional<std::string>& text) {
    // The components the object has now; one that an operation adds is not called, and none
    // leaves the list before the end of the frame, so walking it by index is safe.
    const std::size_t count = target.components_.size();
    bool received = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = target.components_[i].get();
        if (const OperationInfo* op = c->type_->operation(operation)) {
            received = true;
            guarded(*c, [&] { op->call(*c, text); });
        }
    }
    if (!received) log::warning("SendMessage " + std::string(operation) + " has no receiver on \"" + target.name_ + "\"!");
    return received;
}

// Looks the object up with find(), so an inactive object counts as not found and the first of
// several with the same name gets the message.
bool Engine::sendMessage(std::string_view objectName, std::string_view operation, const std::optional<std::string>& text) {
    Object* target = find(objectName);
    if (!target) {
        log::warning("SendMessage: object " + std::string(objectName) + " not found!");
        return false;
    }
    return callOperation(*target, operation, text);
}

void Engine::invoke(const OperationBinding& binding) {
    if (!binding.target) {
        log::warning("Binding of " + binding.operation + " has no target");
        return;
    }
    callOperation(*binding.target, binding.operation, binding.argument);
}

}  // namespace engine
