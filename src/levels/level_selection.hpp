#pragma once
// The mission number that travels from the menu scene into the gameplay scene. The
// selection screen's fields and handlers join this class with that screen.

#include "platform/core/component.hpp"

class LevelSelection : public plat::Component {
public:
    // The chosen mission, 1..38; every per-mission array is indexed by levelNumber - 1.
    inline static int levelNumber = 1;
};
