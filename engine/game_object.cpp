/*
 * Computes world poses from local ones, edits parent and sibling links and delivers messages,
 * while component calls for routines, timed calls and enabling are passed on to the engine. Only
 * local position, rotation and scale are stored, so a world read climbs the ancestors again and a
 * world write is converted to a local value under the current parent. SetParent changes the links
 * first and notifies the engine last, so the engine sees the finished hierarchy. Sends to several
 * objects collect Refs before delivering, which lets handlers destroy or move objects on the way.
 */
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

// An int argument is widened, so 3 reads as 3.0. A bool or a missing argument gives the fallback.
float MessageFloat(const MessageArg& a, float fallback) {
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    return fallback;
}
// A float argument loses its fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
int MessageInt(const MessageArg& a, int fallback) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
    return fallback;
}
// Numbers are not converted here: an int 1 gives the fallback, not true.
bool MessageBool(const MessageArg& a, bool fallback) {
    if (auto* b = std::get_if<bool>(&a)) return *b;
    return fallback;
}

// ---------------------------------------------------------------- Transform

Transform* Transform::parent() const {
    return owner_.parent_ ? &owner_.parent_->transform_ : nullptr;
}

// The parent's TransformPoint itself asks for the parent's position, so the recursion ends at the
// root, whose local position is its world position. Nothing is cached; keep the result in a local
// when it is needed repeatedly.
Vector3 Transform::position() const {
    Transform* p = parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::position(const Vector3& world) {
    Transform* p = parent();
    localPosition_ = p ? p->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
    Transform* p = parent();
    return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}

// From world = parent * local follows local = inverse(parent) * world; the order matters because
// quaternion products do not commute. Normalizing keeps rounding drift from building up over
// repeated writes.
void Transform::rotation(const Quaternion& world) {
    Transform* p = parent();
    localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
}

// Multiplies scales axis by axis and ignores rotations between the levels, so it cannot express
// the skew that a rotated child of an unevenly scaled parent would have.
Vector3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

// Scale, then rotate, then move. InverseTransformPoint undoes these steps in reverse, so the two
// must change together.
Vector3 Transform::TransformPoint(const Vector3& local) const {
    return position() + rotation() * (lossyScale() * local);
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    Vector3 s = lossyScale();
    // A flattened axis would divide by zero, so its scale counts as 1. With scale (2, 0, 1), no
    // rotation and position at the origin, world (4, 3, 5) becomes (2, 3, 5).
    for (int i = 0; i < 3; ++i)
        if (std::abs(s[i]) < 1e-12f) s[i] = 1;
    return (glm::inverse(rotation()) * (world - position())) / s;
}

void Transform::Translate(const Vector3& delta, Space space) {
    position(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    // Multiplying on the right turns about the object's own axes, on the left about the world
    // axes. The own-axes case needs no parent and can work on the local rotation directly.
    if (space == Space::Self)
        localRotation_ = glm::normalize(localRotation_ * Euler(eulerDegrees));
    else
        rotation(Euler(eulerDegrees) * rotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    const Vector3 dir = worldPoint - position();
    // A target at the object's own position gives no direction to face, so the rotation stays as
    // it is.
    if (glm::length(dir) < 1e-6f) return;
    rotation(LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* np = newParent ? &newParent->owner_ : nullptr;
    // Setting the same parent again changes nothing, not even the sibling order.
    if (np == owner_.parent_) return;
    // Walks up from the new parent, starting with that parent itself, so an object cannot be its
    // own parent either. A cycle would make the loops that climb to the root run forever.
    for (GameObject* g = np; g; g = g->parent_)
        if (g == &owner_) {
            Log::Error("Cannot make '" + owner_.name() + "' a child of its own descendant");
            return;
        }
    // The world pose has to be read while the old parent is still linked; after relinking, the
    // same local values describe another place.
    const Vector3 wp = position();
    const Quaternion wr = rotation();
    if (owner_.parent_) {
        auto& sib = owner_.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &owner_), sib.end());
    }
    // parent_ and the parent's children_ describe the same link from both ends and are updated
    // together. The object joins as the last sibling.
    owner_.parent_ = np;
    if (np) np->children_.push_back(&owner_);
    // The setters now convert through the new parent. localScale_ is left alone, so the world
    // scale can change even when the position and rotation stay.
    if (worldPositionStays) {
        position(wp);
        rotation(wr);
    }
    // Even a move that keeps the pose can place the object under a parent with a different active
    // state.
    owner_.engine_.ActivationChanged(&owner_);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent()) t = t->parent();
    return t;
}

int Transform::childCount() const {
    return static_cast<int>(owner_.children_.size());
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return &owner_.children_[static_cast<size_t>(index)]->transform_;
}

// Takes one path segment per round: "a/b" first finds child "a", then looks for "b" below it. An
// empty path returns this transform, and inactive children match too.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (GameObject* c : t->owner_.children_)
            if (c->name() == part) {
                // The first child with the name wins and later namesakes are not tried, even if
                // the rest of the path exists only below one of them.
                next = &c->transform_;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    if (!owner_.parent_) return 0;
    auto& sib = owner_.parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), &owner_) - sib.begin());
}

// The object is taken out before clamping, so the index counts the remaining siblings. In A, B, C,
// moving A to 5 leaves B, C, clamps to 2 and gives B, C, A. Roots have no sibling list and are
// left alone.
void Transform::SetSiblingIndex(int index) {
    if (!owner_.parent_) return;
    auto& sib = owner_.parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &owner_), sib.end());
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, &owner_);
}

void Transform::SetAsLastSibling() {
    // Any index beyond the list is clamped to its end.
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

// True for the object itself as well as for its descendants at any depth.
bool Transform::IsChildOf(const Transform& other) const {
    for (const GameObject* g = &owner_; g; g = g->parent_)
        if (g == &other.owner_) return true;
    return false;
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Parent() const {
    return parent_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || !IsAlive()) return;
    activeSelf_ = active;
    engine_.ActivationChanged(this);
}

// The back pointer and the list entry are set before the engine is told, so that code run from the
// notification can already find its object and itself. The raw pointer stays valid when the vector
// grows, since only the owning pointers move.
Component* GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    engine_.OnComponentAttached(raw);
    return raw;
}

bool GameObject::IsLive(const Component* c) const {
    return !c->destroyed_;
}

void GameObject::SendMessage(std::string_view name, MessageArg arg) {
    if (!activeInHierarchy_) return;
    engine_.SendToObject(*this, name, arg);
}

void GameObject::SendMessageUpwards(std::string_view name, MessageArg arg) {
    // The chain is fixed before the first delivery. A Ref to an object destroyed by an earlier
    // handler reads null, and activity is tested again just before each delivery.
    std::vector<Ref<GameObject>> chain;
    for (GameObject* g = this; g; g = g->parent_) chain.emplace_back(g);
    for (auto& r : chain)
        if (GameObject* g = r.get(); g && g->activeInHierarchy_) engine_.SendToObject(*g, name, arg);
}

void GameObject::BroadcastMessage(std::string_view name, MessageArg arg) {
    std::vector<Ref<GameObject>> all;
    VisitSubtree(false, [&](const GameObject& g) {
        all.emplace_back(const_cast<GameObject*>(&g));
        return true;
    });
    for (auto& r : all)
        if (GameObject* g = r.get(); g && g->activeInHierarchy_) engine_.SendToObject(*g, name, arg);
}

// ---------------------------------------------------------------- Component

void Component::enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The refresh comes before the early return, so it also happens when no hook may run yet.
    if (gameObject_) Engine::Refresh(this);
    if (destroyed_ || !gameObject_ || gameObject_->inBatch_ || !gameObject_->activeInHierarchy_) return;
    // A component first enabled after its object became active has not had Awake yet, so it gets
    // Awake together with the enable; later switches run only the enable or disable hook.
    if (on) {
        if (!awoken_)
            engine().CallAwakeEnable(this);
        else
            engine().CallEnable(this);
    } else {
        engine().CallDisable(this);
    }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    return engine().StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    // A handle whose routine is gone, or which belongs to another component, is ignored.
    if (auto s = handle.Lock(); s && s->owner == this) engine().StopRoutine(s);
}

void Component::StopAllCoroutines() {
    engine().StopRoutinesOf(this);
}

void Component::Invoke(const std::string& name, float delaySeconds, std::function<void()> fn) {
    engine().AddCall(this, name, delaySeconds, 0, std::move(fn));
}

void Component::InvokeRepeating(const std::string& name, float delaySeconds, float rateSeconds,
                                std::function<void()> fn) {
    // A repeat interval of 0 marks a one-time call in the engine, as Invoke uses it, so it is
    // refused here.
    if (rateSeconds <= 0) {
        Log::Error("InvokeRepeating '" + name + "' needs a repeat rate above 0");
        return;
    }
    engine().AddCall(this, name, delaySeconds, rateSeconds, std::move(fn));
}

void Component::CancelInvoke(const std::string& name) {
    engine().CancelCallsOf(this, &name);
}
void Component::CancelInvoke() {
    // A null name selects all timed calls of this component.
    engine().CancelCallsOf(this, nullptr);
}
bool Component::IsInvoking(const std::string& name) const {
    return engine().HasCallsOf(this, &name);
}
bool Component::IsInvoking() const {
    return engine().HasCallsOf(this, nullptr);
}

void Component::OnMessage(std::string name, MessageHandler handler) {
    // Handlers accumulate; registering a name twice keeps both.
    handlers_.emplace_back(std::move(name), std::move(handler));
}

// ---------------------------------------------------------------- Application

}  // namespace engine
