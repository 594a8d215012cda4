/*
 * Turns requests for a scene into the set of live objects. The load functions only record what is
 * wanted; performSwitch then runs stage, which builds the new objects apart from the live ones,
 * clears the active scene's objects and hands the result to commit. Staging and committing share
 * the engine's staging pointer and the single active scene record, which is reused for every
 * scene, so the order of these steps matters. The level queries work from the build list, and from
 * the level list when there is one.
 */
#include "platform/core/SceneSet.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneFile.h"
#include "platform/log/Log.h"

#include <algorithm>

namespace engine {

SceneSet::SceneSet(Engine& engine) : engine_(engine) {
    active_.engine_ = &engine;
    persistent_.engine_ = &engine;
    persistent_.name_ = "DontDestroyOnLoad";
}

void SceneSet::setBuildList(std::vector<SceneInfo> scenes, std::vector<LevelInfo> levels, LevelRules rules) {
    // Position overrides whatever index the caller filled in, so an index found through sceneInfo
    // can be used directly as a subscript of buildList_.
    for (std::size_t i = 0; i < scenes.size(); ++i) scenes[i].index = static_cast<int>(i);
    buildList_ = std::move(scenes);
    levels_ = std::move(levels);
    levelRules_ = rules;
}

int SceneSet::levelCount() const {
    // Without level data the first two scenes don't count: five scenes give three levels, and a
    // single scene gives 0 rather than -1.
    return levels_.empty() ? std::max(0, sceneCount() - 2) : static_cast<int>(levels_.size());
}

// Numbers start at 1, and 0 means "not a level". Without level data, index 2 is level 1; with it,
// the scene's place in levels_ counts, not its build index.
int SceneSet::levelNumber(int index) const {
    if (!canLoadScene(index)) return 0;
    if (levels_.empty()) return index >= 2 ? index - 1 : 0;
    const std::string& name = buildList_[static_cast<std::size_t>(index)].name;
    for (std::size_t i = 0; i < levels_.size(); ++i)
        if (levels_[i].scene == name) return static_cast<int>(i) + 1;
    return 0;
}

const SceneInfo* SceneSet::firstLevel() const { return levels_.empty() ? nullptr : sceneInfo(levels_.front().scene); }

const SceneInfo* SceneSet::nextOf(int index) const {
    // The plain order: the scene after this one (after none, scene 0, for a menu outside any scene).
    if (levels_.empty()) return canLoadScene(index + 1) ? &buildList_[static_cast<std::size_t>(index + 1)] : nullptr;
    const int level = levelNumber(index);
    if (level == 0) return nullptr;
    const std::string& next = levels_[static_cast<std::size_t>(level - 1)].next;
    return next.empty() ? nullptr : sceneInfo(next);
}

bool SceneSet::isLastLevel(int index) const {
    if (levels_.empty()) return canLoadScene(index) && index + 1 == sceneCount();
    const int level = levelNumber(index);
    return level > 0 && level == levelCount();
}

void SceneSet::setSceneBuilder(std::string sceneName, std::function<void(Engine&)> builder) {
    builders_[std::move(sceneName)] = std::move(builder);
}

const SceneInfo* SceneSet::sceneInfo(std::string_view name) const {
    for (const auto& s : buildList_)
        if (s.name == name) return &s;
    return nullptr;
}

void SceneSet::loadScene(int index) {
    if (!canLoadScene(index)) {
        log::error("Scene with build index " + std::to_string(index) + " couldn't be loaded: it is not in the build list");
        return;
    }
    // A later request in the same frame overwrites this one, so the last valid call wins.
    requested_ = index;
}

void SceneSet::loadScene(std::string_view name) {
    const SceneInfo* info = sceneInfo(name);
    if (!info) {
        log::error("Scene '" + std::string(name) + "' couldn't be loaded: it is not in the build list");
        return;
    }
    requested_ = info->index;
}

std::shared_ptr<SceneLoad> SceneSet::loadSceneAsync(int index) {
    auto load = std::make_shared<SceneLoad>();
    load->index_ = index;
    if (!canLoadScene(index)) {
        log::error("Scene with build index " + std::to_string(index) + " couldn't be loaded: it is not in the build list");
        load->failed_ = true;
        load->done_ = true;
        return load;
    }
    // Whoever still holds the older handle sees it finish as failed instead of waiting forever. A
    // bad index returns above, so it leaves a pending load untouched.
    if (asyncLoad_) asyncLoad_->failed_ = asyncLoad_->done_ = true;  // superseded
    asyncLoad_ = load;
    asyncStaged_.reset();
    return load;
}

std::shared_ptr<SceneLoad> SceneSet::loadSceneAsync(std::string_view name) {
    const SceneInfo* info = sceneInfo(name);
    // An unknown name becomes -1, which the index overload rejects with an already finished,
    // failed handle, so the result is never null.
    return loadSceneAsync(info ? info->index : -1);
}

// Reads a scene with the engine's new objects going into it rather than live.
std::unique_ptr<SceneSet::Staged> SceneSet::stage(int index) {
    auto staged = std::make_unique<Staged>();
    staged->info = buildList_.at(static_cast<std::size_t>(index));
    // The previous target is put back on both the normal and the throwing path; otherwise later
    // objects would go into a Staged that no longer exists.
    Staged* previous = engine_.staging_;
    engine_.staging_ = staged.get();
    try {
        // A registered builder takes precedence over the scene's file. With neither, the scene is
        // simply empty.
        if (auto it = builders_.find(staged->info.name); it != builders_.end()) {
            it->second(engine_);
        } else if (!staged->info.file.empty()) {
            SceneFileLoader(engine_, staged->info.file).loadScene();
        }
    } catch (...) {
        engine_.staging_ = previous;
        throw;
    }
    engine_.staging_ = previous;
    return staged;
}

void SceneSet::commit(std::unique_ptr<Staged> staged) {
    active_.buildIndex_ = staged->info.index;
    active_.name_ = staged->info.name;
    loadTime_ = engine_.time_.time;
    clockStarts_ = true;
    ++engine_.scenesCommitted_;
    engine_.hierarchyChanged();
    std::vector<Component*> comps;
    for (auto& o : staged->objects) {
        o->staged_ = false;
        // Parents come before children in the list, so a parent's scene is already set when its
        // child copies it.
        o->scene_ = o->parent_ ? o->parent_->scene_ : &active_;
        for (auto& c : o->components_) comps.push_back(c.get());
        engine_.addLive(std::move(o));
    }
    // Every component is registered before the first is created. Creating one may destroy another,
    // hence the check in the second loop.
    for (Component* c : comps) engine_.registerComponent(*c);
    for (Component* c : comps)
        if (!c->destroyed_) engine_.createComponent(*c);
}

void SceneSet::loadFirstScene() {
    if (buildList_.empty()) throw Exception("the build list has no scenes");
    commit(stage(0));
}

void SceneSet::readScene(int index) {
    if (!canLoadScene(index)) throw Exception("no scene with build index " + std::to_string(index));
    // Read, then dropped: nothing of it was ever live. The load that follows gives the warnings.
    engine_.readingOnly_ = true;
    try {
        // The returned scene is discarded at the end of this statement, while readingOnly_ is
        // still set.
        stage(index);
    } catch (...) {
        engine_.readingOnly_ = false;
        throw;
    }
    engine_.readingOnly_ = false;
}

void SceneSet::performSwitch() {
    std::unique_ptr<Staged> staged;
    std::shared_ptr<SceneLoad> asyncDone;
    if (requested_) {
        int index = *requested_;
        // Cleared before reading, so a scene that fails is not tried again each frame.
        requested_.reset();
        try {
            staged = stage(index);
        } catch (const std::exception& e) {
            log::error(std::string("Scene '") + buildList_[static_cast<std::size_t>(index)].name + "' failed to load: " + e.what());
            return;
        }
    } else if (asyncLoad_) {
        if (!asyncStaged_) {
            // First frame of an asynchronous load: read the scene; switch at the end of the next frame.
            try {
                asyncStaged_ = stage(asyncLoad_->index_);
                asyncLoad_->staged_ = true;
            } catch (const std::exception& e) {
                log::error(std::string("Scene '") + buildList_[static_cast<std::size_t>(asyncLoad_->index_)].name +
                           "' failed to load: " + e.what());
                asyncLoad_->failed_ = asyncLoad_->done_ = true;
                asyncLoad_.reset();
            }
            return;
        }
        staged = std::move(asyncStaged_);
        // Moving the handle out empties asyncLoad_ before the commit, so a new asynchronous
        // request made during it cannot mark this load as superseded.
        asyncDone = std::move(asyncLoad_);
    } else {
        return;
    }
    // Must come before commit: new objects also point at active_, so marking afterwards would
    // remove them too. Only roots are marked, and objects of the persistent scene don't match.
    for (const auto& o : engine_.objects_)
        if (o && o->scene_ == &active_ && !o->parent_) engine_.markForRemoval(*o);
    engine_.sweepRemovals();
    commit(std::move(staged));
    if (asyncDone) asyncDone->done_ = true;
}

}  // namespace engine
