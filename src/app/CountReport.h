#pragma once
// A one-line report of what a long run must not accumulate, for soak runs (--count-every N):
//
//   counts: frame 10000 rss_kb 48120 objects 7 routines 2 timers 0 subscribers 31 streams 1
//
// rss_kb is the process's resident memory; objects the live objects of every scene; routines and
// timers those the engine holds; subscribers those of all callback lists together; streams the
// audio streams of music tracks not yet freed.

#include <string>

namespace engine {
class Engine;
}

namespace game {

std::string countReport(const engine::Engine& engine);

}  // namespace game
