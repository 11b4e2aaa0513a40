#pragma once
// The device the game runs on (`Engine::device()`), one part per header: the screen, the quality
// levels, the hardware, the battery and the audio output. Code that needs one part may include only
// that part's header and take it by reference.
#include "engine/audio_output.h"
#include "engine/battery.h"
#include "engine/hardware.h"
#include "engine/quality_settings.h"
#include "engine/screen.h"

namespace engine {

class Device : public Screen, public QualitySettings, public Hardware, public Battery, public AudioOutput {};

}  // namespace engine
