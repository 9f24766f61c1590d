/*
 * Keeps enabled components in a shared list; the search prevents double entries.
 */
#include "combat/missile_lock_target.hpp"

#include <algorithm>

void MissileLockTarget::onEnable() {
    if (std::find(live_.begin(), live_.end(), this) == live_.end()) live_.push_back(this);
}

void MissileLockTarget::onDisable() { std::erase(live_, this); }
