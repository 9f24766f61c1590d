#pragma once
// Everything of the HUD area in one include.

#include "platform/ui/layout.hpp"
#include "platform/ui/register.hpp"
#include "platform/ui/shortcuts.hpp"
#include "platform/ui/steering_wheel.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"
