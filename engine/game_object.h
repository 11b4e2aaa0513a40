/*
 * Gives each object a place in a tree, an activity state and a list of components, with templates
 * that search those components by type. A Transform sits inside its GameObject and reaches parent
 * and children through it, so the tree is stored once, in parent_ and children_. The engine owns
 * the objects and the tree links are plain pointers, while components belong to their object.
 * Searches down the tree share one pre-order visitor that a callback can stop early. Attaching,
 * activating and reparenting report to the engine, which runs the component hooks.
 */
#pragma once
// Objects in a scene: a name, tag, layer, transform, children and components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Component;
class Engine;
class GameObject;

// The single optional argument of a message sent by name.
using MessageArg = std::variant<std::monostate, float, int, bool>;
float MessageFloat(const MessageArg& a, float fallback = 0.0f);
int MessageInt(const MessageArg& a, int fallback = 0);
bool MessageBool(const MessageArg& a, bool fallback = false);

// Position, rotation and scale relative to the parent. The unqualified accessors work in world
// space and convert through the ancestors; the local ones touch the stored fields directly. Moving
// a parent therefore moves its descendants without any write to them.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    Vector3 position() const;
    void position(const Vector3& world);
    Quaternion rotation() const;
    void rotation(const Quaternion& world);
    Vector3 eulerAngles() const { return EulerAngles(rotation()); }
    void eulerAngles(const Vector3& deg) { rotation(Euler(deg)); }
    Vector3 localPosition() const { return localPosition_; }
    void localPosition(const Vector3& p) { localPosition_ = p; }
    Quaternion localRotation() const { return localRotation_; }
    // Normalized on entry because a quaternion that is not of unit length would distort the
    // vectors it rotates.
    void localRotation(const Quaternion& q) { localRotation_ = glm::normalize(q); }
    Vector3 localEulerAngles() const { return EulerAngles(localRotation_); }
    void localEulerAngles(const Vector3& deg) { localRotation_ = Euler(deg); }
    Vector3 localScale() const { return localScale_; }
    void localScale(const Vector3& s) { localScale_ = s; }
    Vector3 lossyScale() const;

    // The world directions of the object's axes come from rotation alone, so scale, even a
    // negative one, does not affect them.
    Vector3 forward() const { return rotation() * kForward; }
    Vector3 right() const { return rotation() * kRight; }
    Vector3 up() const { return rotation() * kUp; }

    enum class Space { Self, World };
    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = kUp);
    void LookAt(const Transform& target) { LookAt(target.position()); }

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    // Directions ignore position and scale and keep their length, unlike points: under a scale of
    // 2 a unit direction stays one unit long, while TransformPoint doubles the offset.
    Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return glm::inverse(rotation()) * world; }

    Transform* parent() const;
    // Keeps the world pose unless worldPositionStays is false (then the local pose is kept).
    void SetParent(Transform* parent, bool worldPositionStays = true);
    void parent(Transform* p) { SetParent(p, true); }
    Transform* root();
    int childCount() const;
    Transform* GetChild(int index) const;          // null when out of range
    Transform* Find(std::string_view name) const;  // direct child by name, or a "a/b" path
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const Transform& other) const;

  private:
    // The transform is a member of this object, so the reference is valid for the transform's
    // whole life.
    GameObject& owner_;
    Vector3 localPosition_{0, 0, 0};
    // The identity rotation, with w given first.
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
};

// A node of the scene tree and the owner of its components. Its links to parent and children do
// not keep those objects alive; hold a Ref where an object may be destroyed in the meantime.
class GameObject : public Object {
  public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    Engine& engine() const { return engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void tag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void layer(int l) { layer_ = l; }

    // SetActive writes only activeSelf, the object's own switch. Messages, visits and the engine's
    // lookups test activeInHierarchy, which the engine maintains.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Wakes, enables and disables run synchronously inside this call.
    void SetActive(bool active);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        // Attach notifies the engine before this returns, so fields the caller sets afterwards can
        // come too late for Awake. Use the engine's BeginBatch and EndBatch around creation when
        // Awake depends on them.
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

    template <class T>
    T* GetComponent() const {
        // Searches in attach order. The dynamic cast lets T be a base class or an interface, and
        // the IsLive test hides components that are marked destroyed but still in the list.
        // Returns null when nothing matches.
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && IsLive(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && IsLive(c.get())) out.push_back(t);
        return out;
    }
    // Pre-order over this object and its descendants (skipping inactive ones unless asked).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // The visitor returns false once something is found, which ends the whole walk. An
        // object's own components come before those of its children.
        T* found = nullptr;
        VisitSubtree(includeInactive, [&](const GameObject& g) {
            if (!found) found = g.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        // The visitor keeps returning true, so the walk covers the full subtree and the result is
        // in pre-order.
        VisitSubtree(includeInactive, [&](const GameObject& g) {
            for (T* t : g.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // This object, then its parents.
    template <class T>
    T* GetComponentInParent() const {
        // Activity is not tested on the way up, so components on inactive objects are found too.
        for (const GameObject* g = this; g; g = g->Parent())
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }

    // The raw list, without the IsLive filter of GetComponent: it can contain components already
    // marked destroyed.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    GameObject* Parent() const;

    // Messages by name with an optional argument; no receiver is required. Inactive objects do not
    // receive them.
    void SendMessage(std::string_view name, MessageArg arg = {});
    void SendMessageUpwards(std::string_view name, MessageArg arg = {});
    void BroadcastMessage(std::string_view name, MessageArg arg = {});

    bool pendingDestroy() const { return pendingDestroy_; }

  private:
    friend class Engine;
    friend class Transform;
    friend class Component;

    Component* Attach(std::unique_ptr<Component> c);
    // Defined in the source file because Component is only declared here and its fields are not
    // visible.
    bool IsLive(const Component* c) const;
    template <class F>
    void VisitSubtree(bool includeInactive, F&& f) const {
        VisitImpl(includeInactive, f);
    }
    // Returns false when f asked to stop, and each level passes that on so that no further sibling
    // is visited. f must not add, remove or reorder children, since the loop iterates children_
    // directly; BroadcastMessage collects first for this reason.
    template <class F>
    bool VisitImpl(bool includeInactive, F& f) const {
        // An inactive object drops its whole branch but returns true, so the walk goes on with its
        // siblings.
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!f(*this)) return false;
        for (GameObject* c : children_)
            if (!c->VisitImpl(includeInactive, f)) return false;
        return true;
    }

    Engine& engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    // Starts false although activeSelf_ starts true: a new object counts as inactive until the
    // engine activates it.
    bool activeInHierarchy_ = false;
    bool pendingDestroy_ = false;
    bool persistent_ = false;  // survives scene loads (set on roots)
    bool inBatch_ = false;     // created inside a batch whose wakes are still pending
    uint64_t serial_ = 0;      // creation order
    Transform transform_;
    // Both ends of each link have to agree: an object with a parent appears exactly once in that
    // parent's children_. The order of children_ is the sibling order and also the visiting order.
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    // Owning pointers keep component addresses stable while the list grows, which the raw pointers
    // returned by AddComponent and GetComponent rely on.
    std::vector<std::unique_ptr<Component>> components_;
};

// Shows or hides an object that a scene field may leave unset.
inline void SetActive(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace engine
