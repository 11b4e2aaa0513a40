#pragma once
// The ad networks' clients of the running layer; null before the layer has its services.
#include <memory>

#include "monetization/Vardenix.h"
#include "services/services.h"

inline std::shared_ptr<services::admob::Client> AdmobClient() {
    services::Services* s = Vardenix::GetServices();
    return s ? s->admob : nullptr;
}

inline std::shared_ptr<services::max::Client> MaxClient() {
    services::Services* s = Vardenix::GetServices();
    return s ? s->max : nullptr;
}
