/*
 * Draws the HUD as textured, tinted triangles. init() bakes two fonts and a white block into one
 * atlas, so that text and solid shapes share a shader and a texture. Within a frame, begin() sets
 * the GL state, the drawing calls append vertices to one batch, and flush() sends it when the clip
 * changes or the frame ends. Paint order is therefore call order, with no depth test. drawUi()
 * runs the whole pass: canvases in the world first, projected through a point transform, then the
 * screen widgets, each clipped by the scroll views above it.
 */
#include "frontend/hud_renderer.hpp"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "frontend/gl_util.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/ui_system.hpp"

namespace plat::frontend {

namespace {

constexpr int kAtlasW = 2048, kAtlasH = 2048;
// Two raster sizes per font: small text from the small one, titles from the large one, so
// neither is scaled far (blurry when enlarged, ragged when shrunk without mipmaps).
constexpr float kBakeSizes[2] = {26, 72};
// Pixel height from which the 72 px raster is used. Text at 20 px shrinks the 26 px raster to
// 0.77, text at 40 px shrinks the large one to 0.56, and just under 38 the small one is enlarged
// about 1.46 times.
constexpr float kLargeFrom = 38;
// Printable ASCII and Latin-1.
constexpr int kRanges[2][2] = {{32, 95}, {160, 96}};

// Positions arrive in UI pixels with y down. With uScreen at 1280x720, (0, 0) becomes (-1, 1) and
// (1280, 720) becomes (1, -1).
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";
// The atlas has one channel, read as coverage that scales the vertex alpha. A solid shape samples
// the white block, where coverage is 1, and so keeps its own colour.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 frag;
void main() { frag = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r); }
)";

Color clampColor(Color c) { return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)}; }
Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Decodes one UTF-8 code point; malformed bytes read as '?'.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i) {
    // The caller must pass i below s.size(). At least this byte is consumed, so a loop over the
    // text ends even on malformed input.
    auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    // The lead byte's high bits give the number of continuation bytes: 110 means one, 1110 two,
    // 11110 three. Anything else here is a stray continuation byte or an invalid lead.
    int extra = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0) return '?';
    // Keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. The bytes C3 A9
    // give 3, then 3 << 6 | 0x29 = 0xE9.
    std::uint32_t cp = b & (0x3f >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so the next call reads it as the
        // start of a character of its own.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3f);
    }
    return cp;
}

// No clip means unlimited, so the first rect is taken whole. Rects that do not meet give a zero
// size, not a negative one, and flush() drops a batch with such a clip.
std::optional<Rect> intersect(std::optional<Rect> a, Rect b) {
    if (!a) return b;
    float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    float x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

// One typeface at one raster size. The first index of chars follows kRanges, whose longer range
// sets the 96; the ASCII row uses 95 of its entries.
struct HudRenderer::Font {
    stbtt_packedchar chars[2][96];
    float bakeSize = 0;
    float ascent = 0, lineHeight = 0;  // at the bake size
    [[nodiscard]] const stbtt_packedchar* glyph(std::uint32_t cp) const {
        for (int r = 0; r < 2; ++r) {
            auto first = static_cast<std::uint32_t>(kRanges[r][0]);
            if (cp >= first && cp < first + static_cast<std::uint32_t>(kRanges[r][1]))
                return &chars[r][cp - first];
        }
        // A character outside both ranges draws as '?', so the result is never null.
        return &chars[0]['?' - 32];
    }
};

// The four fonts are regular small, regular large, bold small and bold large; font() and init()
// both rely on that order. Font is defined only in this file, so the array has to be created and
// deleted here.
HudRenderer::HudRenderer() : fonts_(new Font[4]) {}
HudRenderer::~HudRenderer() { delete[] fonts_; }

const HudRenderer::Font& HudRenderer::font(bool bold, float px) const {
    return fonts_[(bold ? 2 : 0) + (px >= kLargeFrom ? 1 : 0)];
}

// Needs a current GL context. Returns "" or an error; a failure while loading fonts leaves the
// program built, and shutdown() deletes it.
std::string HudRenderer::init() {
    std::string err;
    program_ = buildProgram(kVertex, kFragment, err);
    if (!program_) return "HUD shader: " + err;
    uScreen_ = glGetUniformLocation(program_, "uScreen");

    std::vector<unsigned char> pixels(static_cast<std::size_t>(kAtlasW) * kAtlasH, 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, pixels.data(), kAtlasW, kAtlasH, 0, 1, nullptr))
        return "font atlas: cannot start packing";
    stbtt_PackSetOversampling(&pc, 1, 1);
    const char* paths[2] = {kFontRegular, kFontBold};
    for (int f = 0; f < 2; ++f) {
        // Cleared first so that the message below cannot report an error left by an earlier call.
        errno = 0;
        std::ifstream in(paths[f], std::ios::binary);
        if (!in) {
            const int err = errno;
            stbtt_PackEnd(&pc);
            return std::string(paths[f]) +
                   ": cannot open the font: " + (err ? std::strerror(err) : "unreadable") +
                   " (package fonts-dejavu-core)";
        }
        fontData_[f].assign(std::istreambuf_iterator<char>(in), {});
        stbtt_fontinfo info;
        if (!stbtt_InitFont(&info, fontData_[f].data(), 0)) {
            stbtt_PackEnd(&pc);
            return std::string(paths[f]) + ": not a TrueType font";
        }
        int asc = 0, desc = 0, gap = 0;
        // The values are in font units, and the descent is normally negative, so asc - desc below
        // adds the two heights.
        stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
        for (int z = 0; z < 2; ++z) {
            Font& fo = fonts_[f * 2 + z];
            fo.bakeSize = kBakeSizes[z];
            // This scale makes ascent to descent span exactly bakeSize pixels, so lineHeight is
            // the bake size plus the font's scaled line gap.
            float s = stbtt_ScaleForPixelHeight(&info, fo.bakeSize);
            fo.ascent = static_cast<float>(asc) * s;
            fo.lineHeight = static_cast<float>(asc - desc + gap) * s;
            for (int r = 0; r < 2; ++r)
                if (!stbtt_PackFontRange(&pc, fontData_[f].data(), 0, fo.bakeSize, kRanges[r][0],
                                         kRanges[r][1], fo.chars[r])) {
                    stbtt_PackEnd(&pc);
                    return std::string(paths[f]) + ": the glyphs do not fit the atlas";
                }
        }
    }
    stbtt_PackEnd(&pc);
    // A white block in the last corner for solid fills.
    for (int y = kAtlasH - 4; y < kAtlasH; ++y)
        for (int x = kAtlasW - 4; x < kAtlasW; ++x)
            pixels[static_cast<std::size_t>(y) * kAtlasW + static_cast<std::size_t>(x)] = 255;
    // Two texels in from the far edges, in the middle of the 4x4 block, so that linear filtering
    // blends only white texels.
    white_ = {(static_cast<float>(kAtlasW) - 2) / kAtlasW,
              (static_cast<float>(kAtlasH) - 2) / kAtlasH};

    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasW, kAtlasH, 0, GL_RED, GL_UNSIGNED_BYTE,
                 pixels.data());
    // Only level 0 is uploaded. GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    // The vertex array records the layout and the buffer each attribute reads. The locations must
    // match the vertex shader, and the offsets the Vertex fields: position, texture coordinates,
    // colour.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    return {};
}

// Needs the GL context still current. The handles are zeroed at the end, so a second call does
// nothing.
void HudRenderer::shutdown() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (atlas_) glDeleteTextures(1, &atlas_);
    if (program_) glDeleteProgram(program_);
    vbo_ = vao_ = atlas_ = program_ = 0;
}

// --- immediate drawing -----------------------------------------------------------------

void HudRenderer::begin(float uiW, float uiH, int fbW, int fbH) {
    // A minimum of 1 keeps the shader and the scissor arithmetic in flush() from dividing by zero.
    uiW_ = std::max(1.0f, uiW);
    uiH_ = std::max(1.0f, uiH);
    fbW_ = fbW;
    fbH_ = fbH;
    clip_.reset();
    verts_.clear();
    glViewport(0, 0, fbW, fbH);
    glDisable(GL_DEPTH_TEST);
    // Widgets wind either way: a radial fill from the end is mirrored, and a world canvas can be
    // seen from behind. Culling would drop those triangles.
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage accumulates properly. Half-transparent paint over
    // an opaque pixel gives 0.5 + 1 * 0.5 = 1; using source alpha for both would give 0.25 + 0.5 =
    // 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(uScreen_, uiW_, uiH_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glUniform1i(glGetUniformLocation(program_, "uAtlas"), 0);
    glBindVertexArray(vao_);
    // The array buffer binding is not part of the vertex array's state, and the upload in flush()
    // needs it.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
}

// Sends the batch as one draw call under the current clip, then empties it. The vertices must all
// belong to clip_, which setClip() ensures.
void HudRenderer::flush() {
    if (verts_.empty()) return;
    if (clip_) {
        if (clip_->w <= 0 || clip_->h <= 0) {
            verts_.clear();
            return;
        }
        // UI pixels (top-left origin) to framebuffer pixels (bottom-left origin).
        float sx = static_cast<float>(fbW_) / uiW_, sy = static_cast<float>(fbH_) / uiH_;
        glEnable(GL_SCISSOR_TEST);
        // Scissor boxes count from the bottom. With a 720 high UI on a 1440 high framebuffer, a
        // clip at y 100 and 50 high starts at (720 - 100 - 50) * 2 = 1140. The origin rounds down
        // and the size rounds up.
        glScissor(static_cast<GLint>(std::floor(clip_->x * sx)),
                  static_cast<GLint>(std::floor((uiH_ - clip_->y - clip_->h) * sy)),
                  static_cast<GLsizei>(std::ceil(clip_->w * sx)),
                  static_cast<GLsizei>(std::ceil(clip_->h * sy)));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // Respecifies the whole buffer, so a batch of any size fits and the driver can supply fresh
    // storage while an earlier draw still reads the old.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)),
                 verts_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size()));
    verts_.clear();
}

void HudRenderer::setClip(std::optional<Rect> clip) {
    if (clip == clip_) return;
    // Vertices already batched belong to the old clip and must be drawn before it changes. An
    // equal clip returns above, so neighbouring widgets share a draw call.
    flush();
    clip_ = clip;
}

void HudRenderer::end() {
    flush();
    // A scissor left on would also limit later clears and draws outside the HUD.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Appends two triangles for the corners (x0, y0) to (x1, y1). It draws nothing by itself; flush()
// does.
void HudRenderer::quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                       float v1, Color c) {
    // Each corner is transformed on its own, so a world canvas may become any four-sided shape.
    // The results are flat screen positions, and the texture is interpolated without perspective.
    if (xform_) {
        Vec2 p00 = xform_({x0, y0}), p10 = xform_({x1, y0}), p11 = xform_({x1, y1}),
             p01 = xform_({x0, y1});
        auto v = [&](Vec2 p, float u, float w) {
            return Vertex{p.x, p.y, u, w, c.r, c.g, c.b, c.a};
        };
        verts_.insert(verts_.end(), {v(p00, u0, v0), v(p10, u1, v0), v(p11, u1, v1), v(p00, u0, v0),
                                     v(p11, u1, v1), v(p01, u0, v1)});
        return;
    }
    Vertex a{x0, y0, u0, v0, c.r, c.g, c.b, c.a}, b{x1, y0, u1, v0, c.r, c.g, c.b, c.a},
        d{x1, y1, u1, v1, c.r, c.g, c.b, c.a}, e{x0, y1, u0, v1, c.r, c.g, c.b, c.a};
    verts_.insert(verts_.end(), {a, b, d, a, d, e});
}

// The corners pass through xform_ when it is set, and all sample the white point, so the fill is
// plain col.
void HudRenderer::triangle(Vec2 a, Vec2 b, Vec2 c, Color col) {
    auto v = [&](Vec2 p) {
        if (xform_) p = xform_(p);
        return Vertex{p.x, p.y, white_.x, white_.y, col.r, col.g, col.b, col.a};
    };
    verts_.insert(verts_.end(), {v(a), v(b), v(c)});
}

void HudRenderer::rect(Rect r, Color c) {
    if (c.a <= 0 || r.w <= 0 || r.h <= 0) return;
    quad(r.x, r.y, r.x + r.w, r.y + r.h, white_.x, white_.y, white_.x, white_.y, c);
}

// A fan of 20 slices of 18 degrees. The flat edges stay within about 1.2% of the radius from the
// true circle, half a pixel at radius 40.
void HudRenderer::disc(Vec2 ctr, float radius, Color c) {
    for (int i = 0; i < 20; ++i) {
        float a0 = 2 * kPi * static_cast<float>(i) / 20,
              a1 = 2 * kPi * static_cast<float>(i + 1) / 20;
        triangle(ctr, {ctr.x + std::cos(a0) * radius, ctr.y + std::sin(a0) * radius},
                 {ctr.x + std::cos(a1) * radius, ctr.y + std::sin(a1) * radius}, c);
    }
}

// Width of the widest line, summed from advances at the bake size and then scaled: 130 units in
// the 26 px raster are 100 pixels at px 20. text() steps by the same advances, so measured and
// drawn widths agree.
float HudRenderer::textWidth(std::string_view s, float px, bool bold) const {
    const Font& f = font(bold, px);
    float w = 0, best = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::uint32_t cp = nextCodePoint(s, i);
        if (cp == '\n') {
            best = std::max(best, w);
            w = 0;
            continue;
        }
        w += f.glyph(cp)->xadvance;
    }
    return std::max(best, w) * px / f.bakeSize;
}

// Breaks the text into lines, then places the block in the rect by align. Nothing is cut off: too
// many lines, or one overlong word, run past the rect.
void HudRenderer::text(Rect r, std::string_view s, float px, Color c, TextAlign align, bool bold,
                       bool wrap) {
    if (s.empty() || px <= 0 || c.a <= 0) return;
    const Font& f = font(bold, px);
    const float scale = px / f.bakeSize;
    // Break into lines: explicit newlines, then words that pass the rect's width.
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Reaching s.size() is allowed so that a trailing newline still yields an empty last line,
    // which counts in the block's height.
    while (start <= s.size()) {
        std::size_t nl = s.find('\n', start);
        std::string_view para = s.substr(start, nl == std::string_view::npos ? s.npos : nl - start);
        std::string line;
        std::size_t p = 0;
        while (p <= para.size()) {
            std::size_t sp = para.find(' ', p);
            std::string_view word =
                para.substr(p, sp == std::string_view::npos ? para.npos : sp - p);
            std::string candidate =
                line.empty() ? std::string(word) : line + " " + std::string(word);
            // A word alone on its line is kept even when too wide, so no empty line is pushed
            // before it. The half pixel absorbs rounding when the rect was sized to the text.
            if (wrap && !line.empty() && textWidth(candidate, px, bold) > r.w + 0.5f) {
                lines.push_back(line);
                line = std::string(word);
            } else {
                line = candidate;
            }
            if (sp == std::string_view::npos) break;
            p = sp + 1;
        }
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    // The alignment's value is read as a 3x3 grid, row by row from the top left: 5 gives column 2
    // and row 1, right-aligned at middle height.
    const int a = static_cast<int>(align);
    const int col = a % 3, row = a / 3;
    const float lineH = f.lineHeight * scale;
    const float blockH = lineH * static_cast<float>(lines.size());
    float y = row == 0 ? r.y : row == 1 ? r.y + (r.h - blockH) * 0.5f : r.y + r.h - blockH;
    for (const std::string& line : lines) {
        float w = textWidth(line, px, bold);
        float x = col == 0 ? r.x : col == 1 ? r.x + (r.w - w) * 0.5f : r.x + r.w - w;
        // Glyph offsets are relative to the baseline, which lies one ascent below the line's top.
        float baseline = y + f.ascent * scale;
        for (std::size_t i = 0; i < line.size();) {
            const stbtt_packedchar* g = f.glyph(nextCodePoint(line, i));
            float x0 = x + g->xoff * scale, y0 = baseline + g->yoff * scale;
            float x1 = x + g->xoff2 * scale, y1 = baseline + g->yoff2 * scale;
            // A glyph without ink, such as the space, adds no quad but still advances x.
            if (g->x1 > g->x0)
                quad(x0, y0, x1, y1, static_cast<float>(g->x0) / kAtlasW,
                     static_cast<float>(g->y0) / kAtlasH, static_cast<float>(g->x1) / kAtlasW,
                     static_cast<float>(g->y1) / kAtlasH, c);
            x += g->xadvance * scale;
        }
        y += lineH;
    }
}

// --- widgets ---------------------------------------------------------------------------

void HudRenderer::drawImage(Rect r, const Image& img, Color tint) {
    Color c = mul(img.drawColor(), tint);
    if (c.a <= 0 || r.w <= 0 || r.h <= 0) return;
    const float f = clamp01(img.fillAmount);
    const bool sprite = img.sprite == "circle";
    switch (img.fillMethod) {
        case FillMethod::None:
            break;
        case FillMethod::Horizontal:
            // Filling from the end keeps the right edge in place: at 0.25 of a 400 wide bar, x
            // moves by 300 and the width becomes 100.
            if (img.fillFromEnd) r.x += r.w * (1 - f);
            r.w *= f;
            break;
        case FillMethod::Vertical:
            if (!img.fillFromEnd) r.y += r.h * (1 - f);  // from the bottom up
            r.h *= f;
            break;
        case FillMethod::Radial: {
            // A sweep from the top, clockwise (counter-clockwise from the end), over the
            // whole rect: points on the rect's border at each step, corners included.
            if (f <= 0) return;
            Vec2 ctr = r.center();
            float hw = r.w * 0.5f, hh = r.h * 0.5f;
            auto border = [&](float ang) {
                // Angle 0 points up, since y runs down, and grows clockwise. Negating x mirrors
                // the sweep.
                Vec2 d{std::sin(ang), -std::cos(ang)};
                if (img.fillFromEnd) d.x = -d.x;
                // Distance along the ray to the nearer border. A ray parallel to a pair of sides
                // gets 1e9 for them, so the other pair decides.
                float t = std::min(std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e9f,
                                   std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e9f);
                return Vec2{ctr.x + d.x * t, ctr.y + d.y * t};
            };
            std::vector<float> angles;
            const float end = f * 2 * kPi;
            for (int i = 0; i <= 64; ++i) angles.push_back(end * static_cast<float>(i) / 64);
            // Angle from straight up to the top right corner; the other three follow by symmetry.
            // A 200x100 rect gives atan2(100, 50), about 63 degrees. Without these angles, a
            // triangle spanning a corner would cut it off.
            float corner = std::atan2(hw, hh);
            for (float ca : {corner, kPi - corner, kPi + corner, 2 * kPi - corner})
                if (ca < end) angles.push_back(ca);
            std::sort(angles.begin(), angles.end());
            for (std::size_t i = 0; i + 1 < angles.size(); ++i)
                triangle(ctr, border(angles[i]), border(angles[i + 1]), c);
            return;
        }
    }
    if (sprite) {
        // A disc (round markers and knobs) as a fan.
        Vec2 ctr = r.center();
        for (int i = 0; i < 32; ++i) {
            float a0 = 2 * kPi * static_cast<float>(i) / 32,
                  a1 = 2 * kPi * static_cast<float>(i + 1) / 32;
            triangle(ctr, {ctr.x + std::cos(a0) * r.w * 0.5f, ctr.y + std::sin(a0) * r.h * 0.5f},
                     {ctr.x + std::cos(a1) * r.w * 0.5f, ctr.y + std::sin(a1) * r.h * 0.5f}, c);
        }
        return;
    }
    rect(r, c);
}

// Paints one widget from back to front: image, raw image, text, focus outline. r is already in the
// renderer's units, so textScale applies only to the font size.
void HudRenderer::drawWidget(const Object& o, Rect r, float textScale, const Object* focused) {
    // A button tints its own image: darker while held, faded when not interactable.
    Color tint{1, 1, 1, 1};
    const Button* button = o.getComponent<Button>();
    if (button && button->isActiveAndEnabled()) {
        if (!button->interactable)
            tint = {0.78f, 0.78f, 0.78f, 0.5f};
        else if (button->isPressed())
            tint = {0.78f, 0.78f, 0.78f, 1};
    }
    if (const Slider* s = o.getComponent<Slider>(); s && !s->interactable)
        tint = {0.78f, 0.78f, 0.78f, 0.5f};
    if (auto* img = o.getComponent<Image>(); img && img->enabled()) drawImage(r, *img, tint);
    if (auto* raw = o.getComponent<RawImage>(); raw && raw->enabled())
        rect(r, clampColor(mul(raw->drawColor(), tint)));
    if (auto* t = o.getComponent<Text>(); t && t->enabled() && !t->text.empty()) {
        const Button* owner = o.getComponentInParent<Button>();
        Color tc = clampColor(t->color);
        // Matches the faded image: the label of a button that cannot be used loses half its alpha.
        if (owner && !owner->interactable) tc.a *= 0.5f;
        const float px = static_cast<float>(t->fontSize) * textScale;
        // Text straight over the world (no panel of its own or under it) gets a soft dark
        // shadow, so a pale caption still reads against a bright sky.
        auto backed = [](const Object* x) {
            const Image* img = x ? x->getComponent<Image>() : nullptr;
            return img && img->enabled() && img->drawColor().a > 0.3f;
        };
        // Only the widget's own image and its parent's count as backing, and only above 0.3 alpha.
        // A panel further up does not suppress the shadow.
        if (!backed(&o) && !backed(o.parent())) {
            // The shadow's offset is 6% of the text size but at least a pixel: 1 for 14 px text, 3
            // for 50 px.
            const float d = std::max(1.0f, px * 0.06f);
            text({r.x + d, r.y + d, r.w, r.h}, t->text, px, {0, 0, 0, tc.a * 0.6f}, t->alignment,
                 owner != nullptr);
        }
        text(r, t->text, px, tc, t->alignment, owner != nullptr);
    }
    if (&o == focused) {
        // A keyboard-focus outline.
        const Color fc{1, 0.85f, 0.2f, 1};
        const float k = 3;
        // The four bars lie outside the rect, so the outline hides none of the widget. The top and
        // bottom bars include the corners.
        rect({r.x - k, r.y - k, r.w + 2 * k, k}, fc);
        rect({r.x - k, r.y + r.h, r.w + 2 * k, k}, fc);
        rect({r.x - k, r.y, k, r.h}, fc);
        rect({r.x + r.w, r.y, k, r.h}, fc);
    }
}

// Must run between begin() and end(). Without a main camera it draws nothing.
void HudRenderer::drawWorldCanvases(const Runtime& rt, const UiSystem& ui) {
    std::vector<Canvas*> canvases;
    ui.worldCanvases(canvases);
    const Camera* cam = mainCamera(rt);
    if (canvases.empty() || !cam) return;
    const Vec2 screen = ui.screenSize();
    std::vector<Object*> objs;
    for (Canvas* c : canvases) {
        Object& co = c->object();
        // Canvas units: origin at the canvas rect's top-left corner, y down; the canvas
        // object's pose and scale carry them into the world.
        const Rect cr = ui.screenRect(co);
        const UiRect* ur = co.getComponent<UiRect>();
        const Vec2 pivot = ur ? ur->pivot : Vec2{0.5f, 0.5f};
        const Vec3 centre = cam->worldToScreenPoint(co.position(), screen);
        // The test uses the canvas object's own position, so a canvas is skipped or drawn as a
        // whole.
        if (centre.z <= cam->nearClip) continue;  // behind the camera
        xform_ = [&, cr, pivot](Vec2 p) {
            // Moves the origin from the top left corner to the pivot and turns y up. For a 100x20
            // canvas with a centred pivot, (0, 0) becomes (-50, 10) and (100, 20) becomes (50,
            // -10).
            Vec3 local{p.x - cr.w * pivot.x, cr.h * (1 - pivot.y) - p.y, 0};
            Vec3 s = cam->worldToScreenPoint(co.transformPoint(local), screen);
            return Vec2{s.x, s.y};
        };
        objs.clear();
        std::vector<Object*> stack{&co};
        while (!stack.empty()) {
            Object* o = stack.back();
            stack.pop_back();
            // An inactive object is dropped before its children are pushed, which leaves out its
            // whole subtree.
            if (!o->activeInHierarchy()) continue;
            objs.push_back(o);
            // Children are pushed last to first so that the first is popped first. Parents then
            // paint under their children, and later siblings over earlier ones.
            for (std::size_t i = o->childCount(); i-- > 0;) stack.push_back(o->child(i));
        }
        for (Object* o : objs) {
            if (o == &co && !o->getComponent<Image>() && !o->getComponent<Text>()) continue;
            // The text scale is 1 because xform_ already carries canvas units, font sizes
            // included, to the screen.
            drawWidget(*o, ui.screenRect(*o), 1, nullptr);
        }
        // Must be cleared before the screen widgets are drawn, or they would be projected too; the
        // function also refers to locals of this loop. Vertices already batched were transformed
        // when added, so no flush is needed.
        xform_ = nullptr;
    }
}

void HudRenderer::drawUi(const Runtime& rt, const UiSystem& ui, const Object* focused, int fbW,
                         int fbH) {
    const Vec2 screen = ui.screenSize();
    // Layout is in UI pixels while fbW and fbH are framebuffer pixels; the two may differ, and
    // only the viewport and the scissor use the latter.
    begin(screen.x, screen.y, fbW, fbH);
    // World-space canvases (health bars over vehicles) first, under the screen HUD.
    drawWorldCanvases(rt, ui);
    std::vector<Object*> order;
    ui.drawOrder(order);
    for (Object* o : order) {
        // Scroll views clip everything below them to their viewport.
        std::optional<Rect> clip;
        // Goes through every ancestor, so nested scroll views narrow the clip to the area they
        // share. Disabled ones do not clip.
        for (const Object* p = o->parent(); p; p = p->parent()) {
            auto* sv = p->getComponent<ScrollView>();
            if (!sv || !sv->isActiveAndEnabled()) continue;
            const Object* vp = sv->viewport.get() ? sv->viewport.get() : p;
            // A viewport does not clip itself, only what lies below it.
            if (vp == o) continue;
            clip = intersect(clip, ui.screenRect(*vp));
        }
        // Set for each widget, also when empty, so that a clip does not carry over to the next
        // widget outside the scroll view.
        setClip(clip);
        const Canvas* root = rootCanvasOf(*o);
        const Rect r = ui.screenRect(*o);
        drawWidget(*o, r, root ? root->scaleFactor(screen.x, screen.y) : 1.0f, focused);
        // Runs under the widget's clip, so what the hook draws through this renderer lands above
        // this widget and below the next.
        if (afterWidget) afterWidget(*o, r);
    }
    end();
}

}  // namespace plat::frontend
