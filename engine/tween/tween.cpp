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
        const void* property;              // what it moves: a second tween of the same property replaces it
        std::function<void(float)> apply;  // sets the value; starts or stops no tween
        float from, to, seconds, elapsed;
    };

    void Add(Tween t) {
        std::erase_if(running_, [&](const Tween& r) { return r.property == t.property; });
        running_.push_back(std::move(t));
    }
    void Clear() { running_.clear(); }
    int count() const { return static_cast<int>(running_.size()); }

  protected:
    void Update() override {
        const float dt = engine().time().deltaTime();
        for (Tween& t : running_) {
            t.elapsed += dt;
            t.apply(Lerp(t.from, t.to, t.seconds > 0 ? std::min(t.elapsed / t.seconds, 1.0f) : 1.0f));
        }
        std::erase_if(running_, [](const Tween& t) { return t.elapsed >= t.seconds; });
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
              [target](float a) {
                  if (CanvasGroup* g = target.get()) g->alpha(a);
              },
              group.alpha(), to, seconds, 0});
}

void Fill(Image& image, float to, float seconds) {
    Ref<Image> target(&image);
    On(image.gameObject())
        .Add({&image,
              [target](float f) {
                  if (Image* i = target.get()) i->fillAmount(f);
              },
              image.fillAmount(), to, seconds, 0});
}

void Kill(GameObject& target) {
    if (Tweens* tweens = target.GetComponent<Tweens>()) tweens->Clear();
}

int Running(const GameObject& target) {
    const Tweens* tweens = target.GetComponent<Tweens>();
    return tweens ? tweens->count() : 0;
}

}  // namespace engine::tween
