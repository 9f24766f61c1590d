#pragma once
// The HUD's layout: a Canvas roots a tree of UiRect objects laid out by anchors.
//
// Layout units follow the usual anchor model with y UP inside a parent rect: anchor (0,0)
// is the parent's bottom-left corner, (1,1) its top-right; anchoredPosition is the offset
// of the pivot from the anchors' reference point; sizeDelta is added to the span between
// the anchors. Output rects (screenRect) are virtual-screen pixels with the origin top-left
// and y DOWN, the same space as pointer positions. Object rotation and scale are ignored
// by layout and hit-testing.
//
// A root canvas covers the whole screen. With a reference resolution set it scales its
// content by (w / refW)^(1 - match) * (h / refH)^match, so a HUD authored at 1280x720 keeps
// its proportions at other sizes; with refW or refH 0 one layout unit is one pixel. With a
// minWidth the scale never exceeds what keeps minWidth layout units across the screen: a
// layout that needs that much width (its centred panels and rows) stays inside a narrow,
// portrait screen instead of running off its sides, while edge-anchored parts still reach
// the edges.
// An object under a canvas without a UiRect takes its parent's rect.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/core/math.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

class Object;

// x, y (top-left corner), width, height.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    [[nodiscard]] constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    [[nodiscard]] constexpr Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool operator==(const Rect&) const = default;
};

// Scene files: [x, y, w, h].
template <>
struct FieldCodec<Rect> {
    static std::string decode(const nlohmann::json& j, Rect& r, LoadContext&) {
        return decodeFloats(j, &r.x, 4);
    }
    static void encode(const Rect& r, nlohmann::json& out) { codec::writeFloats(out, &r.x, 4); }
};

enum class RenderMode : std::uint8_t { ScreenSpace, WorldSpace };
template <>
struct FieldCodec<RenderMode> {  // "screen" or "world"
    static std::string decode(const nlohmann::json& j, RenderMode& m, LoadContext&);
    static void encode(const RenderMode& m, nlohmann::json& out);
};

class Canvas : public Component {
public:
    int sortOrder = 0;  // higher draws on top and is hit first
    RenderMode renderMode = RenderMode::ScreenSpace;
    float referenceWidth = 1280;  // 0: no scaling
    float referenceHeight = 720;
    float match = 0.5f;  // 0 follow width .. 1 follow height
    float minWidth = 0;  // layout units the screen always spans (0: no limit)

    // Layout units to pixels for a screen of w x h (1 without a reference resolution).
    [[nodiscard]] float scaleFactor(float w, float h) const;
    // True when no ancestor has a Canvas.
    [[nodiscard]] bool isRoot() const;

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeInfo<Canvas>& t);
};

class UiRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // Stretch over the whole parent (anchors 0..1, no offset, no size delta).
    void stretch();

    static void describe(TypeInfo<UiRect>& t);
};

// The rect of `o` in virtual-screen pixels (top-left origin) for a screen of w x h.
// For objects under a world-space canvas the rect is in the canvas's own layout units,
// origin at its top-left corner. An object outside any canvas and without a UiRect gets
// the full screen.
[[nodiscard]] Rect layoutRect(const Object& o, float screenW, float screenH);

// The nearest Canvas on `o` or its ancestors, and the root canvas above it.
[[nodiscard]] Canvas* canvasOf(const Object& o);
[[nodiscard]] Canvas* rootCanvasOf(const Object& o);

}  // namespace plat
