/*
 * Holds the behaviour behind the widget state: a timed fade of a graphic's alpha, the test whether
 * a click gets through, and the value rules of toggles, sliders and scrollbars. A click first
 * walks up the object tree past the canvas groups, and only then changes state or fires the event.
 * Value setters bring the input into range, compare it with the stored value, store it and then
 * notify, so listeners read the new value and an unchanged one stays silent.
 */
#include "engine/ui.h"

#include <cmath>

#include "engine/engine.h"

namespace engine {

// ---------------------------------------------------------------- Graphic

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // Handling this here also keeps a zero duration out of the division in Update.
    if (duration <= 0) {
        SetRenderedAlpha(alpha);
        return;
    }
    // Starting from the alpha shown now lets a new fade take over a running one without a jump.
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
    // Groups on the widget's own object count too. ignoreParentGroups ends the walk only after the
    // other groups on that object have been asked; a disabled group neither refuses nor ends it.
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
    // Rounding sends halves away from zero: in a range of 0 to 10, 3.5 becomes 4.
    v = Clamp(v, min_, max_);
    return whole_ ? std::round(v) : v;
}

void Slider::minValue(float v) {
    min_ = v;
    // A minimum above the maximum drags the maximum along, so the range cannot turn inside out.
    // The value is then fitted to the new range without an event.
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
    // An empty range reads as 0 instead of dividing by zero; 15 in a range of 10 to 20 reads as
    // 0.5.
    return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_);
}
void Slider::normalizedValue(float n) {
    value(Lerp(min_, max_, Clamp01(n)));
}

// ---------------------------------------------------------------- Scrollbar

void Scrollbar::value(float v) {
    float c = Clamp01(v);
    // With 5 steps, 0.3 becomes round(1.2) / 4 = 0.25. A count of 0 or 1 leaves the value
    // continuous and avoids a division by zero.
    if (numberOfSteps > 1)
        c = std::round(c * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
    if (c == value_) return;
    value_ = c;
    onValueChanged.Invoke(value_);
}

// ---------------------------------------------------------------- content

}  // namespace engine
