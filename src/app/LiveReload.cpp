/*
 * Turns file changes under the content folder into fresh reads of the scenes, templates and
 * resources the running engine uses. A frame hook reports the outcome of the last scene switch,
 * then hands each changed path to fileChanged, which picks a handler by top folder and extension.
 * Handlers that read the file themselves catch its exceptions and end in failed; successes end in
 * reloaded. Both share the error text that the on-screen notice draws.
 */
#include "app/LiveReload.h"

#include "localization/Localizator.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/gui/Gui.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/watch/FileWatch.h"

#include <filesystem>
#include <utility>

namespace game {

namespace fs = std::filesystem;

namespace {

// Shows the last reload error at the top of the screen while it stands.
class ReloadNotice : public engine::Component {
public:
    const LiveReload* reload = nullptr;
    void onOverlay() override {
        if (!reload || reload->lastError().empty()) return;
        engine::gui::Gui& gui = engine::gui::current();
        const float width = static_cast<float>(engine::device().screenWidth());
        gui.box({0, 0, width, 64}, "");
        engine::gui::Style style = gui.skin().label;
        // The style is a copy, so the red tint stays on this label and doesn't leak into the skin.
        style.textColor = engine::Color{1, 0.45f, 0.4f, 1};
        gui.label({8, 4, width - 16, 60}, "live reload: " + reload->lastError(), style);
    }
};

// Takes a resource path without its extension, as fileChanged builds it, since that is how the
// localizer's names are compared here.
bool isLocalization(const std::string& resourcePath) {
    if (resourcePath == Localizator::basic_filename) return true;
    for (const std::string& name : Localizator::ext_filenames)
        if (resourcePath == name) return true;
    return false;
}

}  // namespace

LiveReload::LiveReload(engine::Engine& engine, std::string contentDir, std::unique_ptr<engine::FileWatcher> watcher)
    : engine_(engine), contentDir_(std::move(contentDir)), watcher_(std::move(watcher)) {
    // Without a watcher, watcherChanges returns an empty list, while fileChanged still works when
    // called directly.
    if (!watcher_) return;
    if (watcher_->watchTree(contentDir_))
        engine::log::info(std::string("live reload: watching ") + contentDir_ + " (" + watcher_->backendName() + ")");
    else
        engine::log::warning("live reload: cannot watch " + contentDir_ + " (" + watcher_->backendName() + "): edits need a restart");
}

// Defined here because the header only forward-declares FileWatcher, and unique_ptr needs the
// complete type to delete it.
LiveReload::~LiveReload() = default;

std::vector<std::string> LiveReload::watcherChanges() { return watcher_ ? watcher_->takeChanges() : std::vector<std::string>{}; }

// Holds one failure at a time: a later one from another file replaces both the text and the path.
void LiveReload::failed(const std::string& path, const std::string& what) {
    lastError_ = what;
    failedFile_ = path;
    engine::log::error("live reload: " + path + " kept as it was: " + what);
}

void LiveReload::reloaded(const std::string& path, const std::string& what) {
    // Only a good read of the file that set the error clears it; success with a different file
    // leaves the notice up.
    if (failedFile_ == path) {
        lastError_.clear();
        failedFile_.clear();
    }
    engine::log::info("live reload: reloaded " + path + (what.empty() ? "" : " (" + what + ")"));
}

void LiveReload::fileChanged(const std::string& path) {
    // Compares the path text without touching the disk, so the path must start the way contentDir_
    // is written. With "data" as the folder, "data/scenes/a.json" becomes "scenes/a.json", while
    // "other/a.json" becomes "../other/a.json" and is dropped.
    const fs::path relative = fs::path(path).lexically_relative(contentDir_);
    if (relative.empty() || *relative.begin() == "..") return;
    const std::string ext = relative.extension().string();
    const std::string top = relative.begin()->string();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return;  // removed: what was read stays
    if (top == "scenes" && ext == ".json") {
        // Only the active scene's file restarts the scene. The equivalent call compares the files
        // on disk, so two spellings of one path still match, and with ec it returns false instead
        // of throwing.
        for (const engine::SceneInfo& s : engine_.buildList())
            if (s.index == engine_.activeSceneIndex() && fs::equivalent(s.file, path, ec)) reloadScene(path);
    } else if (top == "templates" && ext == ".json") {
        reloadTemplate(path, relative.stem().string());
    } else if (top == "Resources") {
        const fs::path inResources = relative.lexically_relative("Resources");
        // "Resources/audio/step.wav" gives "audio/step", with forward slashes on every platform,
        // the form in which clip and controller paths are compared below.
        const std::string resourcePath = (inResources.parent_path() / inResources.stem()).generic_string();
        if (ext == ".json") reloadController(path, resourcePath);
        else if (ext == ".xml" && isLocalization(resourcePath)) reloadLocalization(path);
        else if (ext == ".wav" || ext == ".ogg" || ext == ".flac") reloadSound(path, resourcePath);
        else if (ext == ".png" || ext == ".jpg" || ext == ".svg") reloadImage(path, resourcePath);
    }
}

void LiveReload::reloadScene(const std::string& path) {
    const int index = engine_.activeSceneIndex();
    try {
        engine_.readScene(index);  // the whole file with its templates, before anything is replaced
    } catch (const std::exception& e) {
        failed(path, e.what());
        return;
    }
    // The switch reads the file again at the end of the frame: "reloaded" once it has happened.
    engine_.loadScene(index);
    pendingScene_ = path;
    // Counted at the request so that afterSwitch can tell the outcome: 5 here and 6 later means
    // the scene was switched, still 5 means it was not.
    committedBefore_ = engine_.scenesCommitted();
}

void LiveReload::afterSwitch() {
    if (pendingScene_.empty()) return;
    // Emptied as it is read, so each request is reported once even though this runs every frame.
    const std::string path = std::exchange(pendingScene_, std::string());
    if (engine_.scenesCommitted() != committedBefore_)
        reloaded(path, "the scene restarts");
    else  // the file changed again between the check and the switch; its own change notice follows
        engine::log::info("live reload: " + path + " changed again while it loaded");
}

// Ends in one of four ways: a read error, a template not in use, a scene restart when its parts
// changed, or copies updated in place.
void LiveReload::reloadTemplate(const std::string& path, const std::string& name) {
    engine::Engine::TemplateReload r;
    try {
        r = engine_.reloadTemplate(name);
    } catch (const std::exception& e) {
        failed(path, e.what());
        return;
    }
    if (!r.used) return;  // no object of this run was made from it: it is read when first used
    if (r.restructured) {
        engine_.loadScene(engine_.activeSceneIndex());
        reloaded(path, "its parts changed: the scene restarts");
    } else {
        reloaded(path, std::to_string(r.copiesUpdated) + (r.copiesUpdated == 1 ? " copy" : " copies") + " updated");
    }
}

// All or nothing: the controller is read and checked against every animator using it before the
// first one is switched. If the third of three lacks a part, none of them changes.
void LiveReload::reloadController(const std::string& path, const std::string& resourcePath) {
    std::vector<engine::animation::Animator*> users;
    auto collect = [&](const engine::Object& o) {
        for (engine::animation::Animator* a : o.getComponents<engine::animation::Animator>())
            if (a->controller.path == resourcePath) users.push_back(a);
    };
    for (engine::Object* o : engine_.allObjects()) collect(*o);
    for (engine::Object* o : engine_.templateParts()) collect(*o);
    if (users.empty()) return;  // not a controller this run plays
    std::shared_ptr<const engine::animation::AnimatorController> c;
    try {
        c = engine::animation::AnimatorController::reload(resourcePath);
        for (engine::animation::Animator* a : users) {
            const auto missing = engine::animation::Animator::missingParts(*c, a->object());
            if (!missing.empty())
                throw engine::animation::AnimationError(path + ": object \"" + a->object().name() + "\" has no part " + missing.front());
        }
    } catch (const std::exception& e) {
        failed(path, e.what());
        return;
    }
    for (engine::animation::Animator* a : users) {
        a->setController(c);
        // Later changes find their animators by this path, so it is set again after the new
        // controller goes in.
        a->controller.path = resourcePath;
    }
    reloaded(path, std::to_string(users.size()) + (users.size() == 1 ? " animator" : " animators"));
}

void LiveReload::reloadImage(const std::string& path, const std::string& resourcePath) {
    if (!imageChanged) return;  // headless: nothing is drawn, nothing was read
    imageChanged(resourcePath);
    reloaded(path, "drawn from the new file");
}

void LiveReload::reloadSound(const std::string& path, const std::string& resourcePath) {
    std::shared_ptr<engine::AudioClip> clip;
    try {
        // Opened before any source is touched, so a bad file leaves the old clip in place
        // everywhere.
        clip = engine::reopenClip({fs::path(path).stem().string(), path});
    } catch (const std::exception& e) {
        failed(path, e.what());
        return;
    }
    // Sources that play it switch now; music and effects asked for later get the new clip.
    int switched = 0;
    for (engine::Object* o : engine_.allObjects())
        for (engine::AudioSource* source : o->getComponents<engine::AudioSource>()) {
            if (source->clipPath != resourcePath) continue;
            // Asked before the swap, so a source that was playing starts again with the new clip
            // and a silent one stays silent.
            const bool playing = source->isPlaying();
            source->setClip(clip);
            if (playing) source->play();
            ++switched;
        }
    reloaded(path, std::to_string(switched) + (switched == 1 ? " source" : " sources") + " switched");
}

void LiveReload::reloadLocalization(const std::string& path) {
    if (!Localizator::isInited) return;  // read when the menu starts the localizer
    // The parsers write straight into the shared table, so a full copy is kept to put back if any
    // file fails.
    const Localizator::StringTable before = Localizator::strings;
    try {
        Localizator::InitStringsHard();
        // The base file is required, and its absence counts as a failure; an extension file that
        // isn't found is skipped.
        const auto base = engine::resources().loadText(Localizator::basic_filename);
        if (!base) throw engine::Exception("text resource \"" + Localizator::basic_filename + "\" not found");
        // Puts the file's own path before the parser's message, because any of the localization
        // files may be the one that fails, not just the changed one.
        auto parse = [](const engine::TextResource& file, void (*parser)(std::string_view)) {
            try {
                parser(file.text);
            } catch (const std::exception& e) {
                throw engine::Exception(file.path + ": " + e.what());
            }
        };
        parse(*base, &Localizator::ParseXml);
        for (const std::string& name : Localizator::ext_filenames) {
            if (const auto extension = engine::resources().loadText(name)) {
                try {
                    Localizator::ParseExtXml(extension->text, name);
                } catch (const std::exception& e) {
                    throw engine::Exception(extension->path + ": " + e.what());
                }
            }
        }
    } catch (const std::exception& e) {
        Localizator::strings = before;
        failed(path, e.what());
        return;
    }
    engine_.loadScene(engine_.activeSceneIndex());
    reloaded(path, "the scene restarts with the new texts");
}

// The frame hook's lambda owns the LiveReload through its shared_ptr. The notice component and the
// returned reference only borrow it, so neither may be used after the hook is gone.
LiveReload& installLiveReload(engine::Engine& engine, const std::string& contentDir, double settleSeconds,
                              std::function<void(const std::string&)> imageChanged) {
    auto reload = std::make_shared<LiveReload>(engine, contentDir, engine::makeFileWatcher(settleSeconds));
    reload->imageChanged = std::move(imageChanged);
    engine::Object& holder = engine.createObject("LiveReload");
    // The reloads restart scenes themselves, so the notice has to outlive a scene load.
    engine.keepAcrossLoads(holder);
    holder.addComponent<ReloadNotice>()->reload = reload.get();
    engine.addFrameHook(engine::FramePhase::Notices, [reload] {  // file change notices, with the others
        // Runs before new changes are handled: a scene reload requested below hasn't been switched
        // yet and would be reported too early.
        reload->afterSwitch();
        for (const std::string& path : reload->watcherChanges()) reload->fileChanged(path);
    });
    return *reload;
}

}  // namespace game
