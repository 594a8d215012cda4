#pragma once
// The ad plug-in bridge. (Class-wide settings handed in by the start-up bootstrap; the component
// itself is filled in by the advertising work.)

#include "platform/core/CallbackList.h"
#include "platform/core/Engine.h"

namespace VoEvents {

class VoEvents : public engine::Component {
public:
    // Handed in by the bootstrap; while customCodeEnable is true an instance follows these values.
    static inline bool customCodeEnable = false;
    static inline bool ccDebugMode = false;
    static inline bool ccAutoInterstitial = false;

    // Raised by OnApplicationInactive (the bootstrap forwards a level restart).
    static inline engine::CallbackList<> ApplicationInactiveEvent;
    static void OnApplicationInactive() {
        if (ApplicationInactiveEvent.hasSubscribers()) ApplicationInactiveEvent.raise();
    }
};

}  // namespace VoEvents
