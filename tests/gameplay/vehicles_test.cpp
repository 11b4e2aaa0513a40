// Getting in and out of each vehicle of the shipped levels, with the controls, camera and minimap that
// follow, and what the vehicles do in their levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/physics/physics.h"
#include "engine/ui.h"
#include "gameplay/minimap/MiniMap.h"
#include "gameplay/vehicle_physics/VehicleController.h"
#include "gameplay/vehicles/BikesPlayer.h"
#include "gameplay/vehicles/ChangePlayerMode.h"
#include "gameplay/vehicles/LevelVehicles.h"
#include "gameplay/vehicles/Tank.h"
#include "gameplay/weapons_package/WeaponLauncher.h"
#include "tests/gameplay/gameplay_world.h"
#include "tests/gameplay/shipped_level.h"

namespace {

using engine::Vector3;
using GM = GameManager::GameModes;

// Distance on the ground plane, with height left out, since a player and a vehicle at the same
// spot need not have their origins equally high. (0, 5, 0) and (3, 0, 4) are 5 apart.
float Flat(const Vector3& a, const Vector3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

class VehiclesTest : public shipped_level::ShippedLevel {
  protected:
    // Asked afresh at each check, because getting in or out changes which camera is the main one.
    engine::Camera* MainCamera() { return engine::Camera::main(); }
    // The name must belong to an object of the loaded scene. Hidden objects are found too, so the
    // result can be compared by pointer with MainCamera() whichever camera is on.
    engine::Camera* CameraOf(const std::string& name) { return Obj(name)->GetComponent<engine::Camera>(); }
    MiniMap* Map() { return M().minimap; }
    // The axis keeps its value over all the frames of the wait and is then set to 0, not to what
    // it was before, so later waits run with the stick released.
    void Hold(const std::string& axis, float value, double seconds) {
        E().input().SetAxis(axis, value);
        RunFor(seconds);
        E().input().SetAxis(axis, 0);
    }
};

TEST_F(VehiclesTest, Level1StartsOnFootWithTheTutorialThenTheBikeComesAndGoes) {
    Enter(GM::Survival, 1);
    RunFor(5.1);  // the opening cutscene
    // Getting on and off switches this object on and off, so the one pointer serves for the whole
    // test.
    engine::GameObject* bike = BikesPlayer::instance()->CurrentBike;
    engine::GameObject* getOn = Obj("GetOnBikeBtn");
    engine::GameObject* getOff = Obj("GetOffBikeBtn");
    EXPECT_TRUE(getOn->activeSelf()) << "on foot, the get-on button is there";
    EXPECT_FALSE(getOff->activeSelf());
    EXPECT_FALSE(bike->activeSelf());
    EXPECT_FALSE(Obj("BikeTutorialPanel")->activeSelf());
    RunFor(4.0);
    EXPECT_TRUE(Obj("BikeTutorialPanel")->activeSelf()) << "4 s after the level started";
    EXPECT_TRUE(getOn->GetComponent<engine::Animator>()->enabled()) << "the button pulses";

    // Taken before the click, as the place where the bike has to appear once the player is hidden.
    const Vector3 stood = Player().transform().position();
    ASSERT_TRUE(Click("GetOnBikeBtn"));
    ChangePlayerMode::instance()->GetIn();  // a second call during the swap changes nothing
    EXPECT_FALSE(getOn->activeSelf());
    EXPECT_TRUE(Obj("FadeCover")->activeSelf()) << "the swap happens behind the fade";
    // The swap is checked in two stages: 0.45 s after the click the rider, camera and map have
    // changed under the cover, and by 0.8 s the cover is gone.
    RunFor(0.45);
    EXPECT_EQ(log().Count("Bike: get in"), 1u);
    EXPECT_TRUE(bike->activeSelf());
    EXPECT_LT(Flat(bike->transform().position(), stood), 0.01f);
    EXPECT_FALSE(Player().activeSelf());
    EXPECT_FALSE(Obj("Controls")->activeSelf());
    EXPECT_TRUE(Obj("VehicalControlls")->activeSelf());
    EXPECT_EQ(MainCamera(), CameraOf("VehicalCamera"));
    EXPECT_EQ(Map()->target, bike);
    EXPECT_TRUE(getOff->activeSelf());
    RunFor(0.35);
    EXPECT_FALSE(Obj("FadeCover")->activeSelf()) << "and clears again";

    Hold("Vertical", 1, 1.5);
    // Hold has just released the stick and no frame has run since, so this is still the speed of
    // the ride.
    auto* drive = bike->GetComponent<VehicleController>();
    EXPECT_GT(drive->speed(), 8);
    EXPECT_TRUE(drive->grounded());
    const Vector3 rodeTo = bike->transform().position();
    EXPECT_GT(rodeTo.z - stood.z, 6);

    ASSERT_TRUE(Click("GetOffBikeBtn"));
    // Getting off has the same two stages. At 0.45 s the player, camera and map are back while the
    // bike still stands there, hence the tolerance of 1 unit instead of 0.01. By 0.8 s the on-foot
    // controls have returned and the bike is hidden.
    RunFor(0.45);
    EXPECT_EQ(log().Count("Bike: get out"), 1u);
    EXPECT_TRUE(Player().activeSelf());
    EXPECT_LT(Flat(Player().transform().position(), bike->transform().position()), 1.0f)
        << "where the bike stands, pushed aside by it until it goes";
    EXPECT_EQ(Map()->target, &Player());
    EXPECT_EQ(MainCamera(), CameraOf("FPSCamera"));
    EXPECT_FALSE(Obj("VehicalControlls")->activeSelf());
    EXPECT_FALSE(Obj("Controls")->activeSelf()) << "the controls come back a moment later";
    RunFor(0.35);
    EXPECT_TRUE(Obj("Controls")->activeSelf());
    EXPECT_FALSE(bike->activeSelf());
    EXPECT_TRUE(getOn->activeSelf());
    EXPECT_FALSE(drive->driven());
}

// No button is clicked at the start: the level itself puts the player on the bike, and the first
// second covers that swap.
TEST_F(VehiclesTest, Level2StartsOnTheBikeAndTheChaseTargetTakesThePlayerOffOnce) {
    Enter(GM::Survival, 2);
    RunFor(1.0);
    EXPECT_EQ(log().Count("Bike: get in"), 1u);
    EXPECT_FALSE(Player().activeSelf());
    engine::GameObject* bike = BikesPlayer::instance()->CurrentBike;
    // The stick is set directly, not through Hold, because the ride lasts until the chase target
    // is reached, with 15 s as the limit.
    E().input().SetAxis("Vertical", 1);
    ASSERT_TRUE(RunUntil([&] { return log().Contains("Bike: chase target reached"); }, 15));
    EXPECT_LT(engine::Distance(bike->transform().position(), Obj("CampGate")->transform().position()), 20.0f);
    E().input().SetAxis("Vertical", 0);
    RunFor(1.0);
    EXPECT_TRUE(Player().activeSelf());
    // Back on the bike inside the circle: the chase is over, nobody is taken off again.
    ASSERT_TRUE(Click("GetOnBikeBtn"));
    // Long enough for the swap onto the bike and for a second removal to show itself. The one "get
    // out" counted below is the one the chase caused.
    RunFor(3.0);
    EXPECT_FALSE(Player().activeSelf());
    EXPECT_EQ(log().Count("Bike: chase target reached"), 1u);
    EXPECT_EQ(log().Count("Bike: get out"), 1u);
}

TEST_F(VehiclesTest, TheTankIsBoardedDrivenFiredAtMostEveryTwoSecondsAndLeft) {
    Enter(GM::Survival, 4);
    E().input().SetAxis("Vertical", 1);
    // Every trigger the player's colliders meet logs the entry; the tank's fade shows it was the tank.
    ASSERT_TRUE(RunUntil([&] { return Obj("TankFade")->activeSelf(); }, 5));
    EXPECT_TRUE(log().Contains("Enter tank."));
    E().input().SetAxis("Vertical", 0);
    engine::GameObject* tank = Obj("PlayerTank");
    EXPECT_TRUE(Obj("TankFade")->activeSelf());
    // The driven tank takes over the dummy's exact position while the fade covers the change, so
    // the two comparisons need no tolerance.
    EXPECT_EQ(tank->transform().position(), Obj("DummyTank")->transform().position());
    // Boarding finishes about a second after the fade appears. The player is then moved to a
    // parking spot and, unlike on the bike, is not checked for being hidden.
    RunFor(1.05);
    EXPECT_LT(
        engine::Distance(Player().transform().position(), Obj("PlayerPosition")->transform().position()),
        0.05f);
    EXPECT_TRUE(tank->activeSelf());
    EXPECT_TRUE(Obj("TankUI")->activeSelf());
    EXPECT_FALSE(Obj("DummyTank")->activeSelf());
    EXPECT_FALSE(Obj("ControlsRoot")->activeSelf());
    EXPECT_FALSE(Obj("TankFade")->activeSelf());
    EXPECT_EQ(MainCamera(), CameraOf("TankCamera"));

    // The objective types itself out a character every 0.1 s once the dialogue shows.
    auto* text = Obj("TankObjectiveText")->GetComponent<engine::Text>();
    RunFor(0.5);
    EXPECT_TRUE(Obj("TankDialogue")->activeSelf());
    RunFor(0.42);
    EXPECT_EQ(text->text, "Destr") << "the first character at once, then four more";
    // The objective has 23 characters. With 5 shown, the other 18 need 1.8 s at 0.1 s each, so 2 s
    // finishes the line.
    RunFor(2.0);
    EXPECT_EQ(text->text, "Destroy the radio tower");

    // The stick drives the tank; the parked player stays put.
    const Vector3 parked = Player().transform().position();
    const Vector3 tankFrom = tank->transform().position();
    // Half a second at full stick should cover about 10 units, a speed of 20 units a second.
    Hold("Vertical", 1, 0.5);
    EXPECT_NEAR(tank->transform().position().z - tankFrom.z, 10, 0.5);
    EXPECT_LT(engine::Distance(Player().transform().position(), parked), 0.05f);

    // Every press restarts the two-second wait, even one that does not fire. With the first shot
    // at 0 s, the press at 1 s is refused. The one at 2.5 s is refused too, being only 1.5 s after
    // the last press although 2.5 s after the shot. The press at 4.6 s comes 2.1 s after the one
    // before it and fires.
    auto* cannon = Obj("TankMuzzle")->GetComponent<WeaponLauncher>();
    ASSERT_TRUE(Click("TankFireBtn"));
    EXPECT_EQ(cannon->shotsFired(), 1);
    RunFor(1.0);
    ASSERT_TRUE(Click("TankFireBtn"));  // too soon: no shot, and the wait starts again
    RunFor(1.5);
    ASSERT_TRUE(Click("TankFireBtn"));
    EXPECT_EQ(cannon->shotsFired(), 1);
    RunFor(2.1);
    ASSERT_TRUE(Click("TankFireBtn"));
    EXPECT_EQ(cannon->shotsFired(), 2);
    EXPECT_EQ(log().Count("Tank: fire"), 2u);

    // The tank vanishes at once under the fade, while the dummy, the controls and the player's
    // camera are back only after the second that follows.
    ASSERT_TRUE(Click("TankLeaveBtn"));
    EXPECT_FALSE(tank->activeSelf());
    EXPECT_TRUE(Obj("TankFade")->activeSelf());
    RunFor(1.05);
    EXPECT_TRUE(Obj("DummyTank")->activeSelf());
    EXPECT_TRUE(Obj("ControlsRoot")->activeSelf());
    EXPECT_TRUE(Obj("Crosshair")->activeSelf());
    EXPECT_FALSE(Obj("TankUI")->activeSelf());
    EXPECT_FALSE(Obj("TankDialogue")->activeSelf());
    EXPECT_FALSE(Obj("TankFade")->activeSelf());
    EXPECT_EQ(MainCamera(), CameraOf("FPSCamera"));
    // Movement is measured from the parking spot noted earlier, which shows that the stick drives
    // the player again and not the tank.
    Hold("Vertical", 1, 0.5);
    EXPECT_GT(engine::Distance(Player().transform().position(), parked), 1.0f) << "on foot again";
}

TEST_F(VehiclesTest, ALevelWithoutItsTankEntryStillBoardsTheTankItWalksInto) {
    Enter(GM::Survival, 4);
    auto* objectives = Obj("LevelObjectives")->GetComponent<LevelObjectives>();
    // Levels outside the table, here 0 and 13, give a null tank and an empty objective, so callers
    // must be ready for both.
    EXPECT_EQ(objectives->DummyTankOf(4), Obj("DummyTank"));
    EXPECT_EQ(objectives->DummyTankOf(0), nullptr);
    EXPECT_EQ(objectives->DummyTankOf(13), nullptr);
    EXPECT_EQ(objectives->ObjectiveOf(13), "");
    // As if the tank stood in a level past the table's end.
    objectives->conan.clear();
    objectives->ObjectivesText.clear();
    // The player's script holds its own pointer to the dummy, so emptying the tables is not
    // enough. With this cleared too, the tank can be known only from the player walking into it.
    Player().GetComponent<PlayerScript>()->DummyTank = nullptr;
    E().input().SetAxis("Vertical", 1);
    ASSERT_TRUE(RunUntil([&] { return Obj("TankFade")->activeSelf(); }, 5));
    E().input().SetAxis("Vertical", 0);
    // Covers the one-second swap and the half second before the dialogue, so an objective would
    // have started typing by now.
    RunFor(2.0);
    EXPECT_TRUE(Obj("PlayerTank")->activeSelf());
    EXPECT_FALSE(Obj("DummyTank")->activeSelf());
    EXPECT_EQ(Obj("TankObjectiveText")->GetComponent<engine::Text>()->text, "");
}

// Unlike the bike and the tank, the buggy swaps within the click itself, so the state is checked
// with no frame in between. On the way out the player and the map change at once, and the cover,
// HUD, camera and controls are checked one frame later.
TEST_F(VehiclesTest, TheBuggyTakesThePlayerAndItsExitHidesTheLoadingScreenAfterTheSwap) {
    Enter(GM::Survival, 6);
    engine::GameObject* button = Obj("ConverttoBuggyButton");
    EXPECT_FALSE(button->activeSelf());
    E().input().SetAxis("Vertical", 1);
    ASSERT_TRUE(RunUntil([&] { return button->activeSelf(); }, 5)) << "the buggy's stop shows its button";
    E().input().SetAxis("Vertical", 0);
    ASSERT_TRUE(Click("ConverttoBuggyButton"));
    engine::GameObject* buggy = Obj("Buggy");
    EXPECT_TRUE(M().Buggy);
    EXPECT_FALSE(Player().activeSelf());
    EXPECT_FALSE(Obj("ControlsRoot")->activeSelf());
    // Checked through the hierarchy because a camera can be off through a hidden parent while its
    // own flag is still on.
    EXPECT_FALSE(Obj("FPSCamera")->activeInHierarchy());
    EXPECT_FALSE(button->activeSelf());
    EXPECT_EQ(VehicleController::Driven(), buggy->GetComponent<VehicleController>());
    EXPECT_EQ(MainCamera(), CameraOf("BuggyCamera"));
    EXPECT_TRUE(Obj("BuggyHUD")->activeSelf());

    const Vector3 from = buggy->transform().position();
    Hold("Vertical", 1, 1.5);
    EXPECT_GT(buggy->transform().position().z - from.z, 5);
    RunFor(1.0);

    ASSERT_TRUE(Click("BuggyExitBtn"));
    EXPECT_TRUE(M().LoadingScreen->activeSelf());
    EXPECT_FALSE(M().Buggy);
    EXPECT_TRUE(Player().activeSelf());
    // Read before any frame runs, so the buggy has had no chance to push the player aside and the
    // tolerance can be tight.
    EXPECT_LT(Flat(Player().transform().position(), buggy->transform().position()), 0.01f);
    EXPECT_EQ(Map()->target, &Player());
    Step();
    EXPECT_FALSE(M().LoadingScreen->activeSelf()) << "the cover comes down once the swap is done";
    EXPECT_EQ(VehicleController::Driven(), nullptr);
    EXPECT_FALSE(Obj("BuggyHUD")->activeSelf());
    EXPECT_EQ(MainCamera(), CameraOf("FPSCamera"));
    EXPECT_TRUE(Obj("ControlsRoot")->activeSelf());
}

TEST_F(VehiclesTest, CarTargetsDieAfter50HitsOrOneGrenadeAndWinTheLevel) {
    Enter(GM::Survival, 6);
    Step();
    EXPECT_EQ(M().Objectives, 3) << "the three marked cars, not the decoy";
    engine::GameObject* carA = Obj("CarA");
    auto* a = carA->GetComponent<CarTriggerDetection>();
    // A hit takes 1 health whatever damage it carries: 45 hits of 25 leave 5 of the 50. The 46th
    // leaves 4, which starts the smoke, and four more bring it to 0.
    for (int i = 0; i < 45; ++i) carA->SendMessage("ApplyDamage", 25);  // as a shot reaches it
    EXPECT_EQ(a->Health, 5);
    EXPECT_FALSE(Obj("CarASmoke")->activeSelf());
    carA->SendMessage("ApplyDamage", 25);
    EXPECT_TRUE(Obj("CarASmoke")->activeSelf()) << "smoke from 4 health down";
    for (int i = 0; i < 4; ++i) carA->SendMessage("ApplyDamage", 25);
    EXPECT_TRUE(a->destroyed());
    EXPECT_EQ(M().Objectives, 2);
    // The car counts as destroyed and comes off the objectives immediately, but its removal from
    // the scene is looked for only after a frame.
    Step();
    EXPECT_EQ(E().Find("CarA"), nullptr);
    EXPECT_NE(E().Find("DestroyedCar"), nullptr) << "a wreck stands in its place";

    // A grenade's blast arrives as damage and as a grenade hit: the car dies once.
    auto blast = engine::ContentLibrary::Of(E())->GetTemplate("grenade_blast");
    // The blast is created right on the car. The objectives must fall by exactly one, from 2 to 1,
    // though the car is told of the blast in two ways. Counting both would decide the level with
    // CarC still standing.
    E().Instantiate(*blast, Obj("CarB")->transform().position(), engine::QuaternionIdentity());
    Step();
    EXPECT_EQ(M().Objectives, 1);
    EXPECT_FALSE(M().outcomeDecided());
    E().Instantiate(*blast, Obj("CarC")->transform().position(), engine::QuaternionIdentity());
    Step();
    EXPECT_EQ(M().Objectives, 0);
    // The decoy is still there when the objectives reach 0, so the win did not depend on it.
    EXPECT_NE(E().Find("Decoy"), nullptr);
    // The win is logged a moment after the last objective goes, so it is counted after this wait.
    RunFor(2.1);
    EXPECT_EQ(log().Count("GamePlay_LevelComplete_Survival"), 1u);
}

TEST_F(VehiclesTest, TheHelicopterCarriesThePlayerDownTo4Units) {
    Enter(GM::Survival, 5);
    engine::GameObject* heli = Obj("Helicopter");
    // The player's rig is a child of the helicopter, so it is carried down by the parent's
    // movement without any input.
    EXPECT_EQ(M().FPS_player->transform().parent(), &heli->transform());
    RunFor(1.0);
    EXPECT_NEAR(heli->transform().position().y, 19, 0.05);
    // By now the descent must have ended: the height has to be just under 4, at most 0.05 below
    // it, so going on downwards would fail as surely as stopping early.
    RunFor(17.0);
    EXPECT_LT(heli->transform().position().y, 4.0f);
    EXPECT_GT(heli->transform().position().y, 3.95f);
    EXPECT_NEAR(Player().transform().position().y - heli->transform().position().y, 0.2, 0.3)
        << "the player rode down in the cabin";
    // The last-bullet shooter has no place in a helicopter level.
    M().LastBulletEffect->SetActive(true);
    Step();
    EXPECT_FALSE(Obj("BulletShooter")->activeSelf());
}

class EscortTest : public VehiclesTest {
  protected:
    // The facade needs the engine, so it goes in after the base set-up, and before any level is
    // entered so that no event of the level is missed.
    void SetUp() override {
        VehiclesTest::SetUp();
        gameplay_world::InstallFacade(E(), events);
    }
    // Filled through the facade with the names of the reported events, such as
    // Level_Retry_Survival_Level_9.
    std::vector<std::string> events;
};

TEST_F(EscortTest, StrayingFromTheArmouredCarRestartsTheLevelOnce) {
    Enter(GM::Survival, 9);
    ASSERT_TRUE(RunUntil([&] { return log().Contains("Escort: the armoured car is under way"); }, 5));
    // The player stands still while the car drives off; the reload replaces both at the frame's end.
    engine::Ref<engine::GameObject> car(Obj("IronCar")), player(&Player());
    float distance = 0;
    // The distance is taken before each step, so when the restart line appears it still holds the
    // value of the frame before. It therefore has to lie just inside the limit of 10, above 9.9.
    // The 600 frames only stop the loop if no restart comes.
    for (int frame = 0; frame < 600 && !log().Contains("Escort: too far from the armoured car"); ++frame) {
        if (car && player)
            distance = engine::Distance(player->transform().position(), car->transform().position());
        Step();
    }
    EXPECT_TRUE(log().Contains("Escort: too far from the armoured car"));
    EXPECT_GT(distance, 9.9f) << "still within 10 units the frame before";
    EXPECT_LE(distance, 10.0f);
    RunFor(0.5);  // the level reloaded, its car not yet far
    EXPECT_EQ(log().Count("GamePlay_Retry_Survival"), 1u);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Level_Retry_Survival_Level_9"), 1);
    // One awake comes from entering the level and one from the reload. A second restart would make
    // it three.
    EXPECT_EQ(log().Count("GamePlay_Awake_Survival"), 2u) << "one reload";
}

TEST_F(VehiclesTest, Level1OfAModeWithoutABikeKitHasNoBikeTutorial) {
    // Both modes run in one test on the same log. The line looked for carries the mode's name, so
    // the first pass cannot satisfy the second, and an error from either pass fails the check.
    for (const auto& [mode, scene] : {std::pair{GM::Team, 6}, std::pair{GM::Sniper, 7}}) {
        Enter(mode, 1, scene);
        // In the bike level the tutorial shows by about 9 s, 5 of cutscene and 4 of delay, so 12 s
        // leaves room to spare.
        RunFor(12.0);  // past any opening cutscene and the tutorial's delay
        EXPECT_EQ(BikesPlayer::instance(), nullptr);
        EXPECT_TRUE(log().Contains(std::string("GamePlay_ActiveLevel_") + GameModeName(mode)));
        EXPECT_TRUE(log().Texts(engine::LogLevel::Error).empty());
    }
}

}  // namespace
