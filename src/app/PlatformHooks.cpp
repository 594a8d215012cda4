#include "app/PlatformHooks.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/java/JavaBridge.h"
#include "platform/log/Log.h"

namespace game {

void addPlatformHooks(engine::Engine& engine, engine::InputScript* script) {
    engine.addFrameStartHook([&engine, script] {
        engine::Input& input = engine::input();
        engine::Device& device = engine::device();
        input.beginFrame();
        if (script)
            script->apply(static_cast<int>(engine.time().frameCount), engine.time().realtimeSinceStartup, input, device);
        for (engine::PauseNotice notice : device.takePauseNotices())
            engine.notifyApplicationPause(notice == engine::PauseNotice::Paused);
        for (const engine::JavaMessage& m : engine::java().takeMessages())
            engine.sendMessage(m.objectName, m.methodName, m.text);
        engine::log::deliverPending();
    });
}

}  // namespace game
