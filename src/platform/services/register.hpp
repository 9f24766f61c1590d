#pragma once
// The services area: the settings store (installed by the platform itself) and the
// stand-ins for the outside SDKs and device services (ads, analytics, services core,
// device). No component types.

#include <filesystem>

#include "platform/core/runtime.hpp"

namespace plat {

// Emplaces AdsSdk, AnalyticsSdk (events also appended to `dataDir`/events.jsonl when
// `dataDir` is not empty), ServicesCore and Device.
void installServices(Runtime& rt, const std::filesystem::path& dataDir);

}  // namespace plat
