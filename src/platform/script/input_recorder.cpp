#include "platform/script/input_recorder.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/input/bindings.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/script/register.hpp"

namespace plat {

InputRecorder::InputRecorder(Runtime& rt) : rt_(rt) {
    input_ = rt_.find<Input>();
    virtual_ = rt_.find<VirtualInput>();
    bindings_ = rt_.find<InputBindings>();
    auto keep = [this](const InputEvent& e) {
        // Fed inside a frame = produced by the game itself (an on-screen control); the
        // replayed outside input produces it again. So does a controller's button or
        // stick, kept as its own line, for what it sets.
        if (file_ && !e.duringFrame && !(bindings_ && bindings_->feedingPad()))
            buffered_.push_back(actionFromInput(e));
    };
    if (input_) inputListener_ = input_->addListener(keep);
    if (virtual_) virtualListener_ = virtual_->addListener(keep);
    if (bindings_)
        padListener_ = bindings_->addPadListener([this](const PadEvent& e) {
            if (!file_) return;
            Action a;
            if (e.isAxis) {
                a.kind = ActionKind::PadAxis;
                a.name = padAxisName(e.axis);
                a.value = e.value;
            } else {
                a.kind = e.down ? ActionKind::PadDown : ActionKind::PadUp;
                a.name = padButtonName(e.button);
            }
            buffered_.push_back(std::move(a));
        });
}

InputRecorder::~InputRecorder() {
    stop();
    if (input_) input_->removeListener(inputListener_);
    if (virtual_) virtual_->removeListener(virtualListener_);
    if (bindings_) bindings_->removePadListener(padListener_);
}

std::string InputRecorder::start(const std::string& path, const std::string& comment) {
    stop();
    error_.clear();
    buffered_.clear();
    quitNoted_ = false;
    lastFrameTime_ = -1;
    lastBlock_ = -1;
    path_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error_ = "cannot write recording " + path + ": " + std::strerror(errno);
        return error_;
    }
    std::string head = "# input recording; replay with the same seed and data\n";
    std::size_t pos = 0;
    while (!comment.empty() && pos <= comment.size()) {
        auto nl = comment.find('\n', pos);
        if (nl == std::string::npos) nl = comment.size();
        head += "# " + comment.substr(pos, nl - pos) + "\n";
        pos = nl + 1;
    }
    write(head);
    return error_;
}

std::string InputRecorder::stop() {
    if (!file_) return error_;
    if (rt_.quitRequested()) noteQuit();  // e.g. the window closed after the last frame
    buffered_.clear();                    // never latched by a frame
    if (std::fflush(file_) != 0 && error_.empty())
        error_ = "cannot write recording " + path_ + ": " + std::strerror(errno);
    if (std::fclose(file_) != 0 && error_.empty())
        error_ = "cannot write recording " + path_ + ": " + std::strerror(errno);
    file_ = nullptr;
    return error_;
}

void InputRecorder::noteQuit() {
    if (!file_ || quitNoted_) return;
    quitNoted_ = true;
    buffered_.clear();  // never latched by a frame
    write("at-frame " + std::to_string(rt_.time().frameCount) + "\nquit\n");
    lastBlock_ = rt_.time().frameCount;
}

void InputRecorder::write(const std::string& text) {
    if (!file_ || !error_.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0)
        error_ = "cannot write recording " + path_ + ": " + std::strerror(errno);
}

// Runs after Input and VirtualInput latched this frame's input: everything buffered since
// the previous frame began belongs to this frame.
void InputRecorder::onFrameBegin(Runtime& rt) {
    if (!file_) return;
    const std::int64_t frame = rt.time().frameCount;
    std::string text;
    const double dt = rt.time().realFrameTime;  // as clamped: the replay clamps it again
    if (dt != lastFrameTime_) {
        // The replay must know this frame's time before the frame starts: the line goes
        // at the top for the first frame, else with the previous frame's actions.
        if (lastBlock_ >= 0 || frame > 1) {
            if (lastBlock_ != frame - 1) text += "at-frame " + std::to_string(frame - 1) + "\n";
            lastBlock_ = frame - 1;
        }
        Action a;
        a.kind = ActionKind::FrameTime;
        a.seconds = dt;
        text += formatAction(a) + "\n";
        lastFrameTime_ = dt;
    }
    if (!buffered_.empty()) {
        text += "at-frame " + std::to_string(frame) + "\n";
        lastBlock_ = frame;
        for (const auto& a : buffered_) {
            text += formatAction(a);
            text += '\n';
        }
        buffered_.clear();
    }
    if (!text.empty()) write(text);  // flushed per frame, so a crash keeps what was played
}

void InputRecorder::onFrameEnd(Runtime& rt) {
    if (rt.quitRequested()) noteQuit();
}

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
