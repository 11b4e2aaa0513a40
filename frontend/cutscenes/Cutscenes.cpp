/*
 * Runs the timed and one-off steps of a level's cutscenes, texts, voices and weather. Work starts
 * in OnEnable or Start, and the components that wait keep a routine handle or a named repeating
 * call, which they cancel before starting another and again in OnDisable. The level number from
 * GameManager decides which cutscene is seen. The components do not call each other; the one piece
 * of state shared between instances is the static flag of enableDialogue.
 */
#include "frontend/cutscenes/Cutscenes.h"

#include <algorithm>

#include "core/GameManager.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"

bool enableDialogue::firsttime = false;

namespace {
// The lambda runs during static initialisation for its side effect alone: it hands the engine a
// callback that puts firsttime back to false, the value it has in a fresh process.
const bool kRegistered = [] {
    engine::ProcessStatics::Register([] { enableDialogue::firsttime = false; });
    return true;
}();

// Splits UTF-8 text into characters, so that typing never shows half a character.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        // Bytes of the form 10xxxxxx continue a character, so n grows over them: "é" (C3 A9) gives
        // n = 2, "a" stays at 1. The first byte is taken whatever it is, so i moves on even in
        // malformed text and the loop ends.
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}
}  // namespace

// ---------------------------------------------------------------- StartCutscene

void StartCutscene::OnEnable() {
    // On level 1 or below nothing happens here, and the cutscene stays until EndCutScene or
    // EndCutSceneCall is called.
    if (GameManager::Instance().CurrentLevel > 1) EndCutScene();
}

void StartCutscene::OnDisable() {
    StopCoroutine(ending_);
}

void StartCutscene::EndCutScene() {
    engine::SetActive(CompleteGame, true);
    engine::SetActive(StartCutsceneObject, false);
}

void StartCutscene::EndCutSceneCall() {
    // A repeated call restarts the wait instead of adding a second one: calls at 0 s and 10 s end
    // the cutscene once, at 40 s.
    StopCoroutine(ending_);
    ending_ = StartCoroutine(EndLater());
}

engine::Routine StartCutscene::EndLater() {
    co_await engine::WaitForSecondsRealtime(kEndAfter);
    EndCutScene();
}

// ---------------------------------------------------------------- showCutscene

void showCutscene::Start() {
    const int32_t level = GameManager::Instance().CurrentLevel;
    // The list's size stands for "no cutscene", since it fails the bound test below. A list with
    // one object also shows nothing on level 3, where entry is 1.
    const size_t entry = level == 1 ? 0 : level == 3 ? 1 : cutscenes.size();
    if (entry < cutscenes.size()) engine::SetActive(cutscenes[entry], true);
}

// ---------------------------------------------------------------- CutsceneManage

void CutsceneManage::OnEnable() {
    SetCanvases(0);
    StopCoroutine(swap_);
    swap_ = StartCoroutine(SwapLater());
}

void CutsceneManage::OnDisable() {
    StopCoroutine(swap_);
}

engine::Routine CutsceneManage::SwapLater() {
    co_await engine::WaitForSeconds(time);
    // Activation comes first, so an object in both lists ends up inactive. The canvases follow
    // last, when the swap behind them is done.
    for (engine::GameObject* go : ToActivtate) engine::SetActive(go, true);
    for (engine::GameObject* go : ToDeativate) engine::SetActive(go, false);
    SetCanvases(ShowCanvas ? 1.0f : 0.0f);
}

void CutsceneManage::SetCanvases(float alpha) {
    if (cf2) cf2->alpha(alpha);
    if (gameCanvas) gameCanvas->alpha(alpha);
}

// ---------------------------------------------------------------- CutScneTextWriter

void CutScneTextWriter::Start() {
    started_ = true;
    Begin();
}

void CutScneTextWriter::OnEnable() {
    // The first enable comes before Start, which begins the first run.
    if (started_) Begin();
}

void CutScneTextWriter::OnDisable() {
    StopCoroutine(writing_);
}

void CutScneTextWriter::Begin() {
    StopCoroutine(writing_);
    if (!textObjKid) textObjKid = GetComponent<engine::Text>();
    if (!textObjKid) {
        engine::Log::Warning("CutScneTextWriter '" + name() + "' has no Text to write");
        return;
    }
    // A run cut short left part of the text; the next one starts from the whole text again.
    if (captured_) textObjKid->text = fullText_;
    writing_ = StartCoroutine(Write());
}

engine::Routine CutScneTextWriter::Write() {
    co_await engine::WaitForSecondsRealtime(kStartDelay);
    // The text is read after the delay, so whatever was set during that first second is what gets
    // typed. Later runs reuse this capture, because by then the Text may hold only part of it.
    if (!captured_) {
        fullText_ = textObjKid->text;
        charArr = Characters(fullText_);
        captured_ = true;
    }
    textObjKid->text.clear();
    newstringkid.clear();
    index = 0;
    // Characters fall due on a fixed schedule of game time from the first one, whatever the frame rate.
    const int64_t begun = engine().time().gameMicros();
    while (index < charArr.size()) {
        const int64_t elapsed = engine().time().gameMicros() - begun;
        // The + 1 makes the first character due at once. At 100000 microseconds, 100000 / 30000 +
        // 1 = 4 characters are due; after a slow frame the loop below adds all the missing ones
        // together, and min stops it at the end of the text.
        const size_t due = std::min(charArr.size(), static_cast<size_t>(elapsed / kMicrosPerCharacter) + 1);
        for (; index < due; ++index) newstringkid += charArr[index];
        textObjKid->text = newstringkid;
        // There is no wait after the last character, so the routine goes on to the log in the same
        // frame. An empty text skips the loop altogether.
        if (index < charArr.size()) co_await engine::NextFrame();
    }
    // The story as it was shown, for the run's log.
    engine::Log::Debug(name() + ": " + fullText_);
}

// ---------------------------------------------------------------- enableDialogue

void enableDialogue::OnEnable() {
    // The flag is static: the first enable of any instance sets it for all of them, and the next
    // enable, on whichever object, shows a child.
    if (!firsttime) {
        firsttime = true;
        return;
    }
    if (engine::Transform* child = transform().GetChild(0)) child->gameObject().SetActive(true);
}

// ---------------------------------------------------------------- BgVoiceOvers

void BgVoiceOvers::OnEnable() {
    // Cancelling first keeps a single schedule running, so clips do not come at twice the rate.
    CancelInvoke("PlayRandom");
    InvokeRepeating("PlayRandom", kFirstAfter, kEvery, [this] { PlayRandom(); });
}

void BgVoiceOvers::OnDisable() {
    // Timed calls outlive a disabled object; the chatter must not.
    CancelInvoke("PlayRandom");
}

void BgVoiceOvers::PlayRandom() {
    // The end of a level silences the scene by disabling its sources; the chatter stays quiet then.
    if (!m_Source || !m_Source->isActiveAndEnabled() || audioClips.empty()) return;
    // The size is passed as the upper end, and the indexing below relies on that end being
    // exclusive. The previous pick is not remembered, so a clip may play twice in a row.
    const int pick = engine().random().Range(0, static_cast<int>(audioClips.size()));
    m_Source->clip = audioClips[static_cast<size_t>(pick)];
    m_Source->Play();
}

// ---------------------------------------------------------------- SnowAndRainRandom

void SnowAndRainRandom::OnEnable() {
    // The min keeps GetChild in range. With one or two children, those present are switched off
    // and stay off, and the warning follows.
    const int children = std::min(3, transform().childCount());
    for (int i = 0; i < children; ++i) transform().GetChild(i)->gameObject().SetActive(false);
    if (children < 3) {
        engine::Log::Warning("SnowAndRainRandom '" + name() + "' needs three weather children");
        return;
    }
    transform().GetChild(2)->gameObject().SetActive(true);
}

// ---------------------------------------------------------------- registration

IRONVALE_COMPONENT(StartCutscene) {
    type.Field("StartCutsceneObject", &StartCutscene::StartCutsceneObject)
        .Field("CompleteGame", &StartCutscene::CompleteGame);
    type.Operation("EndCutScene", &StartCutscene::EndCutScene)
        .Operation("EndCutSceneCall", &StartCutscene::EndCutSceneCall);
}

IRONVALE_COMPONENT(showCutscene) {
    type.Field("cutscenes", &showCutscene::cutscenes);
}

IRONVALE_COMPONENT(CutsceneManage) {
    type.Field("ToActivtate", &CutsceneManage::ToActivtate)
        .Field("ToDeativate", &CutsceneManage::ToDeativate)
        .Field("ShowCanvas", &CutsceneManage::ShowCanvas)
        .Field("cf2", &CutsceneManage::cf2)
        .Field("gameCanvas", &CutsceneManage::gameCanvas)
        .Field("time", &CutsceneManage::time);
}

IRONVALE_COMPONENT(CutScneTextWriter) {}

IRONVALE_COMPONENT(enableDialogue) {
    type.Field("PrefName", &enableDialogue::PrefName);
}

IRONVALE_COMPONENT(BgVoiceOvers) {
    type.Field("m_Source", &BgVoiceOvers::m_Source).Field("audioClips", &BgVoiceOvers::audioClips);
}

IRONVALE_COMPONENT(SnowAndRainRandom) {}

IRONVALE_COMPONENT(Reference) {}
