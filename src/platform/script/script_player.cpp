#include "platform/script/script_player.hpp"

namespace plat {

ScriptPlayer::ScriptPlayer(Runtime& rt, Script script) : rt_(rt), script_(std::move(script)) {}
ScriptPlayer::~ScriptPlayer() = default;
std::string ScriptPlayer::waitingFor() const { return {}; }
void ScriptPlayer::onFrameBegin(Runtime&) {}

}  // namespace plat
