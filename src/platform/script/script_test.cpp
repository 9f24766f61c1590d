// Input scripts: what a script author sees (errors naming file and line), what a replay
// needs (recorded text parses back to the same inputs on the same frames), and what the
// player does to a running game (inputs on the right frame, waits, timeouts, UI by path).

#include "platform/script/script.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/input.hpp"
#include "platform/input/register.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/script/register.hpp"
#include "platform/ui/ui.hpp"

using namespace plat;

namespace {

// ---------------------------------------------------------------------------------------
// Parser

struct BadLine {
    // One script line, parsed alone, so the expected line number is 1 throughout.
    const char* text;
    // The full error text, compared exactly; a reworded parser message has to be changed here too.
    const char* error;
};

// Covers missing, malformed, out-of-range and surplus arguments of the actions. Several cases fix
// less obvious rules: "nan" is no number, a frame time of 0 is refused although a wait of 0 is
// allowed, and expect-event has no timeout, so that word is taken for a bad field.
TEST(ScriptParse, MalformedLinesNameFileLineAndCause) {
    const BadLine cases[] = {
        {"jump", "t.txt:1: unknown action 'jump'"},
        {"wait", "t.txt:1: missing number after 'wait'"},
        {"wait soon", "t.txt:1: bad number 'soon' after 'wait'"},
        {"wait nan", "t.txt:1: bad number 'nan' after 'wait'"},
        {"wait -1", "t.txt:1: negative time '-1' after 'wait'"},
        {"wait 1 2", "t.txt:1: unexpected '2' after 'wait'"},
        {"wait-real", "t.txt:1: missing number after 'wait-real'"},
        {"wait-frames 2.5", "t.txt:1: bad frame number '2.5' after 'wait-frames'"},
        {"at-frame -3", "t.txt:1: negative frame number '-3' after 'at-frame'"},
        {"frame-time 0", "t.txt:1: frame time '0' must be above 0 and at most 10 s"},
        {"frame-time 11", "t.txt:1: frame time '11' must be above 0 and at most 10 s"},
        {"key-down spcae", "t.txt:1: unknown key 'spcae'"},
        {"key-tap", "t.txt:1: missing key after 'key-tap'"},
        {"button-down", "t.txt:1: missing button name after 'button-down'"},
        {"button-up \"\"", "t.txt:1: empty button name after 'button-up'"},
        {"pad-down", "t.txt:1: missing controller button after 'pad-down'"},
        {"pad-up Z", "t.txt:1: unknown controller button 'Z'"},
        {"pad-axis", "t.txt:1: missing controller axis after 'pad-axis'"},
        {"pad-axis LeftZ 1", "t.txt:1: unknown controller axis 'LeftZ'"},
        {"pad-axis LeftX", "t.txt:1: missing stick value after 'pad-axis'"},
        {"pad-axis TriggerRight 1.5", "t.txt:1: stick value '1.5' is outside -1..1"},
        {"axis Vertical", "t.txt:1: missing number after 'axis'"},
        {"axis Vertical full", "t.txt:1: bad number 'full' after 'axis'"},
        {"pointer-move 10", "t.txt:1: missing y after 'pointer-move'"},
        {"pointer-down now", "t.txt:1: unexpected 'now' after 'pointer-down'"},
        {"touch-begin one 1 2", "t.txt:1: bad touch id 'one' after 'touch-begin'"},
        {"acceleration 0 1", "t.txt:1: missing z after 'acceleration'"},
        {"click", "t.txt:1: missing object path after 'click'"},
        {"click Canvas/Pause", "t.txt:1: object path 'Canvas/Pause' must start with '/'"},
        {"click \"/Canvas/My Button", "t.txt:1: unterminated quote"},
        {"drag-slider /Canvas/Music", "t.txt:1: missing slider value after 'drag-slider'"},
        {"wait-active /Panel timeout", "t.txt:1: missing number after 'timeout'"},
        {"wait-active /Panel timeout 0", "t.txt:1: timeout must be positive, got '0'"},
        {"wait-active /Panel later", "t.txt:1: unexpected 'later' after 'wait-active'"},
        {"wait-event", "t.txt:1: missing event kind after 'wait-event'"},
        {"wait-event mission outcome", "t.txt:1: expected field=value, got 'outcome'"},
        {"wait-event mission =complete", "t.txt:1: expected field=value, got '=complete'"},
        {"wait-event mission timeout 5 x=1", "t.txt:1: unexpected 'x=1' after 'wait-event'"},
        {"expect-event mission timeout 5", "t.txt:1: expected field=value, got 'timeout'"},
        {"expect-active", "t.txt:1: missing object path after 'expect-active'"},
        {"quit now", "t.txt:1: unexpected 'now' after 'quit'"},
    };
    for (const auto& c : cases) {
        ParsedScript p = parseScript(c.text, "t.txt");
        EXPECT_EQ(p.error, c.error) << "line: " << c.text;
        // The bad line must leave no half-filled action behind.
        EXPECT_TRUE(p.script.actions.empty()) << "line: " << c.text;
    }
}

TEST(ScriptParse, ErrorsCountEveryLineIncludingCommentsAndBlanks) {
    ParsedScript p = parseScript("# warm up\n\nwait 1\r\n   \n  jump 3   # no\n", "run.txt");
    EXPECT_EQ(p.error, "run.txt:5: unknown action 'jump'");
    // A byte-order mark is not part of the first action word.
    EXPECT_TRUE(parseScript("\xEF\xBB\xBFwait 1\n", "bom.txt").ok());
}

// Reads a script with one line for each shape of argument, checks the fields it fills, then writes
// it back and reads it again.
TEST(ScriptParse, ReadsEveryActionWithQuotesCommentsAndAliases) {
    const char* text = R"(# a comment line
wait 2.5
wait-real 1        # trailing comment
wait-frames 10
at-frame 120
wait-active "/Canvas/Victory Panel" timeout 30
wait-event mission outcome=complete "text=two words" timeout 4.5
key-tap ESC
button-down Fire
axis "Mouse X" -0.75
pointer-move 640 360.5
click /Canvas/Panel/Pause#1
drag-slider /Canvas/Settings/MusicSlider 0.25
expect-event scene index=2
quit
)";
    ParsedScript p = parseScript(text, "s.txt");
    ASSERT_TRUE(p.ok()) << p.error;
    const auto& a = p.script.actions;
    // An ASSERT, because the checks below index up to a[13].
    ASSERT_EQ(a.size(), 14u);
    EXPECT_EQ(a[0].kind, ActionKind::Wait);
    // Exact comparison is fine here and below: 2.5, 4.5, -0.75, 360.5 and 0.25 have exact binary
    // forms.
    EXPECT_EQ(a[0].seconds, 2.5);
    EXPECT_EQ(a[0].line, 2);
    EXPECT_EQ(a[1].kind, ActionKind::WaitReal);
    EXPECT_EQ(a[2].frames, 10);
    EXPECT_EQ(a[3].kind, ActionKind::AtFrame);
    EXPECT_EQ(a[3].frames, 120);
    EXPECT_EQ(a[4].name, "/Canvas/Victory Panel");
    EXPECT_EQ(a[4].timeout, 30.0);
    EXPECT_EQ(a[5].name, "mission");
    ASSERT_EQ(a[5].fields.size(), 2u);
    EXPECT_EQ(a[5].fields[0], (std::pair<std::string, std::string>{"outcome", "complete"}));
    // The quotes enclose the whole token, and it is split into name and value at the equals sign
    // only after they are removed.
    EXPECT_EQ(a[5].fields[1], (std::pair<std::string, std::string>{"text", "two words"}));
    EXPECT_EQ(a[5].timeout, 4.5);
    // ESC is another spelling, in capitals, of the key that other tests write as escape.
    EXPECT_EQ(a[6].key, Key::Escape);
    EXPECT_EQ(a[7].name, "Fire");
    EXPECT_EQ(a[8].name, "Mouse X");
    EXPECT_EQ(a[8].value, -0.75f);
    EXPECT_EQ(a[9].vec.y, 360.5f);
    EXPECT_EQ(a[10].name, "/Canvas/Panel/Pause#1");  // '#' inside a token is not a comment
    EXPECT_EQ(a[11].value, 0.25f);
    EXPECT_FALSE(a[12].timeout.has_value());
    EXPECT_EQ(a[13].kind, ActionKind::Quit);
    EXPECT_EQ(a[13].line, 15);

    // Written back and read again: the same actions.
    ParsedScript again = parseScript(formatScript(p.script), "s2.txt");
    ASSERT_TRUE(again.ok()) << again.error << "\n" << formatScript(p.script);
    EXPECT_EQ(again.script.actions, p.script.actions);
}

TEST(ScriptParse, UnreadableFileIsOneLineNamingIt) {
    ParsedScript p = loadScriptFile("/nonexistent/dir/run.txt");
    // Only the start is compared, since the cause after the colon depends on the system. Finding
    // the prefix at position 0 means the text starts with it.
    EXPECT_EQ(p.error.rfind("cannot read script /nonexistent/dir/run.txt: ", 0), 0u) << p.error;
}

// ---------------------------------------------------------------------------------------
// Recorder

std::string readFile(const std::filesystem::path& p) {
    // Binary mode keeps line endings as they were written, so exact text comparisons see what the
    // recorder put in the file.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A fresh file name per test, removed afterwards.
struct TempFile {
    std::filesystem::path path;
    // The caller's prefix tells the tests' files apart; a test that needs two files passes two
    // different prefixes.
    explicit TempFile(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               (name + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                ".txt")) {}
    // Removing a file that was not created is no error, so this also holds for a test that stops
    // before it writes one.
    ~TempFile() { std::filesystem::remove(path); }
};

// Drops comment lines so two recordings can be compared by their inputs alone.
std::string withoutComments(const std::string& text) {
    // Blank lines are dropped along with the comments, and each kept line ends with one line
    // break, so expected texts must end with one as well.
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') out += line + "\n";
    return out;
}

// Feeds one input of each kind between frames, then compares the parsed recording with a list of
// actions built by hand. The order inside a frame counts as much as the frame number.
TEST(InputRecorder, RecordingParsesBackToTheSameInputsOnTheSameFrames) {
    TempFile file("brk_rec_roundtrip");
    Runtime rt;
    installInput(rt);
    InputRecorder& rec = installInputRecorder(rt);
    // An empty string means success. The note has two lines to show that each gets its own comment
    // sign; otherwise the second would be read as an action.
    ASSERT_EQ(rec.start(file.path.string(), "brakmoor-test --seed 7\nsecond line"), "");
    Input& in = rt.get<Input>();
    VirtualInput& vi = rt.get<VirtualInput>();

    // The quiet frames 1 and 3 must not appear in the recording, which is why the expected list
    // has only frames 2 and 4.
    rt.frame(1.0 / 60);  // frame 1: nothing fed
    in.keyDown(Key::Space);
    // One third has no short decimal form, so it comes back equal only if the number is written
    // with enough digits.
    in.pointerMove(1.0f / 3, 719.9f);
    vi.setAxis("Mouse X", 0.1f);
    rt.frame(1.0 / 60);  // frame 2
    rt.frame(1.0 / 60);  // frame 3: nothing
    in.keyUp(Key::Space);
    in.pointerDown();
    in.pointerUp();
    in.touchBegin(3, 10, 20);
    in.touchMove(3, 11.25f, -4);
    in.touchEnd(3);
    in.scroll(-2);
    in.setAcceleration({0, -9.81f, 0.5f});
    vi.press("Fire Main");
    vi.release("Fire Main");
    rt.frame(1.0 / 60);  // frame 4
    // No frame follows, so no game code could have seen this key. Writing it would make the replay
    // feed an input the session didn't have.
    in.keyDown(Key::A);  // fed after the last frame began: never latched, not written
    ASSERT_EQ(rec.stop(), "");

    const std::string text = readFile(file.path);
    EXPECT_NE(text.find("# brakmoor-test --seed 7\n# second line\n"), std::string::npos) << text;
    ParsedScript p = parseScript(text, "rec.txt");
    ASSERT_TRUE(p.ok()) << p.error << "\n" << text;

    // Builds an event with just its kind set. The blocks below reuse one variable and replace it
    // for each event, so fields of the last event don't leak into the next.
    auto ev = [](InputEvent::Kind k) {
        InputEvent e;
        e.kind = k;
        return e;
    };
    using IK = InputEvent::Kind;
    std::vector<Action> want;
    // Adds the at-frame line that the recorder puts before the inputs of a frame.
    auto at = [&](std::int64_t f) {
        Action a;
        a.kind = ActionKind::AtFrame;
        a.frames = f;
        want.push_back(a);
    };
    // Converts through actionFromInput, so the expected actions hold the same fields as a replay
    // of these events would.
    auto add = [&](InputEvent e) { want.push_back(actionFromInput(e)); };
    // All three frames last 1/60 s, so the time is written once and not per frame.
    Action firstFrameTime;  // the frames' time goes on top
    firstFrameTime.kind = ActionKind::FrameTime;
    firstFrameTime.seconds = 1.0 / 60;
    want.push_back(firstFrameTime);
    at(2);
    {
        auto e = ev(IK::KeyDown);
        e.key = Key::Space;
        add(e);
        e = ev(IK::PointerMove);
        e.position = {1.0f / 3, 719.9f};
        add(e);
        e = ev(IK::AxisSet);
        e.name = "Mouse X";
        e.value = 0.1f;
        add(e);
    }
    // Frame 4 follows frame 2 directly; the frame with no input leaves no line.
    at(4);
    {
        auto e = ev(IK::KeyUp);
        e.key = Key::Space;
        add(e);
        add(ev(IK::PointerDown));
        add(ev(IK::PointerUp));
        e = ev(IK::TouchBegin);
        e.touchId = 3;
        e.position = {10, 20};
        add(e);
        e = ev(IK::TouchMove);
        e.touchId = 3;
        e.position = {11.25f, -4};
        add(e);
        e = ev(IK::TouchEnd);
        e.touchId = 3;
        add(e);
        e = ev(IK::Scroll);
        e.value = -2;
        add(e);
        e = ev(IK::Acceleration);
        e.acceleration = {0, -9.81f, 0.5f};
        add(e);
        e = ev(IK::ButtonPress);
        e.name = "Fire Main";
        add(e);
        e = ev(IK::ButtonRelease);
        e.name = "Fire Main";
        add(e);
    }
    // Compares the whole lists, so an extra, missing or reordered action fails the test, and the
    // message shows the recorded text.
    EXPECT_EQ(p.script.actions, want) << text;
}

// An on-screen control's handler presses a virtual button while the frame runs: the
// replayed pointer presses it again, so recording it too would press it twice.
TEST(InputRecorder, LeavesOutInputsTheGameFeedsDuringAFrame) {
    TempFile file("brk_rec_inframe");
    struct Feeder : System {
        void onUiEvents(Runtime& rt) override {
            // Pressed from inside frame 2, unlike the key below, which is fed before frame 1
            // begins. The two differ only in when they arrive.
            if (rt.time().frameCount == 2) rt.get<VirtualInput>().press("Fire");
        }
    };
    Runtime rt;
    installInput(rt);
    rt.emplace<Feeder>();
    InputRecorder& rec = installInputRecorder(rt);
    ASSERT_EQ(rec.start(file.path.string()), "");
    rt.get<Input>().keyDown(Key::W);
    rt.frame(1.0 / 60);
    rt.frame(1.0 / 60);
    ASSERT_EQ(rec.stop(), "");
    // The press of Fire must be absent, and with it the at-frame line for frame 2. The long number
    // is 1/60 in the shortest form that reads back as the same double.
    EXPECT_EQ(withoutComments(readFile(file.path)),
              "frame-time 0.016666666666666666\nat-frame 1\nkey-down w\n");
}

// A game controller fed between frames (the window, a script, the autopilot) is written as
// its own lines; what its buttons and sticks set through the bindings is not written again,
// and the replay sets the same virtual input on the same frame.
TEST(InputRecorder, AControllerIsRecordedAsItsButtonsAndSticksOnly) {
    // Records a controller, checks the text, then replays it in a second runtime and looks at the
    // virtual input that comes out.
    TempFile file("brk_rec_pad");
    Runtime rt;
    installInput(rt);
    InputRecorder& rec = installInputRecorder(rt);
    ASSERT_EQ(rec.start(file.path.string()), "");
    auto& pad = rt.get<InputBindings>();
    VirtualInput& vi = rt.get<VirtualInput>();
    rt.frame(1.0 / 60);
    // Fed after frame 1 has ended, so these three belong to frame 2, and the release further down
    // belongs to frame 3.
    pad.padButton(PadButton::A, true, vi);
    pad.padAxis(PadAxis::TriggerRight, 0.75f, vi);
    pad.padAxis(PadAxis::LeftX, -0.5f, vi);
    rt.frame(1.0 / 60);
    pad.padButton(PadButton::A, false, vi);
    rt.frame(1.0 / 60);
    ASSERT_EQ(rec.stop(), "");
    const std::string text = withoutComments(readFile(file.path));
    // No button-down or axis lines: a replay that had those as well as the pad lines would set the
    // same virtual input twice.
    EXPECT_EQ(text,
              "frame-time 0.016666666666666666\nat-frame 2\npad-down A\n"
              "pad-axis TriggerRight 0.75\npad-axis LeftX -0.5\nat-frame 3\npad-up A\n");

    ParsedScript p = parseScript(text, "pad.txt");
    ASSERT_TRUE(p.ok()) << p.error;
    Runtime replay;
    // The player goes in before the input systems, so what it feeds at the start of a frame is
    // latched in that same frame.
    installScriptPlayer(replay, p.script);
    installInput(replay);
    const auto& rvi = replay.get<VirtualInput>();
    replay.frame(1.0 / 60);
    replay.frame(1.0 / 60);
    // After two replayed frames the one button A holds two virtual buttons, Fire and Submit, while
    // the trigger sets Throttle and the stick sets Steer. None of these names is in the script;
    // they come from the bindings.
    EXPECT_TRUE(rvi.isHeld("Fire"));
    EXPECT_TRUE(rvi.isHeld("Submit"));
    EXPECT_EQ(rvi.axis("Throttle"), 0.75f);
    EXPECT_EQ(rvi.axis("Steer"), -0.5f);
    replay.frame(1.0 / 60);
    // The third frame replays pad-up, which must let go of what pad-down held.
    EXPECT_FALSE(rvi.isHeld("Fire"));
}

TEST(InputRecorder, UnwritablePathIsOneLineNamingIt) {
    Runtime rt;
    installInput(rt);
    InputRecorder& rec = installInputRecorder(rt);
    const std::string err = rec.start("/nonexistent/dir/rec.txt");
    // As with an unreadable script, only the fixed start of the message is compared; the rest
    // comes from the system.
    EXPECT_EQ(err.rfind("cannot write recording /nonexistent/dir/rec.txt: ", 0), 0u) << err;
    // A failed start leaves the recorder off, and the same message can still be read from error()
    // afterwards.
    EXPECT_FALSE(rec.recording());
    EXPECT_EQ(rec.error(), err);
}

// Two mistakes in the order of setup: a player added after the input systems would feed them too
// late for the same frame, and a recorder was added to a runtime without any input to record.
TEST(ScriptInstall, OrderMistakesAreRefused) {
    Runtime a;
    installInput(a);
    EXPECT_THROW(installScriptPlayer(a, {}), std::logic_error);
    Runtime b;
    EXPECT_THROW(installInputRecorder(b), std::logic_error);
}

// ---------------------------------------------------------------------------------------
// Player

// Sees this frame's latched input from inside the frame (step 5, after input, like game
// code would).
struct Probe : System {
    // Set by each test after start(), which creates the probe; left empty it does nothing.
    std::function<void(Runtime&)> fn;
    void onUiEvents(Runtime& rt) override {
        if (fn) fn(rt);
    }
};

// The handler end of bound button and slider calls.
struct Sink : Component {
    // One entry per call, so a test sees both that the handler ran and how often.
    std::vector<std::string> log;
    void hit(std::string what) { log.push_back(std::move(what)); }
    // Makes the method callable by its name, which is how the button in the HUD below is bound to
    // it.
    static void describe(TypeInfo<Sink>& t) { t.method("hit", &Sink::hit); }
};

struct PlayerFixture : ::testing::Test {
    Runtime rt;
    ScriptPlayer* player = nullptr;
    Probe* probe = nullptr;

    // Types are registered before a test builds its objects, and Sink is added by the name that
    // the bound call uses.
    void SetUp() override {
        registerUiTypes(rt.types());
        rt.types().add<Sink>("Sink");
    }
    // The order matters: player first, then input and UI, and the probe last, so it looks at a
    // frame whose input is already latched. A test that sets up objects beforehand can do so
    // before calling this.
    void start(const std::string& text) {
        ParsedScript p = parseScript(text, "t.txt");
        ASSERT_TRUE(p.ok()) << p.error;
        player = &installScriptPlayer(rt, std::move(p.script));
        installInput(rt);
        installUi(rt);
        probe = &rt.emplace<Probe>();
    }
    // Each frame lasts 1/60 s, so 30 of them make half a second; the waits in the tests below are
    // counted on that.
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 60);
    }
    std::int64_t frame() const { return rt.time().frameCount; }
};

// Traced through: space goes down on frame 3, the wait of 2 ends on frame 5, and the release and
// the tap run in that same frame. The button and the axis come after the tap, so they move to
// frame 6.
TEST_F(PlayerFixture, KeysAndButtonsAreLatchedOnTheFrameTheScriptNames) {
    start(
        "at-frame 3\nkey-down space\nwait-frames 2\nkey-up space\n"
        "key-tap escape\nbutton-down Fire\naxis Vertical 0.5\n");
    std::vector<std::string> seen;
    probe->fn = [&](Runtime& r) {
        const Input& in = r.get<Input>();
        const VirtualInput& vi = r.get<VirtualInput>();
        const auto f = std::to_string(r.time().frameCount);
        if (in.keyWentDown(Key::Space)) seen.push_back(f + " space down");
        if (in.keyWentUp(Key::Space)) seen.push_back(f + " space up");
        if (in.keyWentDown(Key::Escape)) seen.push_back(f + " escape down");
        if (in.keyWentUp(Key::Escape)) seen.push_back(f + " escape up");
        if (vi.wentDown("Fire")) seen.push_back(f + " Fire down");
        if (vi.axis("Vertical") != 0) seen.push_back(f + " Vertical");
    };
    // Frames 7 and 8 run after the script has finished and show that the axis keeps its value
    // until something changes it.
    frames(8);
    // The tap holds the key for one frame; what follows it waits for the key to go up.
    // Space is bound to "Fire": the key and the button go down in the same frame.
    const std::vector<std::string> want = {"3 space down",  "3 Fire down", "5 space up",
                                           "5 escape down", "6 escape up", "6 Fire down",
                                           "6 Vertical",    "7 Vertical",  "8 Vertical"};
    EXPECT_EQ(seen, want);
    EXPECT_TRUE(player->finished());
}

TEST_F(PlayerFixture, TimedWaitsCountTheirOwnClock) {
    // Half a second of game time at 1/60 s frames, then the same in real time while the
    // game is paused (game time stands still).
    start("wait 0.5\nkey-down a\nwait-real 0.5\nkey-down b\n");
    // Zero means not seen, as the frame counter is at least 1 inside a frame.
    std::int64_t aFrame = 0, bFrame = 0;
    probe->fn = [&](Runtime& r) {
        if (r.get<Input>().keyWentDown(Key::A)) aFrame = r.time().frameCount;
        if (r.get<Input>().keyWentDown(Key::B)) bFrame = r.time().frameCount;
    };
    // The wait starts on frame 1, so 30 more frames of 1/60 s bring it to its end on frame 31.
    frames(31);
    EXPECT_EQ(aFrame, 31);
    // The second wait already began on frame 31, right after the key. With game time stopped, only
    // the real clock can end it, 30 frames later on frame 61; counted in game time it would not
    // end.
    rt.setTimeScale(0);
    frames(30);
    EXPECT_EQ(bFrame, 61);
}

TEST_F(PlayerFixture, WaitsForAnObjectToBecomeActive) {
    // The last argument creates the panel inactive, so the wait can't pass on frame 1.
    Object& panel = rt.createObject("Panel", nullptr, false);
    start("wait-active /Panel timeout 5\nkey-down enter\n");
    std::int64_t pressed = 0;
    probe->fn = [&](Runtime& r) {
        if (r.get<Input>().keyWentDown(Key::Enter)) pressed = r.time().frameCount;
    };
    frames(10);
    EXPECT_EQ(pressed, 0);
    // The waiting action is written back as a script line, with its timeout, behind the file and
    // line.
    EXPECT_EQ(player->waitingFor(), "t.txt:1: wait-active /Panel timeout 5");
    panel.setActive(true);  // shown between frames 10 and 11
    frames(2);
    // Conditions are checked at the start of a frame, so a panel shown after frame 10 is noticed
    // on frame 11, and the key is latched in that frame too.
    EXPECT_EQ(pressed, 11);
    EXPECT_TRUE(player->finished());
}

TEST_F(PlayerFixture, ExpiredWaitFailsNamingFileLineAndWhatWasAwaited) {
    rt.createObject("Panel", nullptr, false);
    start("wait 0\nwait-active /Panel timeout 0.5\nkey-down enter\n");
    bool pressed = false;
    probe->fn = [&](Runtime& r) { pressed = pressed || r.get<Input>().keyHeld(Key::Enter); };
    // On frame 30 the wait has lasted 29/60 s, just under its limit; the next frame makes it 30/60
    // and it fails.
    frames(30);
    EXPECT_TRUE(player->running());
    frames(1);  // half a second of real time since the wait began on frame 1
    ASSERT_TRUE(player->failed());
    EXPECT_EQ(player->failure(),
              "t.txt:2: timed out after 0.5 s waiting for /Panel to become active");
    frames(5);
    EXPECT_FALSE(pressed);  // nothing after a failure runs
}

TEST_F(PlayerFixture, TraceEventsSatisfyOneWaitEachAndAreNotMissedWhileWaitingElsewhere) {
    // Both waits ask for the same kind, the first for n=1 and the second for any ping, so the
    // second shows what the first one left behind.
    start(
        "wait-frames 5\nwait-event ping n=1\nkey-down a\n"
        "wait-event ping timeout 0.25\nkey-down b\n");
    std::int64_t a = 0;
    bool b = false;
    probe->fn = [&](Runtime& r) {
        if (r.get<Input>().keyWentDown(Key::A)) a = r.time().frameCount;
        b = b || r.get<Input>().keyHeld(Key::B);
    };
    // One frame lets the wait of 5 begin on frame 1, so it ends on frame 6 and the events below
    // arrive in the middle of it.
    frames(1);
    rt.trace().event("ping", {{"n", 2}});
    // Has the right field but a kind the script doesn't name, so it must not satisfy either wait.
    rt.trace().event("pong", {{"n", 1}});
    rt.trace().event("ping", {{"n", 1}});  // before the wait starts, after frame 1
    frames(6);
    // The earlier ping with n=2 doesn't match and must not block the search for the one behind it.
    EXPECT_EQ(a, 6);  // the wait began on frame 6 and found the earlier ping at once
    // The only n=1 ping was used up; the n=2 ping came before it, so nothing is left.
    frames(15);
    // The second wait also begins on frame 6, and 0.25 s is 15 frames, so it fails on frame 21; 22
    // frames have run by now.
    ASSERT_TRUE(player->failed());
    EXPECT_EQ(player->failure(), "t.txt:4: timed out after 0.25 s waiting for event 'ping'");
    EXPECT_FALSE(b);
}

// Runs each case in a runtime of its own, as a player stops for good at its first failure and
// objects or events of one case must not reach the next.
TEST_F(PlayerFixture, ExpectationsFailWithAClearMessage) {
    struct Case {
        const char* script;
        const char* failure;
    };
    // Each text is the whole failure message. The same path gives different causes when the object
    // is missing and when it is merely inactive, so a script author can tell a typo from a timing
    // mistake.
    const Case cases[] = {
        {"expect-active /Hidden", "t.txt:1: expected /Hidden to be active"},
        {"expect-active /Nope", "t.txt:1: expected /Nope to be active: no such object"},
        {"expect-inactive /Shown", "t.txt:1: expected /Shown to be inactive"},
        {"wait 0\nexpect-event mission outcome=complete",
         "t.txt:2: expected event 'mission' outcome=complete, none seen"},
        {"click /Nope", "t.txt:1: cannot click /Nope: no such object"},
        {"click /Hidden", "t.txt:1: cannot click /Hidden: not active"},
        {"drag-slider /Shown 0.5", "t.txt:1: cannot drag /Shown: no Slider on it"},
    };
    for (const auto& c : cases) {
        Runtime r;
        r.createObject("Hidden", nullptr, false);
        r.createObject("Shown");
        ParsedScript p = parseScript(c.script, "t.txt");
        ASSERT_TRUE(p.ok()) << p.error;
        ScriptPlayer& pl = installScriptPlayer(r, std::move(p.script));
        installInput(r);
        installUi(r);
        // Traced before the first frame with another outcome: the kind matches and the field
        // doesn't, so the expectation has to fail on the field.
        r.trace().event("mission", {{"outcome", "failed"}});
        for (int i = 0; i < 3; ++i) r.frame(1.0 / 60);
        EXPECT_TRUE(pl.failed()) << c.script;
        EXPECT_EQ(pl.failure(), c.failure);
    }
}

// Numbers and booleans in a trace event are compared with script text, so level=3 must match the
// number 3 and hard=true the boolean.
TEST_F(PlayerFixture, EventFieldsMatchByValueAndPassingExpectationsLetTheScriptFinish) {
    Object& shown = rt.createObject("Shown");
    rt.createObject("Hidden", nullptr, false);
    (void)shown;
    start(
        "expect-active /Shown\nexpect-inactive /Hidden\n"
        "wait-event mission outcome=complete level=3 ratio=0.5 hard=true\n"
        "expect-event scene index=2\nquit\n");
    // Frame 1 passes both expectations about objects and stops at the wait, so the events below
    // are traced while it waits.
    frames(1);
    rt.trace().event("mission",
                     {{"outcome", "complete"}, {"level", 3}, {"ratio", 0.5}, {"hard", true}});
    rt.trace().event("scene", {{"index", 2}});
    // Frame 2 runs the rest in one go: the wait takes the mission event, the expectation takes the
    // scene event behind it, and quit ends the script.
    frames(1);
    EXPECT_TRUE(player->finished()) << player->failure();
    // The request is made at the end of the frame that ran quit, so it is visible once frame() has
    // returned.
    EXPECT_TRUE(rt.quitRequested());
}

// A small HUD built in code: a canvas with a button bound to a handler and a slider.
// Built after start(): a canvas registers with the UI system when it is enabled.
struct HudFixture : PlayerFixture {
    Sink* sink = nullptr;
    Slider* slider = nullptr;

    void build() {
        sink = &rt.createObject("Sink").addComponent<Sink>();
        Object& canvas = rt.createObject("Canvas");
        auto& c = canvas.addComponent<Canvas>();
        c.referenceWidth = c.referenceHeight = 0;
        Object& panel = rt.createObject("Panel", &canvas);
        // The panel fills the canvas, so positions given inside it and inside the canvas can share
        // one set of coordinates.
        panel.addComponent<UiRect>().stretch();
        Object& pause = rect("Pause Button", panel, {200, 600}, {120, 60});
        pause.addComponent<Image>();
        auto& b = pause.addComponent<Button>();
        // The click reaches the handler by type and method name with one argument, so a working
        // click leaves "pause" in the log.
        b.onClick.calls.push_back(Call{sink->object().ref(), "Sink", "hit", {Value("pause")}});
        Object& music = rect("MusicSlider", panel, {640, 300}, {400, 40});
        music.addComponent<Image>();
        slider = &music.addComponent<Slider>();
        slider->minValue = 0;
        slider->maxValue = 10;
        // A cover over the right half of the slider, drawn after it.
        Object& cover = rect("Cover", canvas, {1000, 100}, {200, 100});
        cover.addComponent<Image>();
    }
    Object& rect(const std::string& name, Object& parent, Vec2 center, Vec2 size) {
        Object& o = rt.createObject(name, &parent);
        auto& r = o.addComponent<UiRect>();
        // Both anchors sit on the same point, so the rect keeps the size given here and doesn't
        // stretch with its parent.
        r.anchorMin = r.anchorMax = {0, 0};
        r.anchoredPosition = center;
        r.sizeDelta = size;
        return o;
    }
};

TEST_F(HudFixture, ClickByPathReachesTheButtonsBoundHandler) {
    // The path is quoted because it holds a space. The wait starts on frame 1 and ends on frame 3,
    // where the click runs.
    start("wait-frames 2\nclick \"/Canvas/Panel/Pause Button\"\n");
    build();
    frames(2);
    EXPECT_TRUE(sink->log.empty());
    frames(1);
    // Compares the whole log, so a click that fired the handler twice would fail as well.
    EXPECT_EQ(sink->log, std::vector<std::string>{"pause"});
    EXPECT_TRUE(player->finished()) << player->failure();
}

TEST_F(HudFixture, ClickOnACoveredButtonFails) {
    start("click \"/Canvas/Panel/Pause Button\"\n");
    build();
    // Move the cover over the button's centre.
    rt.findPath("/Canvas/Cover")->getComponent<UiRect>()->anchoredPosition = {200, 600};
    // The cover is 200 by 100 and now shares the button's centre, so it hides the whole 120 by 60
    // button. It comes later under the canvas than the panel and so lies on top.
    frames(1);
    ASSERT_TRUE(player->failed());
    EXPECT_EQ(player->failure(),
              "t.txt:1: cannot click /Canvas/Panel/Pause Button: its centre is covered by "
              "another widget");
}

TEST_F(HudFixture, DragSliderSetsTheValueThroughThePointer) {
    // The waits of one frame put each drag in a frame of its own, so the value can be read between
    // them. The last two ask for the top of the 0..10 range and for a value below it.
    start(
        "drag-slider /Canvas/Panel/MusicSlider 2.5\nwait-frames 1\n"
        "drag-slider /Canvas/Panel/MusicSlider 10\nwait-frames 1\n"
        "drag-slider /Canvas/Panel/MusicSlider -4\n");
    build();
    frames(1);
    // The value comes from a pointer position on the track and not from a direct assignment, hence
    // the tolerance.
    EXPECT_NEAR(slider->value(), 2.5f, 0.01f);
    frames(1);
    EXPECT_EQ(slider->value(), 10.0f);  // the ends are reached exactly
    frames(1);
    // The script asked for -4; the drag goes to the lower end, so the slider shows its minimum.
    EXPECT_EQ(slider->value(), 0.0f);
    EXPECT_TRUE(player->finished()) << player->failure();
}

// Stands for the game: traces what it sees of the input, so the trace depends on it.
struct Reactor : System {
    void onUiEvents(Runtime& rt) override {
        const Input& in = rt.get<Input>();
        // Each event depends on a different part of the input: key edges, pointer movement and a
        // virtual axis. An input replayed on a wrong frame changes the order or the content of the
        // trace.
        if (in.keyWentDown(Key::Up)) rt.trace().event("up", {{"held", in.keyHeld(Key::Up)}});
        if (in.pointerDelta().x != 0) rt.trace().event("pointer", {{"x", in.pointerPosition().x}});
        if (float h = rt.get<VirtualInput>().axis("Horizontal"); h != 0)
            rt.trace().event("axis", {{"h", h}});
    }
};

// Record a session that ends with the window closing, replay the recording while
// recording again: the same trace, event for event, and the same recording.
TEST(ScriptReplay, ReplayOfARecordingGivesTheSameTraceAndTheSameRecording) {
    TempFile first("brk_replay_1"), second("brk_replay_2");
    std::vector<std::string> traceA, traceB;
    {
        Runtime rt;
        // Events are kept as text, so the two sessions are compared field by field, including how
        // numbers are written.
        rt.trace().addListener([&](const Trace::Json& e) { traceA.push_back(e.dump()); });
        installInput(rt);
        rt.emplace<Reactor>();
        InputRecorder& rec = installInputRecorder(rt);
        ASSERT_EQ(rec.start(first.path.string()), "");
        Input& in = rt.get<Input>();
        for (int f = 1; f <= 40; ++f) {
            // The steps of 7 and 5 mix quiet frames, frames with one input and frames with
            // several. The key goes down on frames 7, 14, 21, 28 and 35.
            if (f % 7 == 0) in.keyDown(Key::Up);
            if (f % 7 == 3) in.keyUp(Key::Up);
            if (f % 5 == 0) in.pointerMove(f * 3.3f, 700 - f * 1.7f);
            // The axis is set once and stays, so the reactor traces it on each frame from 12 to
            // 40.
            if (f == 12) rt.get<VirtualInput>().setAxis("Horizontal", -0.333f);
            rt.frame(1.0 / 60);
        }
        in.keyDown(Key::Space);  // pressed as the window closed: never seen by a frame
        rt.requestQuit();        // the window closed after frame 40
        ASSERT_EQ(rec.stop(), "");
    }
    const std::string recorded = withoutComments(readFile(first.path));
    ASSERT_NE(recorded.find("at-frame 7\nkey-down up\n"), std::string::npos) << recorded;
    // The close is written as a quit on frame 40, the last frame that ran, and not on 41: the
    // player asks to stop at the end of the frame in which it reads quit.
    ASSERT_NE(recorded.find("at-frame 40\nquit\n"), std::string::npos) << recorded;
    {
        ParsedScript p = loadScriptFile(first.path.string());
        ASSERT_TRUE(p.ok()) << p.error;
        Runtime rt;
        rt.trace().addListener([&](const Trace::Json& e) { traceB.push_back(e.dump()); });
        // Apart from the player, which has to come first, the setup repeats the first session, so
        // a difference in the trace can only come from the replayed input.
        ScriptPlayer& player = installScriptPlayer(rt, std::move(p.script));
        installInput(rt);
        rt.emplace<Reactor>();
        InputRecorder& rec = installInputRecorder(rt);
        ASSERT_EQ(rec.start(second.path.string()), "");
        int frames = 0;
        // The limit of 100 keeps a replay whose quit is lost from looping without end; the count
        // below then shows the mistake.
        while (!rt.quitRequested() && frames < 100) {
            rt.frame(1.0 / 60);
            ++frames;
        }
        ASSERT_EQ(rec.stop(), "");
        EXPECT_TRUE(player.finished()) << player.failure();
        EXPECT_EQ(frames, 40);
    }
    // Guards against an empty success: two traces without events would be equal too. The axis
    // alone gives 29 events.
    EXPECT_GT(traceA.size(), 10u);
    EXPECT_EQ(traceB, traceA);
    // Inputs fed by the player must be recorded like those fed from outside, or a recording of a
    // replay would come out shorter.
    EXPECT_EQ(withoutComments(readFile(second.path)), recorded);
}

// A windowed session's frames last as long as the machine takes: the recording carries
// the frame times, and a loop that gives each frame the time the script asks for replays
// the same clocks (a stall clamped as the runtime clamps it), so the same trace.
TEST(ScriptReplay, VaryingFrameTimesAreRecordedAndReplayed) {
    TempFile first("brk_replay_dt_1"), second("brk_replay_dt_2");
    // Frame 1 lasts 0.0107 s, frame 4 lasts 1/60 s and frame 5 lasts 0.0135 s, so the length
    // changes from frame to frame and one fixed step could not give the same clocks.
    auto frameTimeOf = [](int f) {
        if (f == 9) return 2.5;  // a stall: clamped to the runtime's longest frame
        return f % 4 == 0 ? 1.0 / 60 : 0.01 + f * 0.0007;
    };
    struct Clock : System {
        void onUiEvents(Runtime& rt) override {
            // Traces both clocks on frames 6, 12, 18, 24 and 30, which makes the trace depend on
            // the sum of the frame times so far.
            if (rt.time().frameCount % 6 == 0)
                rt.trace().event("clock",
                                 {{"game", rt.time().gameTime}, {"real", rt.time().realTime}});
        }
    };
    std::vector<std::string> traceA, traceB;
    {
        Runtime rt;
        rt.trace().addListener([&](const Trace::Json& e) { traceA.push_back(e.dump()); });
        installInput(rt);
        rt.emplace<Reactor>();
        rt.emplace<Clock>();
        InputRecorder& rec = installInputRecorder(rt);
        ASSERT_EQ(rec.start(first.path.string()), "");
        for (int f = 1; f <= 30; ++f) {
            if (f % 7 == 0) rt.get<Input>().keyDown(Key::Up);
            rt.frame(frameTimeOf(f));
        }
        rt.requestQuit();
        ASSERT_EQ(rec.stop(), "");
    }
    const std::string recorded = withoutComments(readFile(first.path));
    ASSERT_EQ(recorded.rfind("frame-time ", 0), 0u) << recorded;  // the first frame's, on top
    // The stall is frame 9, but its time stands under frame 8, because a frame-time line sets the
    // length of the next frame. The number is the clamped length that the clocks really advanced
    // by, not the 2.5 s that was asked for.
    ASSERT_NE(recorded.find("at-frame 8\nframe-time 0.3333333333333333\n"), std::string::npos)
        << recorded;
    {
        ParsedScript p = loadScriptFile(first.path.string());
        ASSERT_TRUE(p.ok()) << p.error;
        Runtime rt;
        rt.trace().addListener([&](const Trace::Json& e) { traceB.push_back(e.dump()); });
        ScriptPlayer& player = installScriptPlayer(rt, std::move(p.script));
        installInput(rt);
        rt.emplace<Reactor>();
        rt.emplace<Clock>();
        int frames = 0;
        while (!rt.quitRequested() && frames < 100) {
            // Asked again before each frame. The player takes the time at the top of the script in
            // its constructor, so even the first frame gets its recorded length; 1/60 would only
            // serve a script that sets none.
            rt.frame(player.frameTime().value_or(1.0 / 60));
            ++frames;
        }
        EXPECT_TRUE(player.finished()) << player.failure();
        EXPECT_EQ(frames, 30);
    }
    // The five clock events alone reach this number, so the comparison below can't pass on empty
    // traces.
    EXPECT_GE(traceA.size(), 5u);
    // The clocks are compared as written text, so even a tiny drift from rounding in the recorded
    // frame times would show.
    EXPECT_EQ(traceB, traceA);
}

}  // namespace
