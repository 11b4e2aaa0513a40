#pragma once
// The least of a screen fader: a cover over the whole screen (a canvas group, hidden while clear) that
// goes opaque, stays so while the caller's routine runs, and clears again. Fades count game time.
#include "engine/component.h"

namespace engine {
class CanvasGroup;
}

class ScreenFader : public engine::Component {
  public:
    // The first active fader in the loaded scenes; null when there is none.
    static ScreenFader* Instance();

    // The cover, usually a hidden child; the group on this object when not set.
    engine::CanvasGroup* group = nullptr;

    // Fades in over `fadeIn` seconds, runs `body` to its end, then fades out over `fadeOut` seconds.
    // Awaited from the caller's own routine, so the caller owns the whole sequence.
    engine::Routine FadeAround(float fadeIn, engine::Routine body, float fadeOut);
    // Runs `body` inside the scene's fade, or on its own when the scene has no fader.
    static engine::Routine Around(float fadeIn, engine::Routine body, float fadeOut);

    // True while the screen is (partly) covered.
    bool covering() const;

  protected:
    void Awake() override;

  private:
    engine::Routine Fade(float from, float to, float seconds);
    int running_ = 0;
};
