#pragma once
// The C heap's settings for the way the game allocates, set once at the start of a program
// (the game, the benchmarks).
//
// A scene load makes, and a scene change frees, hundreds of thousands of small blocks (the
// parsed file, objects, components, names). By default the C library keeps small freed
// blocks on quick lists without merging them, and merges them all at once on the next large
// request, walking every block freed since, long gone from the cache: with 20,000 objects
// that bulk merge took a third of the next load, and it grew faster than the scene. With the
// quick lists off, a freed block merges with its neighbours at once, while the per-thread
// cache of the C library still serves the frame's repeated small requests as fast as before.

namespace plat {

void tuneHeap();

}  // namespace plat
