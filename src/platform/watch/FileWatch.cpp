#include "platform/watch/FileWatch.h"

// The backend's file (InotifyWatch.cpp or NullWatch.cpp) defines makeFileWatcher.
