#include "frontend/boot/loopscript.h"

#include "engine/audio.h"
#include "engine/scenedata/registry.h"

void loopscript::Update() {
    // A disabled source (the menu music outside the menu scenes) cannot play: the list waits for it.
    if (!source || clips.empty() || !source->isActiveAndEnabled() || source->isPlaying()) return;
    count = count + 1 >= static_cast<int32_t>(clips.size()) ? 0 : count + 1;
    source->clip = clips[static_cast<size_t>(count)];
    source->Play();
}

IRONVALE_COMPONENT(loopscript) {
    type.Field("clips", &loopscript::clips).Field("source", &loopscript::source);
}
