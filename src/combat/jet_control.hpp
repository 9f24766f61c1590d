#pragma once
// The jet freeze of a jet scene: at creation it holds the jets (GameManager.Isjetstop) until
// their mission releases them; Restart reloads the scene for a scene binding.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class JetControl : public plat::Component {
public:
    inline static plat::Ref<JetControl> instance;  // the last created

    void onCreate() override;
    void Restart();

    static void describe(plat::TypeInfo<JetControl>& t) {
        t.method("Restart", &JetControl::Restart);
    }
};
