#pragma once
// Components that write each hook they receive into one shared journal, for order tests.

#include "platform/core/Engine.h"

#include <functional>
#include <string>
#include <vector>

namespace test {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

inline void note(const std::string& s) { journal().push_back(s); }

// The label the next Recorder takes, so that its creation hooks already carry it.
inline std::string& nextLabel() {
    static std::string l = "r";
    return l;
}

class Recorder : public engine::Component {
public:
    std::string label = nextLabel();
    std::function<void(Recorder&)> atStart, atFrame;

    void onCreated() override { note(label + ".created"); }
    void onEnabled() override { note(label + ".enabled"); }
    void onStart() override {
        note(label + ".start");
        if (atStart) atStart(*this);
    }
    void onFrame() override {
        note(label + ".frame");
        if (atFrame) atFrame(*this);
    }
    void onPhysicsStep() override { note(label + ".physics"); }
    void onOverlay() override { note(label + ".overlay"); }
    void onApplicationPause(bool p) override { note(label + (p ? ".paused" : ".resumed")); }
    void onQuit() override { note(label + ".quit"); }
    void onDisabled() override { note(label + ".disabled"); }
    void onDestroyed() override { note(label + ".destroyed"); }

    static void Register(engine::Registry& r) { r.add<Recorder>("Recorder").field("label", &Recorder::label); }
};

// Only the steps of one label, to keep expectations short.
inline std::vector<std::string> stepsOf(const std::string& label) {
    std::vector<std::string> out;
    for (const auto& s : journal())
        if (s.rfind(label + ".", 0) == 0) out.push_back(s.substr(label.size() + 1));
    return out;
}

}  // namespace test
