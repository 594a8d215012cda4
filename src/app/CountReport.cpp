/*
 * Builds one line of counters from the engine, the process's memory and the audio streams, so that
 * growth shows when lines from one run are compared.
 */
#include "app/CountReport.h"

#include "platform/audio/ClipStream.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Engine.h"

#include <unistd.h>

#include <fstream>

namespace game {

namespace {

// Resident set size from /proc (Linux), in kB; 0 where it cannot be read.
long long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    // The second number in statm is the resident part, counted in pages. With pages of 4096 bytes,
    // 12030 pages give 12030 * 4 = 48120 kB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

std::string countReport(const engine::Engine& engine) {
    return "counts: frame " + std::to_string(engine.time().frameCount) + " rss_kb " +
           std::to_string(residentKilobytes()) + " objects " + std::to_string(engine.allObjects().size()) +
           " routines " + std::to_string(engine.routineCount()) + " timers " + std::to_string(engine.timerCount()) +
           " subscribers " + std::to_string(engine::liveSubscriberCount()) + " streams " +
           std::to_string(engine::ClipStream::liveCount());
}

}  // namespace game
