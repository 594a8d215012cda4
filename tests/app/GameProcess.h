#pragma once
// Runs the game executable as a user does, in its own process, and reads what it left behind.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {

struct GameRun {
    bool exited = false;  // false: killed by a signal, or by the time-out
    int status = -1;      // the exit status when it exited
    std::string output;   // standard output and standard error together
};

// timeout(1) turns a hang into a failed test instead of a stuck ctest; its limit leaves room for a
// window drawn by software OpenGL on a loaded two-core machine. With `direct`, the arguments are
// the whole command (to run the game under env(1), say).
inline GameRun runGame(const std::string& arguments, bool direct = false) {
    const std::string command =
        "timeout -s KILL 300 " + (direct ? std::string() : std::string(GAME_EXECUTABLE) + " ") + arguments + " 2>&1";
    GameRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    if (WIFEXITED(raw)) {
        run.status = WEXITSTATUS(raw);
        run.exited = run.status != 128 + 9;  // the shell's status for a process killed by timeout
    }
    return run;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The analytics lines of level events in a log (StartLevel, LevelWin, LevelLose, GameOver), in order,
// without their "VoAnalytics: Event: " prefix.
inline std::vector<std::string> levelEvents(const std::string& log) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = log.find("VoAnalytics: Event: ", at)) != std::string::npos) {
        const std::size_t end = log.find('\n', at);
        const std::string line = log.substr(at + 20, end - at - 20);
        at = end;
        for (const char* kind : {"StartLevel", "LevelWin", "LevelLose", "GameOver"})
            if (line.rfind(kind, 0) == 0) out.push_back(line);
    }
    return out;
}

}  // namespace gametest
