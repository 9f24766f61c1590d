/*
 * Works out where a UI object lies on the screen from its anchors and those of its parents, and
 * signs canvases in and out of the UI system. layoutRect finds the outermost canvas, converts the
 * screen to layout units, lets rectIn resolve the chain of parents, then scales back and flips y.
 * Nothing is cached, so each call walks the parents again.
 */
#include "platform/ui/layout.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/ui/ui_system.hpp"

namespace plat {

namespace {

// A rect in layout units, y up, origin at the bottom-left of the root.
struct LRect {
    float x = 0, y = 0, w = 0, h = 0;
};

}  // namespace

std::string FieldCodec<RenderMode>::decode(const nlohmann::json& j, RenderMode& m, LoadContext&) {
    if (j.is_string()) {
        auto s = j.get<std::string>();
        // An empty string means success. The comma operator assigns m first and then returns the
        // empty text.
        if (s == "screen") return m = RenderMode::ScreenSpace, "";
        if (s == "world") return m = RenderMode::WorldSpace, "";
    }
    return "expected \"screen\" or \"world\"";
}

void FieldCodec<RenderMode>::encode(const RenderMode& m, nlohmann::json& out) {
    out = m == RenderMode::WorldSpace ? "world" : "screen";
}

// --- Canvas ----------------------------------------------------------------------------

float Canvas::scaleFactor(float w, float h) const {
    if (renderMode == RenderMode::WorldSpace) return 1;
    // Also keeps the result above zero for layoutRect, which divides by it.
    if (referenceWidth <= 0 || referenceHeight <= 0 || w <= 0 || h <= 0) return 1;
    float m = clamp01(match);
    // Match 0 follows the width, 1 the height. With a reference of 800x600 and a 1600x600 screen,
    // the ratios are 2 and 1, and match 0.5 gives about 1.41.
    const float blend = std::pow(w / referenceWidth, 1 - m) * std::pow(h / referenceHeight, m);
    // Caps the scale so the layout is at least minWidth units wide: 1600 / 1280 = 1.25 replaces
    // 1.41.
    return minWidth > 0 ? std::min(blend, w / minWidth) : blend;
}

bool Canvas::isRoot() const {
    // Starts at the parent, so the canvas doesn't count itself.
    for (const Object* p = object().parent(); p; p = p->parent())
        if (p->getComponent<Canvas>()) return false;
    return true;
}

void Canvas::onEnable() {
    if (auto* ui = runtime().find<UiSystem>()) ui->addCanvas(*this);
}

void Canvas::onDisable() {
    if (auto* ui = runtime().find<UiSystem>()) ui->removeCanvas(*this);
}

void Canvas::describe(TypeInfo<Canvas>& t) {
    t.field("sortOrder", &Canvas::sortOrder);
    t.field("renderMode", &Canvas::renderMode);
    t.field("referenceWidth", &Canvas::referenceWidth);
    t.field("referenceHeight", &Canvas::referenceHeight);
    t.field("match", &Canvas::match);
    t.field("minWidth", &Canvas::minWidth);
}

// --- UiRect ----------------------------------------------------------------------------

void UiRect::stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
}

void UiRect::describe(TypeInfo<UiRect>& t) {
    t.field("anchorMin", &UiRect::anchorMin);
    t.field("anchorMax", &UiRect::anchorMax);
    t.field("pivot", &UiRect::pivot);
    t.field("anchoredPosition", &UiRect::anchoredPosition);
    t.field("sizeDelta", &UiRect::sizeDelta);
}

// --- layout ----------------------------------------------------------------------------

Canvas* canvasOf(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
        if (auto* c = p->getComponent<Canvas>()) return c;
    return nullptr;
}

Canvas* rootCanvasOf(const Object& o) {
    Canvas* found = nullptr;
    // Doesn't stop at the first match, so the outermost canvas wins.
    for (const Object* p = &o; p; p = p->parent())
        if (auto* c = p->getComponent<Canvas>()) found = c;
    return found;
}

namespace {

// `root` is the rect of the whole root (screen in layout units, or a world canvas).
LRect rectIn(const Object& o, LRect root) {
    const auto* r = o.getComponent<UiRect>();
    const auto* c = o.getComponent<Canvas>();
    // Ends the recursion; a root's own UiRect is not applied here.
    if (c && c->isRoot()) return root;
    LRect parent = o.parent() ? rectIn(*o.parent(), root) : root;
    if (!r) return parent;
    float minX = parent.x + r->anchorMin.x * parent.w;
    float minY = parent.y + r->anchorMin.y * parent.h;
    float spanX = (r->anchorMax.x - r->anchorMin.x) * parent.w;
    float spanY = (r->anchorMax.y - r->anchorMin.y) * parent.h;
    float w = spanX + r->sizeDelta.x;
    float h = spanY + r->sizeDelta.y;
    // Parent width 200, both anchors 0.5, size 50, pivot 0.5, offset 10: the pivot lands at 110
    // and the left edge at 85.
    float pivotX = minX + spanX * r->pivot.x + r->anchoredPosition.x;
    float pivotY = minY + spanY * r->pivot.y + r->anchoredPosition.y;
    return {pivotX - w * r->pivot.x, pivotY - h * r->pivot.y, w, h};
}

}  // namespace

Rect layoutRect(const Object& o, float screenW, float screenH) {
    const Canvas* root = rootCanvasOf(o);
    float scale = 1;
    LRect rootRect{0, 0, screenW, screenH};
    if (root && root->renderMode == RenderMode::WorldSpace) {
        const auto* r = root->object().getComponent<UiRect>();
        Vec2 size = r ? r->sizeDelta : Vec2{100, 100};
        rootRect = {0, 0, size.x, size.y};
    } else if (root) {
        scale = root->scaleFactor(screenW, screenH);
        rootRect = {0, 0, screenW / scale, screenH / scale};
    }
    LRect l = rectIn(o, rootRect);
    // Layout y points up from the bottom, the result's y down from the top. In a root 600 high, y
    // 500 with height 100 gives 0.
    return {l.x * scale, (rootRect.h - (l.y + l.h)) * scale, l.w * scale, l.h * scale};
}

}  // namespace plat
