#pragma once
// Components that move their object each frame (path followers, navigation agents) are
// advanced by the mover system in step 6 of the frame, with the game and the real frame
// time. They take part only while enabled and active; the order is the order in which they
// became live, so a run is deterministic.

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/runtime.hpp"

namespace plat {

class MoverSystem;

class MovingComponent : public Component {
public:
    // Overrides must call these.
    void onEnable() override;
    void onDisable() override;
    ~MovingComponent() override;
    // Called once per frame (step 6).
    virtual void advance(double gameDt, double realDt) = 0;

private:
    MoverSystem* system_ = nullptr;
};

class MoverSystem : public System {
public:
    void onMovers(Runtime& rt, double gameDt, double realDt) override;

    // Internal: MovingComponent registers while live.
    void add(MovingComponent& c);
    void remove(MovingComponent& c);

private:
    std::vector<MovingComponent*> live_;
    bool compact_ = false;
    bool running_ = false;
};

}  // namespace plat
