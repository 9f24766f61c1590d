/*
 * Ties each ads component class to the name the type registry knows it by.
 */
#include "ads/register.hpp"

#include "ads/ads_manager.hpp"

void registerAdsTypes(plat::TypeRegistry& types) {
    types.add<AdsManager>("AdsManager");
    types.add<NativeAdPanel>("NativeAdPanel");
    types.add<gameServicesInit>("gameServicesInit");
}
