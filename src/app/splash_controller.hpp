#pragma once
// Scene 0: shows the splash for one second, asks once for acceptance of the privacy policy
// and then loads the menu behind the loading bar. A returning player goes straight to a
// 6-second bar; a first-time player sees the consent panel and, after accepting, a 7-second
// bar. The consent is stored before the load starts, so it is never asked again.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class SplashController : public plat::Component {
public:
    plat::Ref<plat::Object> privacyPanel;

    void onFirstFrame() override;
    void AcceptButton();
    void PrivacyButton();
    void LoadLevel();

    static void describe(plat::TypeInfo<SplashController>& t);

private:
    plat::Sequence splash();
};
