// The shipped levels played with the collision world's closed-form touch test report exactly the
// triggers and contacts, kills and damage that Bullet's own narrow phase reports for the same play.
#include "GameplayWorld.h"
#include "support/LogDiff.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Passes everything to a real world and writes down every event of every step.
class RecordingWorld : public physics::CollisionWorld {
public:
    RecordingWorld(std::shared_ptr<physics::CollisionWorld> inner, std::vector<std::string>& log) : inner_(std::move(inner)), log_(&log) {}

    void add(physics::Collider& c) override { inner_->add(c); }
    void remove(physics::Collider& c) override { inner_->remove(c); }
    std::optional<physics::RayHit> raycast(engine::Vec3 from, engine::Vec3 to, const engine::Object* ignore) override {
        return inner_->raycast(from, to, ignore);
    }
    std::size_t colliderCount() const override { return inner_->colliderCount(); }
    void forget(engine::Object& o) override { inner_->forget(o); }
    void step(float dt, std::vector<Event>& events) override {
        const std::size_t before = events.size();
        inner_->step(dt, events);
        for (std::size_t i = before; i < events.size(); ++i)
            log_->push_back(std::to_string(engine::time().frameCount) +
                            (events[i].kind == Event::Kind::TriggerEntered ? " trigger " : " contact ") + events[i].a->name() + " " +
                            events[i].b->name());
    }

private:
    std::shared_ptr<physics::CollisionWorld> inner_;
    std::vector<std::string>* log_;
};

using engine::test::firstDifference;

class PhysicsParityTest : public GameplayWorld {
protected:
    // Plays `level` for 40 seconds: the player walks ahead, turns slowly and fires twice a second;
    // the soldiers patrol, turn at their markers, and fire back once it is near.
    std::vector<std::string> play(const std::string& level, bool libraryContacts) {
        engine::random().seed(11);
        std::vector<std::string> log;
        engine::Engine e({.contentDir = GAME_CONTENT_DIR});
        e.setPhysics(std::make_shared<RecordingWorld>(physics::makeCollisionWorld({.libraryContacts = libraryContacts}), log));
        e.loadBuildList();
        e.setBuildList({*std::find_if(e.buildList().begin(), e.buildList().end(), [&](auto& s) { return s.name == level; })});
        e.loadFirstScene();
        engine::Object* player = e.find("player");
        auto* controls = player->getComponent<Player>();
        controls->OnForward();
        for (int k = 0; k < 60 * 40; ++k) {
            player->transform().rotate({0, 0.4f, 0});
            if (k % 30 == 0) controls->Shooting();
            e.runFrame();
        }
        log.push_back("health " + std::to_string(controls->health()) + ", kills " + std::to_string(controls->prot));
        const engine::Vec3 p = player->transform().position();
        log.push_back("player at " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z));
        for (engine::Object* enemy : e.findAllWithTag("Prot")) {
            const engine::Vec3 q = enemy->transform().position();
            log.push_back(enemy->name() + " at " + std::to_string(q.x) + " " + std::to_string(q.z));
        }
        return log;
    }
};

TEST_F(PhysicsParityTest, ShippedLevelsPlayAlikeWithTheClosedFormAndTheLibrary) {
    for (const char* level : {"level1", "level2", "level3"}) {
        SCOPED_TRACE(level);
        const std::vector<std::string> closed = play(level, false);
        const std::vector<std::string> library = play(level, true);
        EXPECT_EQ(firstDifference(closed, library), "") << "closed form | library";
        EXPECT_GT(closed.size(), 40u) << "the play met walls, markers and bullets";
    }
}

}  // namespace
