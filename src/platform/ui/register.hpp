#pragma once
// Registers the HUD component types ("Canvas", "UiRect", "Text", "Image", "RawImage",
// "Slider", "Button", "ScrollView", "PointerEvents", "TouchPad", "ButtonShortcut", "MenuArea",
// "SteeringWheel") and installs the UiSystem.

#include "platform/core/runtime.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

void registerUiTypes(TypeRegistry& types);
// Emplaces UiSystem with a 1280x720 virtual screen (the window resizes it) and the
// ScreenNotice the window shows over everything, and the ShortcutSystem that clicks buttons
// by key.
void installUi(Runtime& rt);

}  // namespace plat
