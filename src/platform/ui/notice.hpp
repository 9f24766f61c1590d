#pragma once
// A line the window shows over everything, until it is replaced or cleared: what went
// wrong with something the user asked for while the game keeps running (a file that did
// not load). Headless nothing draws it; whoever sets it also logs and traces the line.
// Installed by installUi.

#include <string>
#include <utility>

namespace plat {

class ScreenNotice {
public:
    void show(std::string line) { text_ = std::move(line); }
    void clear() { text_.clear(); }
    [[nodiscard]] const std::string& text() const { return text_; }
    [[nodiscard]] bool shown() const { return !text_.empty(); }

private:
    std::string text_;
};

}  // namespace plat
