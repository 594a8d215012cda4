/*
 * Supplies a makeFileWatcher that ignores its argument and returns a new NullFileWatcher.
 */
#include "platform/watch/FileWatch.h"

namespace engine {

std::unique_ptr<FileWatcher> makeFileWatcher(double) { return std::make_unique<NullFileWatcher>(); }

}  // namespace engine
