// The machine-gun train's steps of the progress record. They arrive with that mission; until
// then each does nothing.

#include "mission/game_level_data.hpp"

void GameLevelData::stopTrainBtn() {}
void GameLevelData::trainStopCountdown() {}
void GameLevelData::pauseTrainSpline(bool) {}
void GameLevelData::OnTrainStopBtn() {}
void GameLevelData::revive() {}
