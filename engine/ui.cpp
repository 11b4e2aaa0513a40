#include "engine/ui.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/scenedata/registry.h"

namespace engine {

// ---------------------------------------------------------------- Graphic

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    if (duration <= 0) {
        SetRenderedAlpha(alpha);
        return;
    }
    fadeFrom_ = renderedAlpha_;
    fadeTo_ = Clamp01(alpha);
    fadeDuration_ = duration;
    fadeElapsed_ = 0;
    fadeUnscaled_ = ignoreTimeScale;
    fading_ = true;
}

void Graphic::SetRenderedAlpha(float a) {
    renderedAlpha_ = Clamp01(a);
    fading_ = false;
}

void Graphic::Update() {
    if (!fading_) return;
    const Clock& clock = engine().time();
    fadeElapsed_ += fadeUnscaled_ ? clock.unscaledDeltaTime() : clock.deltaTime();
    const float t = Clamp01(fadeElapsed_ / fadeDuration_);
    renderedAlpha_ = Lerp(fadeFrom_, fadeTo_, t);
    if (t >= 1) fading_ = false;
}

// ---------------------------------------------------------------- Image

void Image::SetNativeSize() {
    if (!sprite) return;
    if (auto* rect = GetComponent<RectTransform>()) rect->sizeDelta = sprite->size;
}

// ---------------------------------------------------------------- Selectable

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (const GameObject* g = &gameObject(); g; g = g->Parent()) {
        bool stop = false;
        for (CanvasGroup* group : g->GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            if (!group->interactable) return false;
            if (group->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return true;
}

bool Selectable::Clickable() const {
    if (!isActiveAndEnabled() || !IsInteractable()) return false;
    for (const GameObject* g = &gameObject(); g; g = g->Parent()) {
        bool stop = false;
        for (CanvasGroup* group : g->GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            if (!group->blocksRaycasts) return false;
            if (group->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return true;
}

bool Button::Click() {
    if (!Clickable()) return false;
    onClick.InvokeFrom(nullptr);
    return true;
}

// ---------------------------------------------------------------- Toggle

void Toggle::isOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Invoke(on);
}

bool Toggle::Click() {
    if (!Clickable()) return false;
    isOn(!isOn_);
    return true;
}

// ---------------------------------------------------------------- Slider

float Slider::Clamped(float v) const {
    v = Clamp(v, min_, max_);
    return whole_ ? std::round(v) : v;
}

void Slider::minValue(float v) {
    min_ = v;
    if (max_ < min_) max_ = min_;
    SetValueWithoutNotify(value_);
}

void Slider::maxValue(float v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    SetValueWithoutNotify(value_);
}

void Slider::wholeNumbers(bool w) {
    whole_ = w;
    SetValueWithoutNotify(value_);
}

void Slider::value(float v) {
    const float c = Clamped(v);
    if (c == value_) return;
    value_ = c;
    onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_);
}
void Slider::normalizedValue(float n) {
    value(Lerp(min_, max_, Clamp01(n)));
}

// ---------------------------------------------------------------- Scrollbar

void Scrollbar::value(float v) {
    float c = Clamp01(v);
    if (numberOfSteps > 1)
        c = std::round(c * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
    if (c == value_) return;
    value_ = c;
    onValueChanged.Invoke(value_);
}

// ---------------------------------------------------------------- content

IRONVALE_ENUM_AS(Image::Type, "Image.Type") {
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
    type.Property<float>(
        "alpha", [](const CanvasGroup& g) { return g.alpha(); }, [](CanvasGroup& g, float a) { g.alpha(a); });
    type.Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    type.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

IRONVALE_COMPONENT_AS(Graphic, "Graphic") {
    type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

IRONVALE_COMPONENT_AS(Text, "Text") {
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

IRONVALE_COMPONENT_AS(Selectable, "Selectable") {
    type.Field("interactable", &Selectable::interactable);
}

IRONVALE_COMPONENT_AS(Button, "Button") {
    type.Base<Selectable>();
    type.Field("onClick", &Button::onClick);
}

IRONVALE_COMPONENT_AS(Toggle, "Toggle") {
    type.Base<Selectable>();
    type.Property<bool>(
        "isOn", [](const Toggle& t) { return t.isOn(); },
        [](Toggle& t, bool on) { t.SetIsOnWithoutNotify(on); });
    type.Field("onValueChanged", &Toggle::onValueChanged);
}

IRONVALE_COMPONENT_AS(Slider, "Slider") {
    type.Base<Selectable>();
    type.Property<float>(
        "minValue", [](const Slider& s) { return s.minValue(); }, [](Slider& s, float v) { s.minValue(v); });
    type.Property<float>(
        "maxValue", [](const Slider& s) { return s.maxValue(); }, [](Slider& s, float v) { s.maxValue(v); });
    type.Property<bool>(
        "wholeNumbers", [](const Slider& s) { return s.wholeNumbers(); },
        [](Slider& s, bool w) { s.wholeNumbers(w); });
    type.Property<float>(
        "value", [](const Slider& s) { return s.value(); },
        [](Slider& s, float v) { s.SetValueWithoutNotify(v); });
    type.Field("onValueChanged", &Slider::onValueChanged);
}

IRONVALE_COMPONENT_AS(Scrollbar, "Scrollbar") {
    type.Base<Selectable>();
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
