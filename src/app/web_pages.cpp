/*
 * Resolves a page's address at the moment of opening, so a setting changed while the app runs
 * counts from the next call.
 */
#include "app/web_pages.hpp"

#include "platform/core/runtime.hpp"
#include "platform/services/app_services.hpp"
#include "platform/services/settings_store.hpp"

namespace web_pages {

std::string address(const plat::Runtime& rt, const Page& page) {
    const auto* s = rt.find<plat::SettingsStore>();
    return s ? s->getString(page.key, page.defaultAddress) : std::string(page.defaultAddress);
}

void open(plat::Runtime& rt, const Page& page) {
    // Without a device service the call does nothing.
    if (auto* device = rt.find<plat::Device>()) device->openUrl(address(rt, page));
}

}  // namespace web_pages
