/*
 * Drives audio sources, buttons and other widgets, cameras, animators and particle systems and
 * checks the state they report. A test builds its objects with the fixture's Make, sets fields,
 * triggers an action, and where time matters advances the engine with RunFor or Step before
 * asserting. Timed tests check on either side of the expected moment rather than exactly on it.
 * Button clicks and camera projection are table driven: a row holds the inputs and the expected
 * result, and one shared body runs for each row. The widget fixture also serves the main camera,
 * animator and particle tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/device.h"
#include "engine/particles.h"
#include "engine/ui.h"
#include "tests/harness/harness.h"

namespace {

using namespace engine;

// ---------------------------------------------------------------- audio

class AudioSourceTest : public testing_harness::EngineFixture {
  protected:
    // Switches playOnAwake off before the clip is assigned, so that what a test hears is what it
    // starts itself. The one-shot test relies on this when it expects exactly one history record.
    AudioSource* MakeSource(float clipSeconds, bool loop = false) {
        auto* s = Make("Speaker")->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = AudioClip::Create("tone", clipSeconds);
        s->loop = loop;
        return s;
    }
};

TEST_F(AudioSourceTest, NonLoopingClipStopsWhenItsLengthHasPlayed) {
    AudioSource* s = MakeSource(1.0f);
    s->Play();
    // The checks fall at 0.95 s and 1.05 s, either side of the 1 s clip, so the result doesn't
    // hang on the stop landing on one exact frame.
    RunFor(0.95);
    EXPECT_TRUE(s->isPlaying());
    RunFor(0.1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, LoopingClipKeepsPlaying) {
    AudioSource* s = MakeSource(0.5f, true);
    s->Play();
    // Three seconds is six passes of the 0.5 s clip, so a source that stopped after its first pass
    // would be caught.
    RunFor(3);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, PlaysOnRealTimeEvenWhenTheGameIsFrozen) {
    AudioSource* s = MakeSource(1.0f);
    // With a time scale of 0 game time stands still. A source that advanced by game time would
    // never reach the end of its clip and would still be playing after 1.1 s.
    E().time().timeScale(0);
    s->Play();
    RunFor(1.1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, GlobalPauseFreezesWithoutStopping) {
    AudioSource* s = MakeSource(1.0f);
    s->Play();
    RunFor(0.5);
    E().device().audioPaused(true);
    // The pause lasts five times the clip's length, so time wrongly counted during it would end
    // the clip. Played time is 0.5 s before the pause, 0.9 s at the first check after it, and 1.1
    // s at the last.
    RunFor(5);
    EXPECT_TRUE(s->isPlaying()) << "frozen, not ended";
    E().device().audioPaused(false);
    RunFor(0.4);
    EXPECT_TRUE(s->isPlaying());
    RunFor(0.2);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, IgnoringTheListenerPauseKeepsAdvancing) {
    AudioSource* s = MakeSource(1.0f);
    // The same global pause as in the previous test, but this source opts out of it and so still
    // ends after its 1 s.
    s->ignoreListenerPause = true;
    s->Play();
    E().device().audioPaused(true);
    RunFor(1.1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsThePositionUntilUnPause) {
    AudioSource* s = MakeSource(1.0f);
    s->Play();
    RunFor(0.5);
    s->Pause();
    // A source's own Pause makes isPlaying false, unlike the global pause, under which it stays
    // true. The position is kept at 0.5 s through the 3 s wait, so after UnPause the clip has 0.5
    // s left: still playing 0.4 s later, ended after 0.6 s.
    EXPECT_FALSE(s->isPlaying());
    RunFor(3);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    RunFor(0.4);
    EXPECT_TRUE(s->isPlaying());
    RunFor(0.2);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, OneShotPlaysOnTopWithoutReplacingTheClip) {
    AudioSource* s = MakeSource(10.0f);
    auto hurt = AudioClip::Create("hurt", 0.5f);
    // Play is never called, so the 10 s "tone" stays silent and isPlaying is true purely because
    // of the 0.5 s one-shot. It turns false once that has run out.
    s->PlayOneShot(hurt, 0.5f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->clip->name, "tone");
    RunFor(0.6);
    EXPECT_FALSE(s->isPlaying());
    ASSERT_EQ(s->history().size(), 1u);
    EXPECT_TRUE(s->history()[0].oneShot);
    EXPECT_FLOAT_EQ(s->history()[0].volume, 0.5f);
}

TEST_F(AudioSourceTest, StopEndsClipAndOneShots) {
    AudioSource* s = MakeSource(10.0f);
    s->Play();
    // Both sounds have seconds left and no time passes before the check, so false can come only
    // from Stop having ended the clip and the one-shot alike.
    s->PlayOneShot(AudioClip::Create("bang", 5));
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeSourcePlaysOnEveryActivationAndStopsWhenHidden) {
    GameObject* go = Make("Countdown");
    // The object is hidden first so that the clip is in place before the first activation. The
    // test leaves playOnAwake at its default and depends on that being on.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = AudioClip::Create("beep", 10);
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    go->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    // Two activations give two records; hiding the object adds none.
    EXPECT_EQ(s->history().size(), 2u);
}

TEST_F(AudioSourceTest, InactiveSourceRefusesToPlay) {
    AudioSource* s = MakeSource(1.0f);
    // Play on a hidden object must be refused with a log message, not remembered for later or
    // raised as an error.
    s->gameObject().SetActive(false);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log().Contains("Can not play a disabled audio source"));
}

TEST_F(AudioSourceTest, ClipAtPointRemovesItsObjectAfterTheClip) {
    const size_t before = E().objectCount();
    AudioSource::PlayClipAtPoint(AudioClip::Create("done", 0.5f), {1, 2, 3});
    // The sound gets an object of its own, which has to remove itself: nobody holds a pointer to
    // it, and the count must fall back once the 0.5 s clip is over.
    EXPECT_EQ(E().objectCount(), before + 1);
    RunFor(0.6);
    EXPECT_EQ(E().objectCount(), before);
}

// ---------------------------------------------------------------- buttons

struct ClickCase {
    const char* name;
    // Puts the panel, the button's object or the button into the state under test. A plain
    // function pointer is enough because the lambdas in the table capture nothing.
    void (*setup)(GameObject& panel, GameObject& buttonObject, Button& button);
    // Expected both as the return value of Click and as whether the listener ran.
    bool fires;
};

// GoogleTest finds this by argument lookup and uses it to print a failing row; without it the row
// would be shown as raw bytes.
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class ButtonClickTest : public testing_harness::EngineFixture,
                        public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ButtonClickTest, ClickFiresOnlyWhenReachable) {
    GameObject* panel = Make("Panel");
    GameObject* go = Make("Button", panel);
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // Runs after the listener is attached and just before the click, so a row changes nothing but
    // reachability. The button is a child of the panel, which lets rows act on it through its
    // parent.
    GetParam().setup(*panel, *go, *button);
    EXPECT_EQ(button->Click(), GetParam().fires);
    EXPECT_EQ(clicks, GetParam().fires ? 1 : 0);
}

// The last argument turns a row's name into the test's suffix, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, ButtonClickTest,
    ::testing::Values(
        ClickCase{"Plain", [](GameObject&, GameObject&, Button&) {}, true},
        ClickCase{"NotInteractable", [](GameObject&, GameObject&, Button& b) { b.interactable = false; },
                  false},
        ClickCase{"ComponentDisabled", [](GameObject&, GameObject&, Button& b) { b.enabled(false); }, false},
        ClickCase{"ParentHidden", [](GameObject& p, GameObject&, Button&) { p.SetActive(false); }, false},
        ClickCase{
            "GroupNotInteractable",
            [](GameObject& p, GameObject&, Button&) { p.AddComponent<CanvasGroup>()->interactable = false; },
            false},
        ClickCase{"GroupBlocksNoRaycasts",
                  [](GameObject& p, GameObject&, Button&) {
                      // interactable is left alone here: letting raycasts through is enough by
                      // itself to make the button unreachable.
                      p.AddComponent<CanvasGroup>()->blocksRaycasts = false;
                  },
                  false},
        ClickCase{"DisabledGroupIsIgnored",
                  [](GameObject& p, GameObject&, Button&) {
                      // The group would block the click as in the earlier row, but a disabled
                      // group has no say, so the click fires.
                      auto* g = p.AddComponent<CanvasGroup>();
                      g->interactable = false;
                      g->enabled(false);
                  },
                  true},
        ClickCase{"InnerGroupIgnoresParents",
                  [](GameObject& p, GameObject& b, Button&) {
                      p.AddComponent<CanvasGroup>()->interactable = false;
                      // The group on the button cuts off the groups above it, so the panel's block
                      // no longer reaches the button.
                      b.AddComponent<CanvasGroup>()->ignoreParentGroups = true;
                  },
                  true}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

class WidgetTest : public testing_harness::EngineFixture {};

TEST_F(WidgetTest, RemoveAllListenersOnlyDropsRunTimeListeners) {
    auto* button = Make("B")->AddComponent<Button>();
    int runtime = 0;
    button->onClick.AddListener([&] { ++runtime; });
    // Adds 10 instead of 1, so that if removal by id failed the count would read 11 and show which
    // listener had run.
    const int id = button->onClick.AddListener([&] { runtime += 10; });
    button->onClick.RemoveListener(id);
    button->Click();
    EXPECT_EQ(runtime, 1);
    button->onClick.RemoveAllListeners();
    button->Click();
    EXPECT_EQ(runtime, 1);
}

TEST_F(WidgetTest, ListenerAddedDuringAClickRunsFromTheNextClick) {
    auto* button = Make("B")->AddComponent<Button>();
    int late = 0;
    // Each click adds one more inner listener. The first click runs none of them; the second runs
    // the one added by the first and adds another, which must wait in turn, so late is 1 and not
    // 2.
    button->onClick.AddListener([&] { button->onClick.AddListener([&] { ++late; }); });
    button->Click();
    EXPECT_EQ(late, 0);
    button->Click();
    EXPECT_EQ(late, 1);
}

TEST_F(WidgetTest, SliderClampsAndReportsOnlyChanges) {
    auto* slider = Make("S")->AddComponent<Slider>();
    slider->minValue(1);
    slider->maxValue(7);
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    slider->value(9);
    slider->value(7);
    slider->value(-3);
    slider->SetValueWithoutNotify(4);
    // 9 is clamped to 7 and reported, 7 is no change, -3 is clamped to 1 and reported, and 4 is
    // set silently.
    EXPECT_EQ(seen, (std::vector<float>{7, 1}));
    EXPECT_FLOAT_EQ(slider->value(), 4);
    // (4 - 1) / (7 - 1) = 0.5: the position is measured from minValue, not from zero.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);
    slider->wholeNumbers(true);
    // 4.6 becoming 5 shows rounding to the nearest whole number; cutting off the fraction would
    // give 4.
    slider->value(4.6f);
    EXPECT_FLOAT_EQ(slider->value(), 5);
}

TEST_F(WidgetTest, ToggleClickFlipsAndReports) {
    auto* toggle = Make("T")->AddComponent<Toggle>();
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    toggle->Click();
    toggle->isOn(false);
    toggle->Click();
    // A new toggle is on, so the first click reports false. Setting isOn to false then changes
    // nothing and is not reported, and the second click reports true.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(WidgetTest, ImageFillIsClampedAndSizesToItsSprite) {
    GameObject* go = Make("Badge");
    auto* rect = go->AddComponent<RectTransform>();
    auto* image = go->AddComponent<Image>();
    image->fillAmount(1.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1);
    image->sprite = Sprite::Create("pos1", {120, 80});
    image->SetNativeSize();
    // The size lands on the RectTransform of the same object, not on the image.
    EXPECT_EQ(rect->sizeDelta, Vector2(120, 80));
    EXPECT_EQ(image->spriteName(), "pos1");
}

TEST_F(WidgetTest, CrossFadeReachesItsAlphaOverTheDuration) {
    auto* image = Make("Fade")->AddComponent<Image>();
    Step();
    image->CrossFadeAlpha(0, 2, false);
    RunFor(1);
    // One second into a two second fade from 1 to 0 is about 0.5; the tolerance allows for whole
    // frames. The second run passes the end at 2.1 s, where the value must be exactly 0.
    EXPECT_NEAR(image->renderedAlpha(), 0.5f, 0.02f);
    RunFor(1.1);
    EXPECT_FLOAT_EQ(image->renderedAlpha(), 0);
    EXPECT_FLOAT_EQ(image->color.a, 1) << "the colour itself is not faded";
}

// ---------------------------------------------------------------- camera

struct ViewportCase {
    const char* name;
    Vector3 cameraEuler;
    Vector3 world;
    // x and y are fractions of the view, with 0 at the left and bottom and 1 at the right and top;
    // z is the distance along the camera's forward axis in world units.
    Vector3 expected;
};

void PrintTo(const ViewportCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewportTest : public testing_harness::EngineFixture,
                     public ::testing::WithParamInterface<ViewportCase> {};

TEST_P(ViewportTest, ProjectsThroughThePerspective) {
    E().device().SetResolution(1600, 800, true);  // aspect 2
    GameObject* go = Make("Cam");
    // The camera sits at height 1, so points with a world y of 1 lie on the horizontal centre
    // line.
    go->transform().position({0, 1, 0});
    go->transform().eulerAngles(GetParam().cameraEuler);
    auto* cam = go->AddComponent<Camera>();
    // With aspect 2 the half width is twice the depth. For LowerLeftQuarter at depth 5, x is -5 of
    // 10 and y is -1.5 - 1 = -2.5 of 5, both halfway from the centre to the edge, giving 0.25.
    cam->fieldOfView = 90;  // half height = depth
    const Vector3 v = cam->WorldToViewportPoint(GetParam().world);
    EXPECT_NEAR(v.x, GetParam().expected.x, 1e-4f);
    EXPECT_NEAR(v.y, GetParam().expected.y, 1e-4f);
    EXPECT_NEAR(v.z, GetParam().expected.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ViewportTest,
    ::testing::Values(ViewportCase{"Centre", {0, 0, 0}, {0, 1, 10}, {0.5f, 0.5f, 10}},
                      ViewportCase{"TopEdge", {0, 0, 0}, {0, 11, 10}, {0.5f, 1, 10}},
                      ViewportCase{"RightEdge", {0, 0, 0}, {20, 1, 10}, {1, 0.5f, 10}},
                      ViewportCase{"LowerLeftQuarter", {0, 0, 0}, {-5, -1.5f, 5}, {0.25f, 0.25f, 5}},
                      ViewportCase{"TurnedRight", {0, 90, 0}, {10, 1, 0}, {0.5f, 0.5f, 10}},
                      ViewportCase{"BehindIsNegativeDepth", {0, 0, 0}, {0, 1, -4}, {0.5f, 0.5f, -4}}),
    [](const ::testing::TestParamInfo<ViewportCase>& info) { return std::string(info.param.name); });

TEST_F(WidgetTest, MainCameraIsTheEnabledOneTaggedMainCamera) {
    GameObject* other = Make("Other");
    other->AddComponent<Camera>();
    GameObject* off = Make("Off");
    off->tag("MainCamera");
    off->AddComponent<Camera>()->enabled(false);
    // Each camera so far lacks one condition: the first is enabled but untagged, the second tagged
    // but disabled.
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* main = Make("Main");
    main->tag("MainCamera");
    auto* cam = main->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    // The camera component itself stays enabled; hiding its object is enough to drop it as the
    // main camera.
    main->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

// ---------------------------------------------------------------- animator and particles

TEST_F(WidgetTest, AnimatorWithAControllerAcceptsOnlyItsParameters) {
    auto controller = std::make_shared<AnimatorController>();
    controller->parameters = {{"IsZoom", AnimatorParameterType::Bool},
                              {"Para", AnimatorParameterType::Trigger}};
    controller->states = {"Idle", "Die"};
    auto* anim = Make("Crosshair")->AddComponent<Animator>();
    anim->runtimeAnimatorController = controller;
    anim->SetBool("IsZoom", true);
    anim->SetBool("Missing", true);
    // IsZoom is declared as a Bool, so the float is refused and the stored true must survive.
    anim->SetFloat("IsZoom", 2);
    EXPECT_TRUE(anim->GetBool("IsZoom"));
    EXPECT_FALSE(anim->GetBool("Missing"));
    EXPECT_TRUE(log().Contains("Parameter 'Missing' does not exist."));
    // The hash and the name must lead to the same trigger: it is set by one and read back by the
    // other.
    anim->SetTrigger(Animator::StringToHash("Para"));
    EXPECT_TRUE(anim->GetTrigger("Para"));
    anim->ResetTrigger("Para");
    EXPECT_FALSE(anim->GetTrigger("Para"));
    anim->Play("Nowhere");
    anim->Play("Die");
    EXPECT_EQ(anim->currentState(), "Die");
    // The refused calls, on "Missing", the float on IsZoom and the state "Nowhere", leave no
    // record.
    EXPECT_EQ(anim->history().size(), 4u) << "IsZoom, Para set, Para reset, Play";
}

TEST_F(WidgetTest, AnimatorAndSoundHistoriesKeepOnlyTheLatestChanges) {
    // A parameter set every frame for an hour of play must not grow without bound.
    auto* anim = Make("Body")->AddComponent<Animator>();
    auto* sound = Make("Gun")->AddComponent<AudioSource>();
    auto shot = AudioClip::Create("shot", 0.1f);
    // Four times the limit, so old records must be dropped many times over.
    const int changes = static_cast<int>(Recent<Animator::Change>::kLimit) * 4;
    for (int i = 0; i < changes; ++i) {
        anim->SetFloat("speed", static_cast<float>(i));
        sound->PlayOneShot(shot, static_cast<float>(i) / changes);
    }
    ASSERT_EQ(anim->history().size(), Recent<Animator::Change>::kLimit);
    EXPECT_EQ(anim->history().back().value, static_cast<float>(changes - 1));
    // Index 0 is the oldest record kept. Of 4 × kLimit changes the last kLimit remain, so its
    // value is 3 × kLimit.
    EXPECT_EQ(anim->history()[0].value, static_cast<float>(changes - Recent<Animator::Change>::kLimit));
    EXPECT_EQ(anim->GetFloat("speed"), static_cast<float>(changes - 1));
    EXPECT_EQ(sound->history().size(), Recent<AudioSource::PlayRecord>::kLimit);
    EXPECT_FLOAT_EQ(sound->history().back().volume, static_cast<float>(changes - 1) / changes);
}

TEST_F(WidgetTest, DampedFloatApproachesItsTarget) {
    auto* anim = Make("Body")->AddComponent<Animator>();
    float last = 0;
    for (int i = 0; i < 30; ++i) {
        // The value moves within the calls themselves, as no frame runs between them. It must
        // never step back and must end within 0.01 of the target.
        anim->SetFloat("speed", 1, 0.2f, 0.1f);
        EXPECT_GE(anim->GetFloat("speed"), last);
        last = anim->GetFloat("speed");
    }
    EXPECT_NEAR(last, 1, 0.01f);
}

TEST_F(WidgetTest, NonLoopingParticlesStopAfterTheirDurationOfGameTime) {
    GameObject* go = Make("Blast");
    auto* p = go->AddComponent<ParticleSystem>();
    p->loop = false;
    p->duration = 1;
    auto* child = Make("Sparks", go)->AddComponent<ParticleSystem>();
    // Stopping first makes the one second count from the Play below. Stop and Play on the parent
    // both carry over to the child system.
    p->Stop();
    EXPECT_FALSE(child->isPlaying());
    p->Play();
    EXPECT_TRUE(child->isPlaying());
    RunFor(0.9);
    EXPECT_TRUE(p->isPlaying());
    RunFor(0.2);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(child->isPlaying()) << "a looping child goes on";
}

}  // namespace
