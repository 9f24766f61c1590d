// The jet fight's steps of the progress record. They arrive with that mission; until then
// each does nothing.

#include "mission/game_level_data.hpp"

void GameLevelData::IsGameStarted() {}
void GameLevelData::hit() {}
void GameLevelData::destroyPlane() {}
void GameLevelData::playerShooting() {}
void GameLevelData::Enemyshooting() {}
