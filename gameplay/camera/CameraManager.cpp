/*
 * Moves a three-part camera rig after a target: this object follows and yaws, the pivot below it
 * tilts, and the camera's parent slides along z to set the distance. Start records the scene's own
 * layout as the default state, and ChangeState copies a named state into activeState. Tick then
 * runs from one of the three update callbacks, first placing and turning the rig, then easing
 * pivot, distance and field of view towards the active state. CollisionZ shortens the distance
 * when something is behind the pivot or beside the path.
 */
#include "gameplay/camera/CameraManager.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/scenedata/registry.h"

namespace {
engine::Ref<CameraManager> gInstance;

// Share of the remaining way covered in one tick: 0.02 s gives 0.1, and from 0.2 s on it is 1, so
// a long frame lands on the goal without overshooting.
float Factor(float dt) {
    return engine::Clamp(dt * 5.0f, 0.0f, 1.0f);
}
}  // namespace

// Can be called before Awake has run: it then searches the scene and remembers what it finds.
// Callers must handle null, which is returned when there is no engine or no manager.
CameraManager* CameraManager::Instance() {
    if (CameraManager* m = gInstance.get()) return m;
    CameraManager* found =
        engine::Engine::HasCurrent() ? engine::Engine::Current().FindObjectOfType<CameraManager>() : nullptr;
    if (!found) {
        engine::Log::Debug("There Is No CameraManager In The Scene");
        return nullptr;
    }
    gInstance = found;
    return found;
}

void CameraManager::Awake() {
    // The first manager to register stays the instance; a later one does not replace it.
    if (!gInstance.get()) gInstance = this;
}

void CameraManager::OnDestroy() {
    // Only the registered manager clears the reference, so destroying a second one leaves the
    // instance in place.
    if (gInstance.get() == this) gInstance.reset();
}

void CameraManager::Start() {
    camera_ = engine::Camera::main();
    if (!camera_) {
        engine::Log::Error("There is No Camera Taged as Main Camera");
    } else {
        // The rig is found upwards from the main camera: its parent is cameraTrans and the parent
        // of that is pivot. Either may be null, which is why later uses check them.
        cameraTrans = camera_->transform().parent();
        pivot = cameraTrans ? cameraTrans->parent() : nullptr;
    }
    // Taken before the first Tick moves anything, so these are the values as laid out in the
    // scene. States with a useDefualt flag fall back on them.
    defualtState = CameraState{};
    defualtState.id = "defualt";
    defualtState.minAngle = -5;
    defualtState.maxAngle = 60;
    defualtState.cameraFov = camera_ ? camera_->fieldOfView : 60;
    defualtState.cameraZ = cameraTrans ? cameraTrans->localPosition().z : 0;
    defualtState.pivotPosition = pivot ? pivot->localPosition() : engine::Vector3(0);
    // The list gets its own copy under the id "Normal", and the default answers to that id too.
    if (addDefualtAsNormal) {
        defualtState.id = "Normal";
        cameraStates.push_back(defualtState);
    }
    activeState = defualtState;
    activeStateID = activeState.id;
    if (lockCursor) {
        engine().device().cursorLock(engine::CursorLockMode::Locked);
        engine().device().cursorVisible(false);
    }
    // The first ticks come from FixedUpdate, until PositionCamera takes over the active state's
    // updateType.
    targetUpdate = 2;
}

// ---------------------------------------------------------------- states

const CameraState* CameraManager::GetState(const std::string& id) const {
    for (const CameraState& s : cameraStates)
        if (s.id == id) return &s;
    if (defualtState.id == id) return &defualtState;
    return nullptr;
}

void CameraManager::ChangeState(const std::string& id) {
    if (activeState.id == id) return;
    const CameraState* found = GetState(id);
    // An unknown id leaves the current state running.
    if (!found) return;
    // A copy: later edits to the entry in cameraStates show only after switching away and back.
    activeState = *found;
    activeStateID = activeState.id;
}

void CameraManager::ChangeState(const std::string& id, bool doSmoothCam) {
    // Set before the lookup, so the follow mode changes even if the id is unknown or already
    // active.
    isSmoothFollow = doSmoothCam;
    ChangeState(id);
}

void CameraManager::ChangeState(const std::string& id, bool doSmoothCam, bool iscontroller) {
    isController = iscontroller;
    ChangeState(id, doSmoothCam);
}

engine::Vector3 CameraManager::PivotPosition() const {
    return activeState.useDefualtPosition ? defualtState.pivotPosition : activeState.pivotPosition;
}
float CameraManager::CameraZ() const {
    return activeState.useDefualtCameraZ ? defualtState.cameraZ : activeState.cameraZ;
}
float CameraManager::CameraFov() const {
    return activeState.useDefualtFov ? defualtState.cameraFov : activeState.cameraFov;
}

// ---------------------------------------------------------------- update

void CameraManager::Update() {
    // Update, LateUpdate and FixedUpdate each tick for one value of targetUpdate: 0, 1 or 2. It is
    // refreshed only inside Tick, so with any other updateType the camera stops and a later
    // ChangeState cannot restart it.
    if (targetUpdate == 0) Tick(engine().time().deltaTime());
}
void CameraManager::LateUpdate() {
    if (targetUpdate == 1) Tick(engine().time().deltaTime());
}
void CameraManager::FixedUpdate() {
    if (targetUpdate == 2) Tick(engine().time().deltaTime());
}

void CameraManager::Tick(float dt) {
    // Without a target the last position is kept, and the rig goes on easing towards it.
    if (target) targetPosition = target->position() + targetPosOffset;
    if (!isSmoothFollow) {
        transform().position(
            engine::Lerp(transform().position(), targetPosition, engine::Clamp(dt * moveSpeed, 0.0f, 1.0f)));
        if (!holdCamera) LookRotation(dt);
    } else {
        // In this mode the mouse is not read: the tilt is fixed at 10 degrees, the rig sits on the
        // target without the offset, and it turns to the target's heading.
        if (pivot) pivot->localRotation(engine::Euler(10, 0, 0));
        if (target) {
            transform().position(target->position());
            engine::Vector3 ahead = target->forward();
            ahead.y = 0;
            // A target facing straight up or down has no level heading; normalising that zero
            // vector would give an invalid rotation, so the rig keeps its own.
            if (glm::length(ahead) > 1e-6f)
                transform().rotation(engine::Slerp(transform().rotation(),
                                                   engine::LookRotation(glm::normalize(ahead)), dt * 5));
        }
    }
    PositionCamera(dt);
}

void CameraManager::LookRotation(float dt) {
    const auto& in = engine().input();
    x = in.GetAxis("Mouse X") + offsetX;
    y = in.GetAxis("Mouse Y") + offsetY;
    const float s = isController ? turnSpeedController : turnSpeed;
    if (turnSmooth > 0) {
        smoothX = engine::SmoothDamp(smoothX, x, smoothXvelocity, turnSmooth, dt);
        smoothY = engine::SmoothDamp(smoothY, y, smoothYvelocity, turnSmooth, dt);
    } else {
        smoothX = x;
        smoothY = y;
    }
    lookAngle += s * smoothX;
    if (lookAngle > 360 || lookAngle < -360) lookAngle = 0;
    transform().rotation(engine::Slerp(transform().rotation(), engine::Euler(0, lookAngle, 0), dt * 5));
    // The limit is applied to the stored angle, so movement past it does not build up and the way
    // back responds at once. The lower limit is minAngle negated: the default -5 and 60 allow 5 to
    // 60 degrees.
    tiltAngle -= s * smoothY;
    tiltAngle = engine::Clamp(tiltAngle, -activeState.minAngle, activeState.maxAngle);
    if (pivot) pivot->localRotation(engine::Euler(tiltAngle, 0, 0));
}

void CameraManager::PositionCamera(float dt) {
    const float f = Factor(dt);
    if (pivot) pivot->localPosition(engine::Lerp(pivot->localPosition(), PivotPosition(), f));
    if (cameraTrans) {
        const float wanted = CollisionZ(CameraZ());
        engine::Vector3 local = cameraTrans->localPosition();
        local.z = engine::Lerp(local.z, wanted, f);
        cameraTrans->localPosition(local);
    }
    if (camera_) {
        float fov = CameraFov();
        // Keeps a state with an unset or tiny field of view from closing the view completely.
        if (fov < 1) fov = 2;
        camera_->fieldOfView = engine::Lerp(camera_->fieldOfView, fov, f);
    }
    // Copied last, so a new state's updateType takes effect after the tick that first applies it.
    targetUpdate = activeState.updateType;
}

// Takes the wanted local z and returns the one to use, negative being behind the pivot. A hit
// straight behind at distance 3 gives -2, which leaves a third of the gap free.
float CameraManager::CollisionZ(float cameraZ) const {
    if (!pivot) return cameraZ;
    const float length = std::abs(cameraZ);
    const engine::Vector3 origin = pivot->position();
    const engine::Vector3 back = -pivot->forward();
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(origin, back, hit, length, ignoreLayers,
                                 engine::QueryTriggerInteraction::Ignore))
        return -hit.distance / 1.5f;
    // Nothing straight behind: look for something beside the path, from the pivot outwards.
    float wanted = cameraZ;
    const engine::Transform& cam = camera_ ? camera_->transform() : *pivot;
    const engine::Vector3 sides[] = {cam.right() * 0.25f, -cam.right() * 0.25f, cam.up() * 0.25f,
                                     -cam.up() * 0.25f};
    // With a length of 4 the samples lie at 0, 1, 2, 3 and 4 behind the pivot.
    const float step = length * 0.25f;
    for (int i = 0; i < 5; ++i) {
        const float distance = step * static_cast<float>(i);
        const engine::Vector3 sample = origin + back * distance;
        for (const engine::Vector3& side : sides)
            if (engine::Physics::Raycast(sample, side, 1.0f, ignoreLayers,
                                         engine::QueryTriggerInteraction::Ignore)) {
                // The break leaves only the loop over the sides, so a sample farther out can still
                // replace this value: hits at 1 and 3 give -2.
                wanted = -distance / 1.5f;
                break;
            }
    }
    return wanted;
}

// ---------------------------------------------------------------- scene data

IRONVALE_RECORD(CameraState) {
    type.Field("id", &CameraState::id)
        .Field("minAngle", &CameraState::minAngle)
        .Field("maxAngle", &CameraState::maxAngle)
        .Field("useDefualtPosition", &CameraState::useDefualtPosition)
        .Field("pivotPosition", &CameraState::pivotPosition)
        .Field("useDefualtCameraZ", &CameraState::useDefualtCameraZ)
        .Field("cameraZ", &CameraState::cameraZ)
        .Field("useDefualtFov", &CameraState::useDefualtFov)
        .Field("cameraFov", &CameraState::cameraFov)
        .Field("updateType", &CameraState::updateType);
}

// ChangeState is overloaded, so a lambda picks the form that takes just the id; called this way it
// leaves isSmoothFollow and isController as they are.
IRONVALE_COMPONENT(CameraManager) {
    type.Field("holdCamera", &CameraManager::holdCamera)
        .Field("addDefualtAsNormal", &CameraManager::addDefualtAsNormal)
        .Field("target", &CameraManager::target)
        .Field("moveSpeed", &CameraManager::moveSpeed)
        .Field("turnSpeed", &CameraManager::turnSpeed)
        .Field("turnSpeedController", &CameraManager::turnSpeedController)
        .Field("turnSmooth", &CameraManager::turnSmooth)
        .Field("isController", &CameraManager::isController)
        .Field("isSmoothFollow", &CameraManager::isSmoothFollow)
        .Field("lockCursor", &CameraManager::lockCursor)
        .Field("ignoreLayers", &CameraManager::ignoreLayers)
        .Field("targetPosOffset", &CameraManager::targetPosOffset)
        .Field("cameraStates", &CameraManager::cameraStates)
        .Operation("ChangeState", [](CameraManager& m, const std::string& id) { m.ChangeState(id); })
        .Operation("OnHit", &CameraManager::OnHit);
}
