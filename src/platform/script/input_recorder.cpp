#include "platform/script/input_recorder.hpp"

#include <stdexcept>

#include "platform/input/virtual_input.hpp"
#include "platform/script/register.hpp"

namespace plat {

InputRecorder::InputRecorder(Runtime& rt) : rt_(rt) {}
InputRecorder::~InputRecorder() = default;
std::string InputRecorder::start(const std::string&, const std::string&) { return {}; }
std::string InputRecorder::stop() { return {}; }
void InputRecorder::onFrameBegin(Runtime&) {}

ScriptPlayer& installScriptPlayer(Runtime& rt, Script script) {
    if (rt.find<Input>())
        throw std::logic_error("the script player must be installed before Input");
    return rt.emplace<ScriptPlayer>(rt, std::move(script));
}

InputRecorder& installInputRecorder(Runtime& rt) {
    if (!rt.find<Input>() || !rt.find<VirtualInput>())
        throw std::logic_error("the input recorder must be installed after Input");
    return rt.emplace<InputRecorder>(rt);
}

}  // namespace plat
