#pragma once
// The game's content tables, read before any scene loads: the vehicle kinds and their
// tuning (vehicles.json), the render layer names (layers.json) and the materials with the
// skies and the water (materials.json).

#include <filesystem>
#include <string>

namespace plat {
class Runtime;
}

// Reads the tables of `dataDir` into the runtime's services (after installPlatform). A file
// that is missing there is read from the game's own data folder; anything else by its name
// is read (a directory or a damaged file is an error). Returns "" or the first error: one
// line naming the file, the JSON path and the cause.
std::string loadGameContent(plat::Runtime& rt, const std::filesystem::path& dataDir);
// Reads the same tables into tables of its own, leaving the runtime's as they are: "" when
// all three load, else the first error, as loadGameContent gives it.
std::string checkGameContent(const std::filesystem::path& dataDir);

// The game's own data folder.
std::filesystem::path gameDataDir();
