// The train transport's steps of the progress record. They arrive with that mission; until
// then each does nothing.

#include "mission/game_level_data.hpp"

void GameLevelData::cameraTimer() {}
void GameLevelData::carParkedOntrain() {}
void GameLevelData::trainDistanceCount() {}
void GameLevelData::trainIsPArked() {}
void GameLevelData::FinalStation() {}
void GameLevelData::transportcarParked() {}
void GameLevelData::CarParkedonTrain() {}
void GameLevelData::allcarsparked() {}
void GameLevelData::OnStartCar() {}
void GameLevelData::TrainMovement() {}
void GameLevelData::soundplay(bool) {}
