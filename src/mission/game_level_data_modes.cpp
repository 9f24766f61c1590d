// The train transport, jet fight and machine-gun train steps of the progress record. They
// arrive with those missions; until then each does nothing.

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
void GameLevelData::stopTrainBtn() {}
void GameLevelData::trainStopCountdown() {}
void GameLevelData::IsGameStarted() {}
void GameLevelData::hit() {}
void GameLevelData::destroyPlane() {}
void GameLevelData::playerShooting() {}
void GameLevelData::Enemyshooting() {}
void GameLevelData::pauseTrainSpline(bool) {}
void GameLevelData::OnTrainStopBtn() {}
void GameLevelData::revive() {}
