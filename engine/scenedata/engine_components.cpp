// Content names for the engine's own components: animation, audio, camera, particles, renderers and
// the user-interface widgets are written in scenes and templates like any other component.
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/particles.h"
#include "engine/renderer.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"

namespace engine {

// ---------------------------------------------------------------- animator

IRONVALE_COMPONENT_AS(Animator, "Animator") {
    // The content key is "controller", while the member behind it is runtimeAnimatorController, so
    // renaming the member leaves written scenes readable but changing the key does not.
    type.Field("controller", &Animator::runtimeAnimatorController).Field("speed", &Animator::speed);
    // The operations below are wrapped in lambdas that fix the parameter list content sees. Event
    // calls pick an operation by name and argument count, so SetBool is reached with two
    // arguments, such as ["open", true], and SetTrigger with one.
    type.Operation("SetBool", [](Animator& a, std::string n, bool v) { a.SetBool(n, v); });
    type.Operation("SetInteger", [](Animator& a, std::string n, int v) { a.SetInteger(n, v); });
    type.Operation("SetFloat", [](Animator& a, std::string n, float v) { a.SetFloat(n, v); });
    type.Operation("SetTrigger", [](Animator& a, std::string n) { a.SetTrigger(n); });
    type.Operation("ResetTrigger", [](Animator& a, std::string n) { a.ResetTrigger(n); });
    type.Operation("Play", [](Animator& a, std::string state) { a.Play(state); });
}

// ---------------------------------------------------------------- audio

IRONVALE_COMPONENT_AS(AudioSource, "AudioSource") {
    type.Field("clip", &AudioSource::clip).Field("loop", &AudioSource::loop);
    type.Field("playOnAwake", &AudioSource::playOnAwake).Field("mute", &AudioSource::mute);
    // The volume is reached through a getter and setter pair instead of a member pointer, so a
    // value from content takes the same path as one set in code. The value type is spelled out as
    // float.
    type.Property<float>(
        "volume", [](const AudioSource& s) { return s.volume(); },
        [](AudioSource& s, float v) { s.volume(v); });
    type.Field("pitch", &AudioSource::pitch).Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
    type.Operation("Play", &AudioSource::Play).Operation("Stop", &AudioSource::Stop);
    type.Operation("Pause", &AudioSource::Pause).Operation("UnPause", &AudioSource::UnPause);
    // The clip arrives as a shared_ptr by value and is moved on, which spares a second reference
    // count change. An event call must give exactly this one argument.
    type.Operation("PlayOneShot",
                   [](AudioSource& s, std::shared_ptr<AudioClip> c) { s.PlayOneShot(std::move(c)); });
}

// ---------------------------------------------------------------- camera

IRONVALE_COMPONENT_AS(Camera, "Camera") {
    type.Field("fieldOfView", &Camera::fieldOfView).Field("nearClipPlane", &Camera::nearClipPlane);
    type.Field("farClipPlane", &Camera::farClipPlane).Field("depth", &Camera::depth);
    type.Field("orthographic", &Camera::orthographic).Field("orthographicSize", &Camera::orthographicSize);
}

// ---------------------------------------------------------------- particles

IRONVALE_COMPONENT_AS(ParticleSystem, "ParticleSystem") {
    type.Field("playOnAwake", &ParticleSystem::playOnAwake).Field("loop", &ParticleSystem::loop);
    type.Field("duration", &ParticleSystem::duration);
    // Both lambdas take nothing beyond the system itself, so an event call on Play or Stop needs
    // an empty or absent argument list. A call with one argument is refused when it is read.
    type.Operation("Play", [](ParticleSystem& p) { p.Play(); }).Operation("Stop", [](ParticleSystem& p) {
        p.Stop();
    });
}

// ---------------------------------------------------------------- renderer

IRONVALE_COMPONENT_AS(MeshRenderer, "MeshRenderer") {
    type.Field("mesh", &MeshRenderer::mesh).Field("materials", &MeshRenderer::materials);
}

// ---------------------------------------------------------------- ui

IRONVALE_ENUM_AS(Image::Type, "Image.Type") {
    // These strings are the spellings content uses for the image kind, and the "imageType" field
    // of Image has this enum as its type. A new enumerator needs a row here before a scene can
    // name it.
    type.Value("Simple", Image::Type::Simple).Value("Sliced", Image::Type::Sliced);
    type.Value("Tiled", Image::Type::Tiled).Value("Filled", Image::Type::Filled);
}

IRONVALE_COMPONENT_AS(RectTransform, "RectTransform") {
    type.Field("anchorMin", &RectTransform::anchorMin).Field("anchorMax", &RectTransform::anchorMax);
    type.Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    type.Field("pivot", &RectTransform::pivot);
}

IRONVALE_COMPONENT_AS(Canvas, "Canvas") {
    type.Field("sortingOrder", &Canvas::sortingOrder);
}

IRONVALE_COMPONENT_AS(CanvasGroup, "CanvasGroup") {
    // Written through the setter, unlike the plain fields below, so any work CanvasGroup does when
    // its alpha changes also happens for content.
    type.Property<float>(
        "alpha", [](const CanvasGroup& g) { return g.alpha(); }, [](CanvasGroup& g, float a) { g.alpha(a); });
    type.Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    type.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

// Holds the keys that Text and Image have in common. Both name this class as their base, so a key
// added here belongs to both and should not be repeated there.
IRONVALE_COMPONENT_AS(Graphic, "Graphic") {
    type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

IRONVALE_COMPONENT_AS(Text, "Text") {
    // Links the inherited keys to this type. A member lookup returns the declaring class next to
    // the member, and event code casts the component to that class before using it, so a color
    // found through Text is read as a Graphic.
    type.Base<Graphic>();
    type.Field("text", &Text::text).Field("fontSize", &Text::fontSize);
}

IRONVALE_COMPONENT_AS(Image, "Image") {
    type.Base<Graphic>();
    type.Field("sprite", &Image::sprite);
    // "type" is the component key in content, so the image kind is written "imageType".
    type.Field("imageType", &Image::type).Field("preserveAspect", &Image::preserveAspect);
    type.Property<float>(
        "fillAmount", [](const Image& i) { return i.fillAmount(); },
        [](Image& i, float f) { i.fillAmount(f); });
    type.Operation("SetNativeSize", &Image::SetNativeSize);
}

// The shared base of Button, Toggle, Slider and Scrollbar below, which take "interactable" from
// here.
IRONVALE_COMPONENT_AS(Selectable, "Selectable") {
    type.Field("interactable", &Selectable::interactable);
}

IRONVALE_COMPONENT_AS(Button, "Button") {
    type.Base<Selectable>();
    type.Field("onClick", &Button::onClick);
}

IRONVALE_COMPONENT_AS(Toggle, "Toggle") {
    type.Base<Selectable>();
    // Reading uses isOn, but writing goes through SetIsOnWithoutNotify, so that putting a toggle
    // into its written state does not count as a change for the onValueChanged calls.
    type.Property<bool>(
        "isOn", [](const Toggle& t) { return t.isOn(); },
        [](Toggle& t, bool on) { t.SetIsOnWithoutNotify(on); });
    type.Field("onValueChanged", &Toggle::onValueChanged);
}

IRONVALE_COMPONENT_AS(Slider, "Slider") {
    type.Base<Selectable>();
    // The range ends and wholeNumbers use the slider's own setters, so whatever it adjusts when
    // they change is adjusted for content too.
    type.Property<float>(
        "minValue", [](const Slider& s) { return s.minValue(); }, [](Slider& s, float v) { s.minValue(v); });
    type.Property<float>(
        "maxValue", [](const Slider& s) { return s.maxValue(); }, [](Slider& s, float v) { s.maxValue(v); });
    type.Property<bool>(
        "wholeNumbers", [](const Slider& s) { return s.wholeNumbers(); },
        [](Slider& s, bool w) { s.wholeNumbers(w); });
    // As with the toggle, the starting value is set without notifying, which keeps onValueChanged
    // for changes made after loading.
    type.Property<float>(
        "value", [](const Slider& s) { return s.value(); },
        [](Slider& s, float v) { s.SetValueWithoutNotify(v); });
    type.Field("onValueChanged", &Slider::onValueChanged);
}

IRONVALE_COMPONENT_AS(Scrollbar, "Scrollbar") {
    type.Base<Selectable>();
    // The size and value go through accessors, while numberOfSteps is a plain member and is
    // written directly. The value again uses the setter that does not notify.
    type.Property<float>(
        "size", [](const Scrollbar& s) { return s.size(); }, [](Scrollbar& s, float v) { s.size(v); });
    type.Field("numberOfSteps", &Scrollbar::numberOfSteps);
    type.Property<float>(
        "value", [](const Scrollbar& s) { return s.value(); },
        [](Scrollbar& s, float v) { s.SetValueWithoutNotify(v); });
    type.Field("onValueChanged", &Scrollbar::onValueChanged);
}

IRONVALE_COMPONENT_AS(Outline, "Outline") {
    type.Field("effectColor", &Outline::effectColor).Field("effectDistance", &Outline::effectDistance);
}

}  // namespace engine
