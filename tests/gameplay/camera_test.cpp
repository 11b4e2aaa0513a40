// The orbit rig's states, tilt limits and collision pull-in, and the three camera jolts.
#include "engine/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/camera/CameraShakes.h"
#include "gameplay/camera_shaker/CameraShaker.h"
#include "tests/harness/harness.h"

namespace {

using engine::Vector3;

// Builds small camera setups in a bare engine, drives them with simulated input and time, and
// checks where the camera ends up. Rig() makes the hierarchy that CameraManager works on and keeps
// its parts in the fixture's pointers, through which the tests read tilt, distance and field of
// view. The tests of the three shakes, and the one with no main camera, build their own objects
// and leave those pointers null. Values that settle over time are compared with a tolerance after
// a run of seconds.
class CameraRigTest : public testing_harness::EngineFixture {
  protected:
    // rig → pivot → cameraTrans (at z = cameraZ) → camera tagged main.
    CameraManager* Rig(float cameraZ = -6, std::vector<CameraState> states = {}) {
        // The rig is built and configured inside one batch; Start comes with the Step after it and
        // so finds the tagged camera, the states and the fields already set.
        E().BeginBatch();
        auto* rig = Make("CameraRig");
        pivot = Make("Pivot", rig);
        pivot->transform().localPosition({0, 1.5f, 0});
        trans = Make("CameraTrans", pivot);
        trans->transform().localPosition({0, 0, cameraZ});
        auto* cam = Make("DiveCam", trans);
        cam->tag("MainCamera");
        camera = cam->AddComponent<engine::Camera>();
        camera->fieldOfView = 60;
        auto* m = rig->AddComponent<CameraManager>();
        m->cameraStates = std::move(states);
        // No turn smoothing, so the tilt can be compared exactly after a few frames.
        m->turnSmooth = 0;
        E().EndBatch();
        Step();  // Start
        return m;
    }
    // Distance, pivot height and field of view all differ from what Rig() sets up (-6, 1.5 and
    // 60), so a blend that does not happen is noticed.
    static CameraState Dive() {
        CameraState s;
        s.id = "Dive";
        s.minAngle = -20;
        s.maxAngle = 80;
        s.pivotPosition = {0, 2, 0};
        s.cameraZ = -10;
        s.cameraFov = 75;
        s.updateType = 1;
        return s;
    }
    engine::GameObject* pivot = nullptr;
    engine::GameObject* trans = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(CameraRigTest, TheDefaultStateHoldsTheTiltBetween5And60Degrees) {
    CameraManager* m = Rig();
    // The id is matched as spelled here; ChangeState() needs the same spelling to return to this
    // state.
    EXPECT_EQ(m->activeStateID, "defualt");
    EXPECT_FLOAT_EQ(m->activeState.cameraZ, -6);
    EXPECT_FLOAT_EQ(m->activeState.cameraFov, 60);
    // An input this large reaches the limit within the ten frames, so the clamp is measured and
    // not the turning speed.
    E().input().SetAxis("Mouse Y", -100);  // look up hard
    Step(10);
    EXPECT_FLOAT_EQ(m->tiltAngle, 60);
    EXPECT_NEAR(pivot->transform().localEulerAngles().x, 60, 1e-3);
    E().input().SetAxis("Mouse Y", 100);  // and down hard
    Step(10);
    EXPECT_FLOAT_EQ(m->tiltAngle, 5);
}

TEST_F(CameraRigTest, StatesSwitchBlendAndKeepTheirOwnTiltLimits) {
    CameraManager* m = Rig(-6, {Dive()});
    m->ChangeState("Dive", false, true);
    EXPECT_EQ(m->activeStateID, "Dive");
    EXPECT_TRUE(m->isController);
    // Position and field of view approach the state's values gradually; three seconds bring them
    // within the tolerances below.
    RunFor(3);
    EXPECT_NEAR(trans->transform().localPosition().z, -10, 0.01);
    EXPECT_NEAR(pivot->transform().localPosition().y, 2, 0.01);
    EXPECT_NEAR(camera->fieldOfView, 75, 0.05);
    EXPECT_EQ(m->targetUpdate, 1) << "the rig now updates after all movement";
    E().input().SetAxis("Mouse Y", 100);
    Step(10);
    EXPECT_FLOAT_EQ(m->tiltAngle, 20) << "Dive's minAngle -20 allows looking 20 degrees down";

    // The same id again, or one no state carries, changes nothing.
    const float fovBefore = m->activeState.cameraFov;
    m->ChangeState("Dive");
    m->ChangeState("NoSuchState");
    EXPECT_EQ(m->activeStateID, "Dive");
    EXPECT_FLOAT_EQ(m->activeState.cameraFov, fovBefore);
    // The default state can be selected by id although the list given to Rig() held only Dive.
    m->ChangeState("defualt");
    EXPECT_EQ(m->activeStateID, "defualt");
}

TEST_F(CameraRigTest, AWallBehindThePivotPullsTheCameraIn) {
    auto* wall = Make("Wall");
    // The box is 1 deep, so its near face lies at -3.5 + 0.5 = -3. The camera is expected at -2,
    // one unit in front of that face.
    wall->transform().position({0, 1.5f, -3.5f});  // its near face 3 units behind the pivot
    wall->AddComponent<engine::BoxCollider>(Vector3(10, 10, 1));
    CameraManager* m = Rig(-6);
    m->holdCamera = true;
    RunFor(3);
    EXPECT_NEAR(trans->transform().localPosition().z, -2, 0.01);
    wall->SetActive(false);
    RunFor(3);
    EXPECT_NEAR(trans->transform().localPosition().z, -6, 0.01) << "clear again, the camera goes back";
}

TEST_F(CameraRigTest, WithoutAMainCameraTheRigSaysSoOnceAndDoesNothing) {
    auto* rig = Make("CameraRig");
    auto* m = rig->AddComponent<CameraManager>();
    RunFor(0.5);
    // Half a second is many frames; a count of one shows that the message is not repeated in each
    // of them.
    EXPECT_EQ(log().Count("There is No Camera Taged as Main Camera"), 1u);
    EXPECT_EQ(m->pivot, nullptr);
    rig->SetActive(false);
    EXPECT_EQ(CameraManager::Instance(), m) << "the recorded manager";
    E().Destroy(rig);
    // The step lets the destruction take effect before Instance() is asked again.
    Step();
    EXPECT_EQ(CameraManager::Instance(), nullptr);
    EXPECT_TRUE(log().Contains("There Is No CameraManager In The Scene"));
}

TEST_F(CameraRigTest, JumpShakesTheShakersCameraForItsDuration) {
    auto* holder = Make("Shaker");
    auto* cam = Make("Camera", holder);
    cam->transform().localPosition({0, 1, 0});
    auto* shaker = holder->AddComponent<Shaker>();
    shaker->shakeDuration = 0.5f;
    shaker->shakeAmount = 0.3f;
    shaker->shakeSpeed = 2;
    Step();
    E().input().TapButton("Jump");
    Step();  // the frame of the press starts the shake and runs its first step
    EXPECT_TRUE(shaker->startShake);
    // One frame of 1/60 s has been taken off the half second: about 0.483 is left.
    EXPECT_NEAR(shaker->time, 0.5f - 1.0f / 60, 1e-4);
    Step();
    EXPECT_GT(glm::length(cam->transform().localPosition() - Vector3(0, 1, 0)), 1e-4f);
    RunFor(0.5);
    EXPECT_FALSE(shaker->startShake);
    // The end of the shake and the return to rest are checked apart; the camera gets another half
    // second to settle back.
    RunFor(0.5);
    EXPECT_NEAR(glm::length(cam->transform().localPosition() - Vector3(0, 1, 0)), 0, 1e-3);
}

TEST_F(CameraRigTest, TheBlastShakeRisesAndDiesAwayOverFourSeconds) {
    auto* holder = Make("CameraShakeHolder");
    auto* shaker = holder->AddComponent<CameraShaker>();
    auto* start = holder->AddComponent<StartShake>();
    Step();
    start->Camera_Shake();
    EXPECT_EQ(shaker->activeShakes(), 1);
    RunFor(2);
    EXPECT_GT(glm::length(shaker->rotationOffset()), 1.0f) << "at full strength after its fade-in";
    // 2 + 2.1 = 4.1 s in total, just past the end of the shake.
    RunFor(2.1);
    EXPECT_EQ(shaker->activeShakes(), 0);
    EXPECT_EQ(holder->transform().localPosition(), Vector3(0));
}

TEST_F(CameraRigTest, TheShotPunchNarrowsTheViewThenLeavesIt64) {
    auto* cam = Make("Camera");
    auto* view = cam->AddComponent<engine::Camera>();
    view->fieldOfView = 60;
    auto* punch = cam->AddComponent<CameraShake>();
    punch->shakeDuration = 0.1f;
    Step();
    punch->shakecamera();
    Step();
    EXPECT_FLOAT_EQ(view->fieldOfView, 62);
    RunFor(0.2);
    // The view does not return to the 60 it started with. The duration is also reset, to 0.03, so
    // a value set from outside lasts for one punch.
    EXPECT_FLOAT_EQ(view->fieldOfView, 64);
    EXPECT_FALSE(punch->shaketrue);
    EXPECT_FLOAT_EQ(punch->shakeDuration, 0.03f);
}

}  // namespace
