#include "frontend/quality/QualityCheck.h"

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"

IRONVALE_COMPONENT(QualityCheck) {}

void QualityCheck::Start() {
    if (engine().device().systemMemorySize() <= kLowMemoryMB)
        engine().device().SetQualityLevel(kLowQualityLevel);
    engine().DontDestroyOnLoad(&gameObject());
}
