/*
 * Moves alpha, fill amount and position over time by means of a function that is handed the
 * tween's progress. Fade, Fill and Move capture the value at the call as the start, then give the
 * tween to a component that On finds or adds on the target's object. That component's Update
 * advances the elapsed time, applies the value and afterwards runs the completion calls. The
 * address of the moved component is the key, so a fade and a move on one object run side by side.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace engine::tween {
namespace {

// The running tweens of one object, advanced in its Update.
class Tweens : public Component {
  public:
    struct Tween {
        const void* property;  // what it moves: a second tween of the same property replaces it
        std::function<void(float)>
            apply;  // sets the value for a progress in [0, 1]; starts or stops no tween
        float seconds, elapsed;
        std::function<void()> done;  // once, after the last apply
    };

    // The replaced tween is dropped with its done uncalled, and the value stays where its last
    // apply left it.
    void Add(Tween t) {
        std::erase_if(running_, [&](const Tween& r) { return r.property == t.property; });
        running_.push_back(std::move(t));
    }
    void Clear() { running_.clear(); }
    int count() const { return static_cast<int>(running_.size()); }

  protected:
    void Update() override {
        const float dt = engine().time().deltaTime();
        // Completion calls wait here until the loop is over, since one that adds a tween would
        // change running_ under the iteration. Being local, the list also outlives this component
        // if a call destroys it.
        std::vector<std::function<void()>> finished;
        for (Tween& t : running_) {
            t.elapsed += dt;
            // A duration of zero or less goes straight to 1 on the first Update; 0.25 s elapsed of
            // 0.2 s is cut to 1, so the end is not overshot.
            t.apply(t.seconds > 0 ? std::min(t.elapsed / t.seconds, 1.0f) : 1.0f);
            if (t.elapsed >= t.seconds && t.done) finished.push_back(std::move(t.done));
        }
        std::erase_if(running_, [](const Tween& t) { return t.elapsed >= t.seconds; });
        // Completion calls may start new tweens here or destroy the object.
        for (auto& f : finished) f();
    }

  private:
    std::vector<Tween> running_;
};

Tweens& On(GameObject& go) {
    Tweens* tweens = go.GetComponent<Tweens>();
    return tweens ? *tweens : *go.AddComponent<Tweens>();
}

}  // namespace

void Fade(CanvasGroup& group, float to, float seconds) {
    Ref<CanvasGroup> target(&group);
    On(group.gameObject())
        .Add({&group,
              [target, from = group.alpha(), to](float p) {
                  if (CanvasGroup* g = target.get()) g->alpha(Lerp(from, to, p));
              },
              seconds,
              0,
              {}});
}

void Fill(Image& image, float to, float seconds) {
    Ref<Image> target(&image);
    On(image.gameObject())
        .Add({&image,
              [target, from = image.fillAmount(), to](float p) {
                  if (Image* i = target.get()) i->fillAmount(Lerp(from, to, p));
              },
              seconds,
              0,
              {}});
}

void Move(Transform& target, const Vector3& to, float seconds, std::function<void()> done) {
    GameObject& go = target.gameObject();
    Ref<GameObject> object(&go);
    On(go).Add({&target,
                [object, from = target.position(), to](float p) {
                    if (GameObject* g = object.get()) g->transform().position(Lerp(from, to, p));
                },
                seconds, 0, std::move(done)});
}

void Kill(GameObject& target) {
    if (Tweens* tweens = target.GetComponent<Tweens>()) tweens->Clear();
}

int Running(const GameObject& target) {
    const Tweens* tweens = target.GetComponent<Tweens>();
    return tweens ? tweens->count() : 0;
}

}  // namespace engine::tween
