#pragma once
// Keeps a first-person view model (the player's gun) the same size and in the same place on every
// screen. A camera whose vertical view widens on an upright phone (Camera::keepWidthBelowAspect)
// would otherwise show the gun nearer and larger there, reaching far up from the lower right.
//
// The object's pose in the file is how it should look on a screen of `authoredAspect` (width:
// height). On any other screen the object is moved and scaled in the camera's frame so that its
// `anchor` (a point in its own frame: the end of the barrel) keeps its place, counted in shorter
// sides of the screen, to the right of the view's centre and above the screen's bottom edge, and
// the model keeps its size in shorter sides there. At the authored aspect nothing moves.
//
//   {"name": "Weapon", "position": [0.22, 1.28, 0.35], "components": [
//     {"type": "ViewModel", "fields": {"camera": "PlayerCamera", "anchor": [0, 0.02, 0.46]}}]}
//
// The camera is a sibling of the object (both children of the player) and looks along their
// parent's forward axis. Only the drawn model moves: what gameplay reads from it (a muzzle that
// bullets leave from) belongs elsewhere, so shots do not depend on the screen.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"

class ViewModel : public engine::Component {
public:
    engine::Object* camera = nullptr;  // an object with a Camera; the scene's main camera when not set
    float authoredAspect = 16.0f / 9.0f;
    engine::Vec3 anchor;               // in the object's own frame

    void onStart() override;
    void onFrame() override;

    // Places the model for a screen of width x height pixels (onFrame uses the device's screen).
    void place(int width, int height);

private:
    bool started_ = false;
    engine::Vec3 authoredPosition_;
    engine::Vec3 authoredScale_;
};

void registerViewModel(engine::Registry& registry);
