/*
 * Swaps the player between walking and riding behind a screen fade, and holds the triggers that
 * ask for it. GetIn and GetOut check the state and start Swap, which hands the matching body
 * coroutine to ScreenFader; that body switches the objects, the camera, the map target and the
 * controls. onBike_ says which side is active, and swapping_ blocks requests until the body is
 * done. PlayerTriigger calls GetIn on contact, and CheckDistance calls GetOut once the bike is
 * near its own object.
 */
#include "gameplay/vehicles/ChangePlayerMode.h"

#include "core/GameManager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/scenedata/registry.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/minimap/MiniMap.h"
#include "gameplay/screen_fader/ScreenFader.h"
#include "gameplay/vehicle_physics/VehicleController.h"
#include "gameplay/vehicles/BikesPlayer.h"

namespace {
engine::Ref<ChangePlayerMode> gInstance;

void BikeButtons(bool getOff, bool getOn) {
    if (BikesPlayer* kit = BikesPlayer::instance()) {
        engine::SetActive(kit->convertToFPSbtn, getOff);
        engine::SetActive(kit->convertToVehicalbtn, getOn);
    }
}
}  // namespace

ChangePlayerMode* ChangePlayerMode::instance() {
    return gInstance.get();
}

void ChangePlayerMode::Awake() {
    gInstance = this;
}

void ChangePlayerMode::OnDestroy() {
    if (gInstance.get() == this) gInstance.reset();
}

void ChangePlayerMode::Start() {
    // The kit chooses its bike in Awake, so it is ready here. Without a bike currentVehical stays
    // null, and GetIn and GetOut both return early.
    if (BikesPlayer* kit = BikesPlayer::instance()) currentVehical = kit->CurrentBike;
    if (GameManager::Instance().CurrentLevel != 1) {
        GetIn();
    } else {
        // On foot: the get-on button is there to be pressed (the tutorial makes it pulse).
        BikeButtons(false, true);
    }
}

void ChangePlayerMode::GetIn() {
    // One swap at a time: a second call (the stand's trigger and the button together) would run the
    // same fade twice over.
    if (swapping_ || onBike_ || !currentVehical) return;
    // Both buttons stay hidden until the body shows the one that fits the new state.
    BikeButtons(false, false);
    StartCoroutine(Swap(0.1f, GetInSwap(), 0.3f));
}

void ChangePlayerMode::GetOut() {
    if (swapping_ || !onBike_ || !currentVehical) return;
    BikeButtons(false, false);
    StartCoroutine(Swap(0.2f, GetOutSwap(), 1.5f));
}

engine::Routine ChangePlayerMode::Swap(float fadeIn, engine::Routine body, float fadeOut) {
    // The swap itself clears the flag: the next one may start while this fade still clears.
    swapping_ = true;
    co_await ScreenFader::Around(fadeIn, std::move(body), fadeOut);
}

engine::Routine ChangePlayerMode::GetInSwap() {
    co_await engine::WaitForSeconds(0.3f);
    engine::Log::Debug("Bike: get in");
    // No wait follows this point, so the whole exchange happens in one go, 0.3 s into the body.
    onBike_ = true;
    engine::SetActive(VehicalCamera, true);
    if (VehicalCamera)
        if (auto* follow = VehicalCamera->GetComponent<VehicleCamera>())
            follow->target = &currentVehical->transform();
    engine::SetActive(FPSControls, false);
    if (player) {
        // Placed before it is activated below, so the bike shows up where the player stood, 1 unit
        // higher.
        currentVehical->transform().position(player->transform().position() + engine::Vector3(0, 1, 0));
        currentVehical->transform().rotation(player->transform().rotation());
    }
    if (map) map->SetTarget(currentVehical);
    engine::SetActive(player, false);
    engine::SetActive(currentVehical, true);
    engine::SetActive(VehicalControlls, true);
    // Sets the controller's canControl, without which its throttle and steering stay 0, and makes
    // this the vehicle that Driven() returns.
    if (auto* drive = currentVehical->GetComponent<VehicleController>()) drive->GetIn();
    BikeButtons(true, false);
    swapping_ = false;
}

engine::Routine ChangePlayerMode::GetOutSwap() {
    co_await engine::WaitForSeconds(0.2f);
    engine::Log::Debug("Bike: get out");
    onBike_ = false;
    // Input is cut first, so the bike no longer answers the throttle while it stays in the scene
    // through the 0.3 s wait below.
    if (auto* drive = currentVehical->GetComponent<VehicleController>()) drive->GetOut();
    engine::SetActive(VehicalControlls, false);
    LevelManager* level = LevelManager::Instance();
    // Where there is a LevelManager, its PlayerMain is the one moved and tracked on the map;
    // player stands in otherwise.
    engine::GameObject* body = level ? level->PlayerMain : player;
    if (map) map->SetTarget(body);
    engine::SetActive(VehicalCamera, false);
    if (body) {
        body->transform().position(currentVehical->transform().position());
        body->transform().rotation(currentVehical->transform().rotation());
    }
    engine::SetActive(player, true);
    // swapping_ is still set through this wait, so GetIn is refused although onBike_ is already
    // false.
    co_await engine::WaitForSeconds(0.3f);
    engine::SetActive(FPSControls, true);
    engine::SetActive(currentVehical, false);
    BikeButtons(false, true);
    swapping_ = false;
}

// ---------------------------------------------------------------- triggers

void PlayerTriigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    if (ChangePlayerMode* mode = ChangePlayerMode::instance()) mode->GetIn();
}

void CheckDistance::Start() {
    // References set in the scene are kept; only empty ones are filled in from the level and the
    // kit.
    if (!Player)
        if (LevelManager* level = LevelManager::Instance()) Player = level->PlayerMain;
    if (!PlayerBike)
        if (BikesPlayer* kit = BikesPlayer::instance()) PlayerBike = kit->CurrentBike;
}

void CheckDistance::Update() {
    if (!isout || !PlayerBike || !PlayerBike->activeInHierarchy()) return;
    // Strictly inside Dis: with Dis 10, a distance of 10 does nothing and 9.9 triggers. Clearing
    // isout then keeps later frames from calling GetOut again.
    if (engine::Distance(PlayerBike->transform().position(), transform().position()) >= Dis) return;
    isout = false;
    engine::Log::Debug("Bike: chase target reached");
    if (ChangePlayerMode* mode = ChangePlayerMode::instance()) mode->GetOut();
}

void KinematicFalse::Start() {
    StartCoroutine(Release());
}

engine::Routine KinematicFalse::Release() {
    // VehicleController::FixedUpdate returns at once for a kinematic body, so a vehicle that
    // starts kinematic cannot drive until this second of real time has passed.
    co_await engine::WaitForSecondsRealtime(1.0f);
    if (auto* rb = GetComponent<engine::Rigidbody>()) rb->isKinematic(false);
}

// ---------------------------------------------------------------- scene data

IRONVALE_COMPONENT(ChangePlayerMode) {
    // currentVehical is not registered as a scene field, as Start takes it from the kit.
    type.Field("VehicalCamera", &ChangePlayerMode::VehicalCamera)
        .Field("player", &ChangePlayerMode::player)
        .Field("VehicalControlls", &ChangePlayerMode::VehicalControlls)
        .Field("FPSControls", &ChangePlayerMode::FPSControls)
        .Field("map", &ChangePlayerMode::map)
        .Field("currentRccVehical", &ChangePlayerMode::currentRccVehical)
        .Operation("GetIn", &ChangePlayerMode::GetIn)
        .Operation("GetOut", &ChangePlayerMode::GetOut)
        .Instance([] { return ChangePlayerMode::instance(); });
}

IRONVALE_COMPONENT(PlayerTriigger) {}

IRONVALE_COMPONENT(CheckDistance) {
    type.Field("Player", &CheckDistance::Player)
        .Field("PlayerBike", &CheckDistance::PlayerBike)
        .Field("Dis", &CheckDistance::Dis)
        .Field("isout", &CheckDistance::isout)
        .Field("Gangsters", &CheckDistance::Gangsters)
        .Field("Arrow", &CheckDistance::Arrow)
        .Field("isBusLevel", &CheckDistance::isBusLevel)
        .Field("bus", &CheckDistance::bus)
        .Field("Point", &CheckDistance::Point);
}

IRONVALE_COMPONENT(KinematicFalse) {}
