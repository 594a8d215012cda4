#pragma once
// The analytics event manager. (Class-wide settings handed in by the start-up bootstrap; the
// component itself is filled in by the analytics work.)

#include "platform/core/CallbackList.h"
#include "platform/core/Engine.h"

namespace VoAnalytics {

class EventManager : public engine::Component {
public:
    // Handed in by the bootstrap; while customCodeEnable is true an instance takes these values.
    static inline bool customCodeEnable = false;
    static inline int ccVerticalDebugButton = 0;
    static inline int ccHorizontalDebugButton = 0;
    static inline bool ccDebugMode = false;
    static inline bool ccDebugMenu = false;
    static inline engine::CallbackList<> ccDebugMenuCallback;       // raised when the debug menu opens
    static inline engine::CallbackList<> ccDebugMenuCloseCallback;  // raised when it closes
};

}  // namespace VoAnalytics
