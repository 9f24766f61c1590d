/*
 * Keeps the enabled movers in one list and advances them once per frame in the order they
 * registered; a mover removed during the pass only has its slot emptied, so positions hold until
 * the list is compacted afterwards.
 */
#include "platform/packages/mover_system.hpp"

#include <algorithm>

namespace plat {

void MovingComponent::onEnable() {
    // A second registration would advance the mover twice per frame.
    if (system_) return;
    system_ = &runtime().get<MoverSystem>();
    system_->add(*this);
}

void MovingComponent::onDisable() {
    if (!system_) return;
    system_->remove(*this);
    system_ = nullptr;
}

MovingComponent::~MovingComponent() {
    if (system_) system_->remove(*this);
}

void MoverSystem::add(MovingComponent& c) { live_.push_back(&c); }

void MoverSystem::remove(MovingComponent& c) {
    auto it = std::find(live_.begin(), live_.end(), &c);
    if (it == live_.end()) return;
    if (running_) {
        *it = nullptr;  // the loop below is walking the list
        compact_ = true;
    } else {
        live_.erase(it);
    }
}

void MoverSystem::onMovers(Runtime&, double gameDt, double realDt) {
    running_ = true;
    // Movers that become live during the pass wait for the next frame.
    const std::size_t n = live_.size();
    // Walks by index because add() may reallocate the vector during the pass.
    for (std::size_t i = 0; i < n; ++i)
        if (MovingComponent* c = live_[i]) c->advance(gameDt, realDt);
    running_ = false;
    if (compact_) {
        std::erase(live_, nullptr);
        compact_ = false;
    }
}

}  // namespace plat
