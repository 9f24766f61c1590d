#pragma once
// Input scripts: the text format, its parser and its writer.
//
// One action a line; `#` at the start of a token begins a comment; blank lines are ignored.
// Tokens are separated by spaces or tabs; double quotes group a token that holds spaces
// ("/Canvas/My Panel", name="two words"), with \" and \\ as escapes inside them. The
// format is documented for script authors in docs/scripting.md; the session recorder
// writes the same format, so a recording is a script.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/input/input.hpp"

namespace plat {

enum class ActionKind : std::uint8_t {
    // waits
    Wait,        // wait S            game seconds
    WaitReal,    // wait-real S       real seconds
    WaitFrames,  // wait-frames N
    AtFrame,     // at-frame N        until the frame counter reaches N
    WaitActive,  // wait-active PATH [timeout S]
    WaitEvent,   // wait-event KIND [field=value ...] [timeout S]
    // keys, virtual buttons and axes
    KeyDown,     // key-down KEY
    KeyUp,       // key-up KEY
    KeyTap,      // key-tap KEY       down this frame, up the next
    ButtonDown,  // button-down NAME
    ButtonUp,    // button-up NAME
    Axis,        // axis NAME VALUE
    PadDown,     // pad-down BUTTON   a game controller's button (A, Start, LeftShoulder ...)
    PadUp,       // pad-up BUTTON
    PadAxis,     // pad-axis AXIS VALUE  a stick or trigger (LeftX ... TriggerRight), -1..1
    // pointer, touches, wheel, tilt
    PointerMove,   // pointer-move X Y
    PointerDown,   // pointer-down
    PointerUp,     // pointer-up
    TouchBegin,    // touch-begin ID X Y
    TouchMove,     // touch-move ID X Y
    TouchEnd,      // touch-end ID
    Scroll,        // scroll STEPS
    Acceleration,  // acceleration X Y Z
    // UI by object path
    Click,       // click PATH
    DragSlider,  // drag-slider PATH VALUE
    // checks
    ExpectActive,    // expect-active PATH
    ExpectInactive,  // expect-inactive PATH
    ExpectEvent,     // expect-event KIND [field=value ...]
    // end
    Quit,  // quit
    // headless timing (recordings of windowed sessions carry their frame times)
    FrameTime,  // frame-time S      headless frames from the next one on last S seconds
};

// The longest frame a `frame-time` line may ask for (the runtime clamps shorter ones
// anyway; this only keeps a typo from meaning hours).
inline constexpr double kMaxScriptFrameTime = 10.0;

// The action word of a kind ("wait-active").
[[nodiscard]] std::string_view actionName(ActionKind k);

struct Action {
    ActionKind kind = ActionKind::Wait;
    int line = 0;                   // where it was read (0 when made in code); not compared
    double seconds = 0;             // Wait, WaitReal, FrameTime
    std::int64_t frames = 0;        // WaitFrames, AtFrame
    std::optional<double> timeout;  // WaitActive, WaitEvent (real seconds)
    Key key = Key::None;            // KeyDown, KeyUp, KeyTap
    std::string name;               // button / axis name, object path, event kind
    std::vector<std::pair<std::string, std::string>> fields;  // WaitEvent, ExpectEvent
    float value = 0;                                          // Axis, Scroll, DragSlider
    Vec3 vec;         // PointerMove / Touch* (x, y), Acceleration (x, y, z)
    int touchId = 0;  // Touch*

    // Same action, wherever it was written.
    bool operator==(const Action& o) const;
};

struct Script {
    std::string fileName;  // as given to the parser; errors name it
    std::vector<Action> actions;
};

struct ParsedScript {
    Script script;
    std::string error;  // "file:line: cause", empty when the text parsed
    [[nodiscard]] bool ok() const { return error.empty(); }
};

// Parses a whole script; stops at the first bad line.
[[nodiscard]] ParsedScript parseScript(std::string_view text, std::string_view fileName);
// Reads and parses a file; an unreadable file is an error naming it.
[[nodiscard]] ParsedScript loadScriptFile(const std::string& path);

// One action as a script line (no line break). Numbers are written so that parsing them
// gives the same value back; names and paths are quoted when they need it.
[[nodiscard]] std::string formatAction(const Action& a);
// The whole script, one line per action.
[[nodiscard]] std::string formatScript(const Script& s);

// The action that replays a fed input (as the record hook sees it).
[[nodiscard]] Action actionFromInput(const InputEvent& e);

}  // namespace plat
