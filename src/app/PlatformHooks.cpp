/*
 * Registers two callbacks that the engine runs in each frame: one collects input, the other hands
 * on what has queued up since the last frame. Both hold the engine by reference, and the first
 * keeps the script pointer and owns the event callback. Neither stores state of its own.
 */
#include "app/PlatformHooks.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/java/JavaBridge.h"
#include "platform/log/Log.h"

namespace game {

void addPlatformHooks(engine::Engine& engine, engine::InputScript* script, std::function<void()> pumpEvents) {
    engine.addFrameHook(engine::FramePhase::Input, [&engine, script, pumpEvents = std::move(pumpEvents)] {
        engine::Input& input = engine::input();
        engine::Device& device = engine::device();
        // Opens the input's frame before anything is fed into it; the window's events go in first,
        // the script's after them.
        input.beginFrame();
        if (pumpEvents) pumpEvents();
        if (script) {
            try {
                script->apply(static_cast<int>(engine.time().frameCount), engine.time().realtimeSinceStartup, input, device);
            } catch (const engine::InputScriptError& e) {
                engine::log::error(e.what());  // a tap on a widget that is not there: the run fails
                device.quit(1);
            }
        }
    });
    engine.addFrameHook(engine::FramePhase::Notices, [&engine] {
        engine::Device& device = engine::device();
        // Pause notices go out ahead of Java's messages, and log lines last.
        for (engine::PauseNotice notice : device.takePauseNotices())
            engine.notifyApplicationPause(notice == engine::PauseNotice::Paused);
        for (const engine::JavaMessage& m : engine::java().takeMessages())
            engine.sendMessage(m.objectName, m.methodName, m.text);
        engine::log::deliverPending();
    });
}

}  // namespace game
