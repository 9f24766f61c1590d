#pragma once
// Draws the HUD: every active screen-space canvas and its widgets at the rects UiSystem
// lays out, back to front, in one batched pass per clip rectangle. Text uses a real font
// (DejaVu Sans from Debian's fonts-dejavu-core) rasterised once with stb_truetype.

#include <epoxy/gl.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/widgets.hpp"

namespace plat {
class Runtime;
class UiSystem;
class Object;
}  // namespace plat

namespace plat::frontend {

// The fonts the HUD uses (regular text; bold for button labels and overlays).
inline constexpr const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class HudRenderer {
public:
    HudRenderer();
    ~HudRenderer();
    // Needs a current GL context; reads the fonts. Returns "" or an error.
    std::string init();
    void shutdown();

    // Draws every widget of the runtime's UI; `focused` gets a keyboard-focus outline.
    void drawUi(const Runtime& rt, const UiSystem& ui, const Object* focused, int fbW, int fbH);

    // Called after each screen-space widget is drawn, with its rect; the window draws the
    // minimap view there. The hook may end() and begin() again.
    std::function<void(const Object&, Rect)> afterWidget;

    // --- immediate drawing in UI pixels (top-left origin), between begin() and end() ---
    void begin(float uiW, float uiH, int fbW, int fbH);
    void rect(Rect r, Color c);
    void disc(Vec2 centre, float radius, Color c);
    void triangle(Vec2 a, Vec2 b, Vec2 c, Color col);
    void text(Rect r, std::string_view s, float pixelSize, Color c, TextAlign align, bool bold,
              bool wrap = true);
    [[nodiscard]] float textWidth(std::string_view s, float pixelSize, bool bold) const;
    void setClip(std::optional<Rect> clip);
    void end();

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
    };
    struct Font;
    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              Color c);
    void flush();
    void drawImage(Rect r, const Image& img, Color tint);
    void drawWidget(const Object& o, Rect r, float textScale, const Object* focused);
    void drawWorldCanvases(const Runtime& rt, const UiSystem& ui);
    [[nodiscard]] const Font& font(bool bold, float pixelSize) const;

    GLuint program_ = 0, vao_ = 0, vbo_ = 0, atlas_ = 0;
    GLint uScreen_ = -1;
    std::vector<Vertex> verts_;
    std::vector<unsigned char> fontData_[2];
    Font* fonts_ = nullptr;  // [4]: regular small, regular large, bold small, bold large
    float uiW_ = 1, uiH_ = 1;
    int fbW_ = 1, fbH_ = 1;
    std::optional<Rect> clip_;
    Vec2 white_{};  // atlas coordinates of a white texel
    // While set, maps every drawn point (world-space canvas units) to screen pixels.
    std::function<Vec2(Vec2)> xform_;
};

}  // namespace plat::frontend
