/*
 * Converts input scripts between text and lists of actions, in both directions. Parsing goes line
 * by line: the line is split into tokens, the first token selects the action through the word
 * table, and a reader consumes the operands that action needs. The first bad line ends the parse
 * with a file, line number and cause, and no actions are kept. Formatting uses the same table and
 * quotes names so that the parser reads them back unchanged. Live input events can also be turned
 * into actions, which is how recorded input becomes script text.
 */
#include "platform/script/script.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/file_read.hpp"
#include "platform/input/bindings.hpp"

namespace plat {

namespace {

// Pairs the word written in a script with its kind. Parsing searches by word and formatting by
// kind, so a kind without a row can be neither read nor written properly.
struct ActionWord {
    std::string_view word;
    ActionKind kind;
};
// One table of action words, in ActionKind order.
constexpr ActionWord kWords[] = {
    {"wait", ActionKind::Wait},
    {"wait-real", ActionKind::WaitReal},
    {"wait-frames", ActionKind::WaitFrames},
    {"at-frame", ActionKind::AtFrame},
    {"wait-active", ActionKind::WaitActive},
    {"wait-event", ActionKind::WaitEvent},
    {"key-down", ActionKind::KeyDown},
    {"key-up", ActionKind::KeyUp},
    {"key-tap", ActionKind::KeyTap},
    {"button-down", ActionKind::ButtonDown},
    {"button-up", ActionKind::ButtonUp},
    {"axis", ActionKind::Axis},
    {"pad-down", ActionKind::PadDown},
    {"pad-up", ActionKind::PadUp},
    {"pad-axis", ActionKind::PadAxis},
    {"pointer-move", ActionKind::PointerMove},
    {"pointer-down", ActionKind::PointerDown},
    {"pointer-up", ActionKind::PointerUp},
    {"touch-begin", ActionKind::TouchBegin},
    {"touch-move", ActionKind::TouchMove},
    {"touch-end", ActionKind::TouchEnd},
    {"scroll", ActionKind::Scroll},
    {"acceleration", ActionKind::Acceleration},
    {"click", ActionKind::Click},
    {"drag-slider", ActionKind::DragSlider},
    {"expect-active", ActionKind::ExpectActive},
    {"expect-inactive", ActionKind::ExpectInactive},
    {"expect-event", ActionKind::ExpectEvent},
    {"quit", ActionKind::Quit},
    {"frame-time", ActionKind::FrameTime},
};

// Splits a line into tokens; returns an error text or "".
std::string tokenize(std::string_view line, std::vector<std::string>& out) {
    // Carriage return counts as a space, so files with Windows line endings parse without a stray
    // character on the last token.
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < n) {
        while (i < n && space(line[i])) ++i;
        // Only a '#' at the start of a token opens a comment: in `a#b` it is an ordinary
        // character, and a quoted "#x" is kept as well.
        if (i >= n || line[i] == '#') break;  // a comment runs to the end of the line
        std::string tok;
        // Remembers that quotes were seen, so that "" yields an empty token rather than nothing.
        bool quoted = false;
        // Quotes may open in the middle of a token and the pieces are joined: `name="big door"`
        // gives the single token `name=big door`.
        while (i < n && !space(line[i])) {
            if (line[i] != '"') {
                tok += line[i++];
                continue;
            }
            quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Inside quotes a backslash escapes only a quote or another backslash. Before any
                // other character it is kept, so "a\n" stays as a, backslash, n.
                if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) {
                    tok += line[i++];
                    continue;
                }
                tok += c;
            }
            if (!closed) return "unterminated quote";
        }
        if (tok.empty() && !quoted) continue;
        out.push_back(std::move(tok));
    }
    return "";
}

// Succeeds only if the whole token is a number. from_chars does not accept a leading plus, so it
// is stripped first; comparing p with end rejects "12px"; a value out of range for T comes back as
// an error. from_chars also reads "inf" and "nan", which the isfinite test turns away.
template <class T>
bool parseNumber(std::string_view s, T& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    if (ec != std::errc() || p != end) return false;
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
    return true;
}

// to_chars without a precision writes the shortest text that reads back as the same double, at
// most 24 characters, so the buffer is large enough.
std::string formatLimit(double v) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, p);
}

std::string ticked(std::string_view s) { return "'" + cutToken(s) + "'"; }

// Reads the tokens of one line after the action word.
class LineReader {
public:
    // Both arguments are kept by reference or view, so the token list must outlive the reader.
    LineReader(const std::vector<std::string>& toks, std::string_view word)
        : toks_(toks), word_(word) {}

    [[nodiscard]] bool more() const { return pos_ < toks_.size(); }
    // peek and next do no bounds check; callers test more() first.
    [[nodiscard]] const std::string& peek() const { return toks_[pos_]; }
    const std::string& next() { return toks_[pos_++]; }

    // Each returns false and sets error() on a bad or missing token.
    bool number(double& out, std::string_view what = "number") {
        if (!more()) return missing(what);
        const std::string& t = next();
        if (!parseNumber(t, out)) return bad(what, t);
        return true;
    }
    // Parses straight into float instead of narrowing a double, so 1e39 is reported as a bad
    // number and does not become infinity.
    bool number(float& out, std::string_view what = "number") {
        if (!more()) return missing(what);
        const std::string& t = next();
        if (!parseNumber(t, out)) return bad(what, t);
        return true;
    }
    bool integer(std::int64_t& out, std::string_view what) {
        if (!more()) return missing(what);
        const std::string& t = next();
        if (!parseNumber(t, out)) return bad(what, t);
        return true;
    }
    // Reads 64 bits and then checks the range, so a touch id of 3000000000 is reported as bad
    // instead of wrapping to a negative number.
    bool integer(int& out, std::string_view what) {
        std::int64_t v = 0;
        if (!integer(v, what)) return false;
        if (v < INT32_MIN || v > INT32_MAX) return bad(what, std::to_string(v));
        out = static_cast<int>(v);
        return true;
    }
    bool seconds(double& out) {
        if (!number(out, "number")) return false;
        // number() has already moved on, so pos_ - 1 is the token just read; the message shows it
        // as the script spelled it.
        if (out < 0) return fail("negative time " + ticked(toks_[pos_ - 1]) + after());
        return true;
    }
    // A frame time: positive and at most kMaxScriptFrameTime.
    bool frameSeconds(double& out) {
        if (!number(out, "number")) return false;
        if (out <= 0 || out > kMaxScriptFrameTime)
            return fail("frame time " + ticked(toks_[pos_ - 1]) + " must be above 0 and at most " +
                        formatLimit(kMaxScriptFrameTime) + " s");
        return true;
    }
    // Zero is accepted; only negative values fail.
    bool count(std::int64_t& out) {
        if (!integer(out, "frame number")) return false;
        if (out < 0) return fail("negative frame number " + ticked(toks_[pos_ - 1]) + after());
        return true;
    }
    bool text(std::string& out, std::string_view what) {
        if (!more()) return missing(what);
        out = next();
        // A quoted "" reaches this point as a real token, so emptiness needs its own test besides
        // the one for a missing token.
        if (out.empty()) return fail("empty " + std::string(what) + after());
        return true;
    }
    bool path(std::string& out) {
        if (!text(out, "object path")) return false;
        if (out.front() != '/') return fail("object path " + ticked(out) + " must start with '/'");
        return true;
    }
    bool padButton(std::string& out) {
        if (!more()) return missing("controller button");
        const std::string& t = next();
        const auto b = padButtonFromName(t);
        if (!b) return fail("unknown controller button " + ticked(t));
        // Stores the name padButtonName gives for the parsed button, not the token itself, which
        // is also how the input recorder fills this field. padAxis does the same for axes.
        out = std::string(padButtonName(*b));
        return true;
    }
    bool padAxis(std::string& out) {
        if (!more()) return missing("controller axis");
        const std::string& t = next();
        const auto a = padAxisFromName(t);
        if (!a) return fail("unknown controller axis " + ticked(t));
        out = std::string(padAxisName(*a));
        return true;
    }
    // A stick's or trigger's position, -1..1.
    bool stickValue(float& out) {
        if (!number(out, "stick value")) return false;
        // Both ends are allowed. NaN, which would slip through these comparisons, has already been
        // refused by parseNumber.
        if (out < -1 || out > 1)
            return fail("stick value " + ticked(toks_[pos_ - 1]) + " is outside -1..1");
        return true;
    }
    bool key(Key& out) {
        if (!more()) return missing("key");
        const std::string& t = next();
        auto k = keyFromName(t);
        if (!k) return fail("unknown key " + ticked(t));
        out = *k;
        return true;
    }
    // field=value ... then an optional "timeout S".
    bool matchFields(std::vector<std::pair<std::string, std::string>>& out,
                     std::optional<double>* timeout) {
        while (more()) {
            const std::string& t = peek();
            // The bare word timeout ends the field list, and anything after its number is left for
            // end() to reject. With a null pointer, as for expect-event, the word is treated as a
            // field and fails for want of an '='.
            if (timeout && t == "timeout") {
                next();
                double s = 0;
                if (!more()) return fail("missing number after 'timeout'");
                const std::string& v = next();
                if (!parseNumber(v, s)) return fail("bad number " + ticked(v) + " after 'timeout'");
                if (s <= 0) return fail("timeout must be positive, got " + ticked(v));
                *timeout = s;
                return true;
            }
            // Splits at the first '=', so `path=a=b` gives the field path with the value a=b. An
            // empty value is allowed, an empty field name is not.
            const auto eq = t.find('=');
            if (eq == std::string::npos || eq == 0)
                return fail("expected field=value, got " + ticked(t));
            out.emplace_back(t.substr(0, eq), t.substr(eq + 1));
            next();
        }
        return true;
    }
    bool optionalTimeout(std::optional<double>& out) {
        if (!more()) return true;
        if (peek() != "timeout") return true;  // end() reports it as unexpected
        next();
        double s = 0;
        if (!more()) return fail("missing number after 'timeout'");
        const std::string& v = next();
        if (!parseNumber(v, s)) return fail("bad number " + ticked(v) + " after 'timeout'");
        if (s <= 0) return fail("timeout must be positive, got " + ticked(v));
        out = s;
        return true;
    }
    // Called after the operands are read, so that surplus words are errors: `quit now` gives
    // "unexpected 'now' after 'quit'".
    bool end() {
        if (more()) return fail("unexpected " + ticked(peek()) + after());
        return true;
    }

    [[nodiscard]] const std::string& error() const { return error_; }

private:
    [[nodiscard]] std::string after() const { return " after " + ticked(word_); }
    bool missing(std::string_view what) { return fail("missing " + std::string(what) + after()); }
    bool bad(std::string_view what, std::string_view tok) {
        return fail("bad " + std::string(what) + " " + ticked(tok) + after());
    }
    // Returns false in every case so that readers can write `return fail(...)` and parseLine can
    // chain them with &&, where the first failure stops the rest and its message survives.
    bool fail(std::string e) {
        error_ = std::move(e);
        return false;
    }

    const std::vector<std::string>& toks_;
    // A view into the first token of the list above, used only for error messages.
    std::string_view word_;
    // Starts at 1 because token 0 is the action word.
    std::size_t pos_ = 1;
    std::string error_;
};

// Returns the cause, or "" with `a` filled.
std::string parseLine(const std::vector<std::string>& toks, Action& a) {
    // Needs at least one token; parseScript skips blank and comment lines before calling.
    const std::string& word = toks[0];
    const ActionWord* found = nullptr;
    for (const auto& w : kWords)
        if (w.word == word) found = &w;
    if (!found) return "unknown action " + ticked(word);
    a.kind = found->kind;
    LineReader r(toks, word);
    bool ok = true;
    using K = ActionKind;
    // Operands are read in the order written in each && chain, which is therefore the order of the
    // script syntax and must match formatAction. After a failure `a` may be partly filled;
    // parseScript drops it.
    switch (a.kind) {
        case K::Wait:
        case K::WaitReal:
            ok = r.seconds(a.seconds);
            break;
        case K::WaitFrames:
        case K::AtFrame:
            ok = r.count(a.frames);
            break;
        case K::FrameTime:
            ok = r.frameSeconds(a.seconds);
            break;
        case K::WaitActive:
            ok = r.path(a.name) && r.optionalTimeout(a.timeout);
            break;
        case K::WaitEvent:
            ok = r.text(a.name, "event kind") && r.matchFields(a.fields, &a.timeout);
            break;
        case K::ExpectEvent:
            ok = r.text(a.name, "event kind") && r.matchFields(a.fields, nullptr);
            break;
        case K::KeyDown:
        case K::KeyUp:
        case K::KeyTap:
            ok = r.key(a.key);
            break;
        case K::ButtonDown:
        case K::ButtonUp:
            ok = r.text(a.name, "button name");
            break;
        case K::Axis:
            ok = r.text(a.name, "axis name") && r.number(a.value);
            break;
        case K::PadDown:
        case K::PadUp:
            ok = r.padButton(a.name);
            break;
        case K::PadAxis:
            ok = r.padAxis(a.name) && r.stickValue(a.value);
            break;
        case K::PointerMove:
            ok = r.number(a.vec.x, "x") && r.number(a.vec.y, "y");
            break;
        case K::TouchBegin:
        case K::TouchMove:
            ok = r.integer(a.touchId, "touch id") && r.number(a.vec.x, "x") &&
                 r.number(a.vec.y, "y");
            break;
        case K::TouchEnd:
            ok = r.integer(a.touchId, "touch id");
            break;
        case K::Scroll:
            ok = r.number(a.value);
            break;
        case K::Acceleration:
            ok = r.number(a.vec.x, "x") && r.number(a.vec.y, "y") && r.number(a.vec.z, "z");
            break;
        case K::Click:
        case K::ExpectActive:
        case K::ExpectInactive:
            ok = r.path(a.name);
            break;
        case K::DragSlider:
            ok = r.path(a.name) && r.number(a.value, "slider value");
            break;
        // These take no operands, so ok stays true and end() alone checks the line.
        case K::PointerDown:
        case K::PointerUp:
        case K::Quit:
            break;
    }
    if (ok) ok = r.end();
    return ok ? "" : r.error();
}

// Gives the shortest text that parses back to exactly the same value, so formatting and parsing
// again loses nothing.
std::string formatNumber(double v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}
// A separate overload matters: 0.1f is written as 0.1 here, but widened to double it would come
// out as 0.10000000149011612.
std::string formatNumber(float v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

// Quotes a token when reading it back would otherwise split or change it.
std::string token(std::string_view s) {
    // An empty token would vanish and a leading '#' would start a comment, so both need quotes
    // just as spaces do.
    bool plain = !s.empty() && s.front() != '#';
    for (char c : s)
        if (c == ' ' || c == '\t' || c == '"' || c == '\\' || c == '\r' || c == '\n') plain = false;
    if (plain) return std::string(s);
    std::string out = "\"";
    // Escapes exactly the two characters tokenize unescapes: `say "hi"` is written as `"say
    // \"hi\""`.
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace

std::string_view actionName(ActionKind k) {
    for (const auto& w : kWords)
        if (w.kind == k) return w.word;
    // No row has the word "?", so a line written with it would be refused by the parser as an
    // unknown action.
    return "?";
}

// The source line is deliberately outside the comparison: equal actions at different places in a
// script, or in two differently laid out files, compare equal. Numbers are compared exactly,
// without a tolerance.
bool Action::operator==(const Action& o) const {
    return kind == o.kind && seconds == o.seconds && frames == o.frames && timeout == o.timeout &&
           key == o.key && name == o.name && fields == o.fields && value == o.value &&
           vec.x == o.vec.x && vec.y == o.vec.y && vec.z == o.vec.z && touchId == o.touchId;
}

ParsedScript parseScript(std::string_view text, std::string_view fileName) {
    ParsedScript out;
    out.script.fileName = std::string(fileName);
    int lineNo = 0;
    std::size_t pos = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;  // a byte-order mark some editors add
    std::vector<std::string> toks;
    // The condition is <= so that a last line without a newline is handled by the same path. For
    // "quit\n", five characters long, the first pass leaves pos at 5, the second sees an empty
    // line and sets pos to 6, and the loop ends.
    while (pos <= text.size()) {
        auto nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        toks.clear();
        std::string cause = tokenize(line, toks);
        // Skipped lines have already been counted, so reported numbers match what an editor shows.
        if (cause.empty() && toks.empty()) continue;
        Action a;
        a.line = lineNo;
        if (cause.empty()) cause = parseLine(toks, a);
        if (!cause.empty()) {
            out.error = out.script.fileName + ":" + std::to_string(lineNo) + ": " + cause;
            // Clearing what was parsed so far keeps a caller that overlooks the error from running
            // the first half of a script.
            out.script.actions.clear();
            return out;
        }
        out.script.actions.push_back(std::move(a));
    }
    return out;
}

ParsedScript loadScriptFile(const std::string& path) {
    std::string cause;
    auto bytes = readRegularFile(path, cause);
    // An unreadable file has no line to point at, so the error names just the path and the cause,
    // and the action list stays empty.
    if (!bytes) {
        ParsedScript out;
        out.script.fileName = path;
        out.error = "cannot read script " + path + ": " + cause;
        return out;
    }
    return parseScript(*bytes, path);
}

// The inverse of parseLine: operands go out in the order the parser reads them, without a newline.
// An operand added to one function has to be added to the other.
std::string formatAction(const Action& a) {
    std::string s(actionName(a.kind));
    auto add = [&](const std::string& t) {
        s += ' ';
        s += t;
    };
    using K = ActionKind;
    switch (a.kind) {
        case K::Wait:
        case K::WaitReal:
        case K::FrameTime:
            add(formatNumber(a.seconds));
            break;
        case K::WaitFrames:
        case K::AtFrame:
            add(std::to_string(a.frames));
            break;
        // One branch serves three kinds because parsing leaves the parts they lack empty:
        // wait-active has no fields and expect-event has no timeout.
        case K::WaitActive:
        case K::WaitEvent:
        case K::ExpectEvent:
            add(token(a.name));
            // The whole pair is quoted as one token. Field name with value `big door` becomes
            // `"name=big door"`, which the parser unquotes and then splits at the first '='.
            for (const auto& [k, v] : a.fields) add(token(k + "=" + v));
            // Added without token(), since the space must separate two tokens; quoting would turn
            // them into one that matchFields rejects.
            if (a.timeout) add("timeout " + formatNumber(*a.timeout));
            break;
        case K::KeyDown:
        case K::KeyUp:
        case K::KeyTap:
            add(std::string(keyName(a.key)));
            break;
        case K::ButtonDown:
        case K::ButtonUp:
        // The pad names are plain text here; parseLine is where they are checked against the known
        // buttons.
        case K::PadDown:
        case K::PadUp:
        case K::Click:
        case K::ExpectActive:
        case K::ExpectInactive:
            add(token(a.name));
            break;
        case K::Axis:
        case K::PadAxis:
        case K::DragSlider:
            add(token(a.name));
            add(formatNumber(a.value));
            break;
        case K::PointerMove:
            add(formatNumber(a.vec.x));
            add(formatNumber(a.vec.y));
            break;
        case K::TouchBegin:
        case K::TouchMove:
            add(std::to_string(a.touchId));
            add(formatNumber(a.vec.x));
            add(formatNumber(a.vec.y));
            break;
        case K::TouchEnd:
            add(std::to_string(a.touchId));
            break;
        case K::Scroll:
            add(formatNumber(a.value));
            break;
        case K::Acceleration:
            add(formatNumber(a.vec.x));
            add(formatNumber(a.vec.y));
            add(formatNumber(a.vec.z));
            break;
        case K::PointerDown:
        case K::PointerUp:
        case K::Quit:
            break;
    }
    return s;
}

// Writes one action per line. Comments, blank lines and the file name are not reproduced, so the
// result has the same actions but not the same layout.
std::string formatScript(const Script& sc) {
    std::string out;
    for (const auto& a : sc.actions) {
        out += formatAction(a);
        out += '\n';
    }
    return out;
}

// Carries over only what the script syntax can express for each kind. The frame in which the event
// happened is not part of the action; the input recorder writes it as a separate at-frame line.
Action actionFromInput(const InputEvent& e) {
    using IK = InputEvent::Kind;
    using K = ActionKind;
    Action a;
    switch (e.kind) {
        case IK::KeyDown:
            a.kind = K::KeyDown;
            a.key = e.key;
            break;
        case IK::KeyUp:
            a.kind = K::KeyUp;
            a.key = e.key;
            break;
        case IK::PointerMove:
            a.kind = K::PointerMove;
            // Pointer and touch positions have two coordinates, and z stays 0 because Action
            // comparison includes it.
            a.vec = {e.position.x, e.position.y, 0};
            break;
        // No position is copied, as pointer-down takes no operands; in a script the place comes
        // from pointer-move lines.
        case IK::PointerDown:
            a.kind = K::PointerDown;
            break;
        case IK::PointerUp:
            a.kind = K::PointerUp;
            break;
        case IK::TouchBegin:
            a.kind = K::TouchBegin;
            a.touchId = e.touchId;
            a.vec = {e.position.x, e.position.y, 0};
            break;
        case IK::TouchMove:
            a.kind = K::TouchMove;
            a.touchId = e.touchId;
            a.vec = {e.position.x, e.position.y, 0};
            break;
        case IK::TouchEnd:
            a.kind = K::TouchEnd;
            a.touchId = e.touchId;
            break;
        case IK::Scroll:
            a.kind = K::Scroll;
            a.value = e.value;
            break;
        case IK::Acceleration:
            a.kind = K::Acceleration;
            a.vec = e.acceleration;
            break;
        // Named buttons are called press and release as events but down and up as actions. The
        // name is copied unquoted, and formatAction adds quotes if it needs them.
        case IK::ButtonPress:
            a.kind = K::ButtonDown;
            a.name = e.name;
            break;
        case IK::ButtonRelease:
            a.kind = K::ButtonUp;
            a.name = e.name;
            break;
        case IK::AxisSet:
            a.kind = K::Axis;
            a.name = e.name;
            a.value = e.value;
            break;
    }
    return a;
}

}  // namespace plat
