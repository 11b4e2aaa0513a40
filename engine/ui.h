#pragma once
// User-interface state components. Nothing is drawn: tests, the autopilot and the executable's input
// files read and write the state and "click" widgets the way a pointer would.
#include <memory>
#include <string>

#include "engine/assets.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

namespace engine {

// Layout data of a UI object. The local position lives in the object's transform.
class RectTransform : public Component {
  public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};

    Vector3 localPosition() const { return transform().localPosition(); }
    void localPosition(const Vector3& p) { transform().localPosition(p); }
};

class Canvas : public Component {
  public:
    int sortingOrder = 0;
};

// Alpha and interaction switches for a whole subtree.
class CanvasGroup : public Component {
  public:
    float alpha() const { return alpha_; }
    void alpha(float a) { alpha_ = Clamp01(a); }
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

  private:
    float alpha_ = 1;
};

// Common part of Text and Image: colour, and a cross-fade of the rendered alpha.
class Graphic : public Component {
  public:
    Color color = Color::white();
    bool raycastTarget = true;

    // Fades the rendered alpha (not `color`) to `alpha` over `duration` seconds.
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    float renderedAlpha() const { return renderedAlpha_; }
    void SetRenderedAlpha(float a);

  protected:
    void Update() override;

  private:
    float renderedAlpha_ = 1;
    float fadeFrom_ = 1, fadeTo_ = 1, fadeDuration_ = 0, fadeElapsed_ = 0;
    bool fading_ = false, fadeUnscaled_ = false;
};

class Text : public Graphic {
  public:
    std::string text;
    int fontSize = 14;
};

class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced, Tiled, Filled };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    void fillAmount(float f) { fillAmount_ = Clamp01(f); }
    std::string spriteName() const { return sprite ? sprite->name : std::string(); }
    // Sizes the rect to the sprite's native size.
    void SetNativeSize();

  private:
    float fillAmount_ = 1;
};

// Base of the interactive widgets.
class Selectable : public Component {
  public:
    bool interactable = true;
    // False when this widget or an enclosing canvas group refuses interaction.
    bool IsInteractable() const;

  protected:
    // A pointer click reaches the widget: active, enabled, interactable, and no enclosing canvas
    // group stops raycasts.
    bool Clickable() const;
};

class Button : public Selectable {
  public:
    Event onClick;
    // A pointer click: fires onClick only when the button can be clicked. Returns whether it fired.
    bool Click();
};

class Toggle : public Selectable {
  public:
    BasicEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void isOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    bool Click();  // flips isOn when it can be clicked

  private:
    bool isOn_ = true;
};

class Slider : public Selectable {
  public:
    BasicEvent<float> onValueChanged;

    float minValue() const { return min_; }
    void minValue(float v);
    float maxValue() const { return max_; }
    void maxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void wholeNumbers(bool w);
    float value() const { return value_; }
    void value(float v);
    void SetValueWithoutNotify(float v) { value_ = Clamped(v); }
    float normalizedValue() const;
    void normalizedValue(float n);

  private:
    float Clamped(float v) const;
    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
};

// Value 0..1; 1 is the top of a vertical list.
class Scrollbar : public Selectable {
  public:
    BasicEvent<float> onValueChanged;

    float value() const { return value_; }
    void value(float v);
    void SetValueWithoutNotify(float v) { value_ = Clamp01(v); }
    float size() const { return size_; }
    void size(float s) { size_ = Clamp01(s); }
    int numberOfSteps = 0;

  private:
    float value_ = 0, size_ = 0.2f;
};

// An outline effect: only its enabled flag matters headless.
class Outline : public Component {
  public:
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
};

}  // namespace engine
