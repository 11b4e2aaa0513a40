/*
 * Starts the facade with top ad positions on waking, or does nothing without one.
 */
#include "monetization/InitVardenixOnLoad.h"

#include "engine/scenedata/registry.h"
#include "monetization/Vardenix.h"

IRONVALE_COMPONENT(InitVardenixOnLoad) {}

void InitVardenixOnLoad::Awake() {
    if (Vardenix* v = Vardenix::Instance()) v->initVardenix(AdPosition::Top, MaxAdViewPosition::TopCenter);
}
