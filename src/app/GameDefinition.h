#pragma once
// What a game hands the template: its identity, its content, the component types its scenes name
// and the strategy its demo player plays a level with. A game (games/<name>/) defines one record
// and its main.cpp passes it to the template's entry:
//
//   int main(int argc, char** argv) { return game::runGameMain(argc, argv, game::linkedGame()); }
//
// The executable is made by the template's CMake function game_executable(<name> ...), which also
// gives the record its content folder (GAME_CONTENT_DIR, compiled into the game's own sources).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Registry;
struct SceneInfo;
namespace json {
class Value;
}
}  // namespace engine

namespace game {

class BotStrategy;  // app/Autoplay.h

struct GameDefinition {
    std::string name;                            // the game's folder under games/ (games/<name>)
    std::string windowTitle;                     // the desktop window's title
    std::string dataFolderId;                    // the data folder under $XDG_DATA_HOME (or ~/.local/share)
    std::string bundleId;                        // the application's identity on the phone's store
    std::string contentDir;                      // the content folder a run reads unless --content
    std::vector<std::string> preloadedClipFolders;  // opened on loader threads while the boot goes on
    // Registers the game's own component types, after the template's and the kit's.
    std::function<void(engine::Registry&)> registerComponents;
    // Makes the strategy that plays one of the game's levels for --autoplay (none: menus only).
    std::function<std::unique_ptr<BotStrategy>()> makeBotStrategy;
    // The game's own checks for --check-content (app/ContentCheck.h), run on each scene of the
    // build list once the template's checks passed: the scene and its file as read. Returns the
    // fault as one line naming the file, the line, the object and the field, or empty.
    using SceneCheck = std::function<std::string(const engine::SceneInfo& scene, const engine::json::Value& file)>;
    SceneCheck checkScene;
};

// The record of the game linked into this executable: each game's library defines it, so one
// executable carries one game. Tests of the template link the game they run against.
const GameDefinition& linkedGame();

// The template's entry: reads the command line (defaults from the record) and runs the game.
// Returns the process's exit status.
int runGameMain(int argc, char** argv, const GameDefinition& game);

}  // namespace game
