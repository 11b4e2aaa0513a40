#pragma once
// The third-person orbit rig: the rig object (moves, turns about the vertical) → pivot (tilts) →
// cameraTrans (slides along its local z for distance) → the main camera. Named states set distance,
// pivot offset, field of view, tilt limits and in which callback the rig updates.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/layers.h"
#include "engine/math.h"

namespace engine {
class Camera;
}

struct CameraState {
    std::string id;
    float minAngle = 0;
    float maxAngle = 0;
    bool useDefualtPosition = false;
    engine::Vector3 pivotPosition{0, 0, 0};
    bool useDefualtCameraZ = false;
    float cameraZ = 0;
    bool useDefualtFov = false;
    float cameraFov = 0;
    int32_t updateType = 0;  // 0 every frame, 1 after all movement, 2 every physics step
};

class CameraManager : public engine::Component {
  public:
    static CameraManager* Instance();

    bool holdCamera = false;
    bool addDefualtAsNormal = false;
    engine::Transform* target = nullptr;
    std::string activeStateID;
    float moveSpeed = 5;
    float turnSpeed = 1.5f;
    float turnSpeedController = 5.5f;
    float turnSmooth = 0.1f;
    bool isController = false;
    bool isSmoothFollow = false;
    bool lockCursor = false;
    engine::Transform* pivot = nullptr;
    engine::Transform* cameraTrans = nullptr;
    int32_t ignoreLayers = ~(1 << engine::Layers::IgnoreRaycast);  // layers the collision rays see

    engine::Vector3 targetPosition{0};
    engine::Vector3 targetPosOffset{0};
    float x = 0, y = 0;
    float lookAngle = 0, tiltAngle = 0;
    float offsetX = 0, offsetY = 0;
    float smoothX = 0, smoothY = 0;
    float smoothXvelocity = 0, smoothYvelocity = 0;
    std::vector<CameraState> cameraStates;
    CameraState activeState;
    CameraState defualtState;
    int32_t targetUpdate = 2;

    void ChangeState(const std::string& id);
    void ChangeState(const std::string& id, bool doSmoothCam);
    void ChangeState(const std::string& id, bool doSmoothCam, bool iscontroller);
    // The state with that id (the default one under its id); null when there is none.
    const CameraState* GetState(const std::string& id) const;
    void OnHit(float vale) { offsetY = vale; }

    engine::Camera* mainCamera() const { return camera_; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

  private:
    void Tick(float dt);
    void LookRotation(float dt);
    void PositionCamera(float dt);
    float CollisionZ(float cameraZ) const;
    // The state's values, or the default state's where its flags say so.
    engine::Vector3 PivotPosition() const;
    float CameraZ() const;
    float CameraFov() const;

    engine::Camera* camera_ = nullptr;
};
