#pragma once
// Small components around a level's opening cutscene and its story texts: which cutscene a level
// shows, timed swaps of object sets with the game's canvases hidden, a typewriter, a dialogue that
// joins from the second showing, radio voice-overs and the weather. Every timed routine here belongs
// to its component: it stops when the component or its object is disabled and starts afresh when it
// is enabled again, so one text never has two writers and a hidden object never acts later.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"

namespace engine {
class AudioSource;
struct AudioClip;
class CanvasGroup;
class Text;
}  // namespace engine

// The opening cutscene is seen only on the first level; later levels go straight to `CompleteGame`.
class StartCutscene : public engine::Component {
  public:
    engine::GameObject* StartCutsceneObject = nullptr;
    engine::GameObject* CompleteGame = nullptr;

    void EndCutScene();
    // EndCutScene after 30 s of real time.
    void EndCutSceneCall();

    static constexpr float kEndAfter = 30;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine EndLater();
    engine::RoutineHandle ending_;
};

// Shows the cutscene of the level: entry 0 on level 1, entry 1 on level 3.
class showCutscene : public engine::Component {
  public:
    std::vector<engine::GameObject*> cutscenes;

  protected:
    void Start() override;
};

// Each time it is enabled: the game's canvases go transparent, and `time` seconds later the object
// sets swap and the canvases come back (or stay hidden without `ShowCanvas`).
class CutsceneManage : public engine::Component {
  public:
    std::vector<engine::GameObject*> ToActivtate;
    std::vector<engine::GameObject*> ToDeativate;
    bool ShowCanvas = false;
    engine::CanvasGroup* cf2 = nullptr;
    engine::CanvasGroup* gameCanvas = nullptr;
    float time = 0;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine SwapLater();
    void SetCanvases(float alpha);
    engine::RoutineHandle swap_;
};

// Types its text out: a second of real time after it starts, the text is cleared and written again
// one character every 0.03 s of game time. Enabled again, it types the same text from the start.
class CutScneTextWriter : public engine::Component {
  public:
    std::string newstringkid;  // written so far

    static constexpr float kStartDelay = 1;
    static constexpr int64_t kMicrosPerCharacter = 30000;

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Begin();
    engine::Routine Write();

    std::vector<std::string> charArr;  // one UTF-8 character each
    size_t index = 0;
    engine::Text* textObjKid = nullptr;
    std::string fullText_;
    bool captured_ = false;
    bool started_ = false;
    engine::RoutineHandle writing_;
};

// Shows its first child from the second time it is enabled in a run of the program.
class enableDialogue : public engine::Component {
  public:
    std::string PrefName;  // "LevelDilogue"; not read
    static bool firsttime;

  protected:
    void OnEnable() override;
};

// A random clip of `audioClips` on `m_Source` 4 s after it is enabled and every 5 s after that, until it
// is disabled.
class BgVoiceOvers : public engine::Component {
  public:
    engine::AudioSource* m_Source = nullptr;
    std::vector<std::shared_ptr<engine::AudioClip>> audioClips;

    static constexpr float kFirstAfter = 4, kEvery = 5;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void PlayRandom();
};

// Switches the weather on each time it is enabled: of its first three children only the third stays
// shown.
class SnowAndRainRandom : public engine::Component {
  protected:
    void OnEnable() override;
};

// Marks an object for the scene's own use; no behaviour.
class Reference : public engine::Component {};
