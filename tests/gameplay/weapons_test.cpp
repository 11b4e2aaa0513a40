/*
 * Plays the weapon code in small scenes built in code: a test places objects, sets input or shared
 * state, advances simulated time with Step or RunFor, then reads component fields, recorded
 * messages and which objects are active. Tests that need a selector and several guns start from
 * ArmedPlayer, while the others put a single component on a bare object. Components read shared
 * state such as GameManager, the store and BusSelection, so a value that decides how they start
 * has to be written before the scene is built. Time spans are chosen just beyond or just short of
 * a gun's delays, so changing a delay usually means changing a wait here.
 */
#include <memory>

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/physics/rigidbody.h"
#include "engine/store.h"
#include "engine/template.h"
#include "frontend/selection/BusSelection.h"
#include "gameplay/weapons/AutoAim.h"
#include "gameplay/weapons/AutoShoot.h"
#include "gameplay/weapons/CheckEnemy.h"
#include "gameplay/weapons/RayShoot.h"
#include "gameplay/weapons/SetCrossHair.h"
#include "gameplay/weapons/WeaponDetails.h"
#include "gameplay/weapons/WeaponNo.h"
#include "gameplay/weapons/explosionForce.h"
#include "gameplay/weapons/weaponselector.h"
#include "gameplay/weapons_package/Grenade.h"
#include "gameplay/weapons_package/Guns.h"
#include "gameplay/weapons_package/Projectile.h"
#include "gameplay/weapons_package/WeaponLauncher.h"
#include "tests/gameplay/gameplay_world.h"

namespace {

using engine::Vector3;
using gameplay_world::MessageLog;

// Wraps a build function as a template that other components can spawn. Both arguments are
// captured by value, because the template is used long after this call has returned.
template <class Fill>
std::shared_ptr<engine::Template> Tpl(const std::string& name, Fill fill) {
    return std::make_shared<engine::FunctionTemplate>(
        [name, fill](engine::Engine& e, engine::GameObject* parent) {
            // The object carries the template's name, which is how tests later find a spawned copy
            // with E().Find.
            auto* go = e.CreateGameObject(name, parent);
            fill(*go);
            return go;
        },
        name);
}

class WeaponsTest : public gameplay_world::World {
  protected:
    // guns, heard and muzzles are parallel: index i in each belongs to the same gun, and it is
    // also the selector's index. Gun numbers in names and store keys are one higher, so "Gun3"
    // sits at index 2. The pointers are plain references into the scene and own nothing.
    struct Armed {
        Rig rig;
        weaponselector* sel = nullptr;
        std::vector<engine::GameObject*> guns;
        std::vector<MessageLog*> heard;  // doRetract / doNormal per gun
        std::vector<WeaponLauncher*> muzzles;
        engine::GameObject* aimBtn = nullptr;
    };

    // The player with `count` rifles (the third one dual pistols, as in the scenes), each firing
    // hit-scan shots from a muzzle on the camera.
    Armed ArmedPlayer(int count = 4, Vector3 at = {0, 0, 0}) {
        Armed a;
        // The batch holds the scene together until the selector has its guns, labels and button.
        // Tests read the selector's start-up result right after this function returns, without a
        // Step, so the wiring must be complete before EndBatch.
        E().BeginBatch();
        a.rig = Player(at);
        auto* weapons = Make("Weapons", a.rig.cam);
        a.aimBtn = Make("AimBtn");
        for (int i = 0; i < count; ++i) {
            auto* g = Make("Gun" + std::to_string(i + 1), weapons);
            // The cast gives both branches of the conditional the common type Gun*. Only index 2
            // becomes dual pistols, so a scene with one or two guns holds rifles alone.
            Gun* gun = i == 2 ? static_cast<Gun*>(g->AddComponent<DualPistols>()) : g->AddComponent<Rifle>();
            auto* muzzle = Make("Muzzle", g);
            muzzle->transform().localPosition({0, 0, 0.6f});
            gun->launcher = muzzle->AddComponent<WeaponLauncher>();
            gun->launcher->Missile = shot;
            a.muzzles.push_back(gun->launcher);
            a.heard.push_back(g->AddComponent<MessageLog>()->Listen({"doRetract", "doNormal"}));
            a.guns.push_back(g);
        }
        a.sel = a.rig.go->AddComponent<weaponselector>();
        // The push order fixes the selector's numbering: currentweapon 2 means the object named
        // "Gun3".
        for (auto* g : a.guns) a.sel->Weapons.push_back(&g->transform());
        a.sel->AimBtn = a.aimBtn;
        a.sel->ammotext = Make("Ammo")->AddComponent<engine::Text>();
        a.sel->grenadetext = Make("Grenades")->AddComponent<engine::Text>();
        E().EndBatch();
        return a;
    }

    // Reads each gun's own active flag in index order, so one comparison shows both which gun is
    // out and that no second gun is out with it.
    static std::vector<bool> Shown(const Armed& a) {
        std::vector<bool> out;
        for (auto* g : a.guns) out.push_back(g->activeSelf());
        return out;
    }

    // Ownership is a store entry keyed by the gun's number counted from 1, so Own(3) writes "Gun3"
    // and unlocks index 2.
    void Own(int number) { E().store().SetInt("Gun" + std::to_string(number), 1); }

    // One template serves every muzzle of a test. Its copies are bare RayShoot objects without
    // trail or impact, which leaves damage messages as their visible effect.
    std::shared_ptr<engine::Template> shot =
        Tpl("Shot", [](engine::GameObject& go) { go.AddComponent<RayShoot>(); });
};

// ---------------------------------------------------------------- hit-scan shots

TEST_F(WeaponsTest, ShotHitsTheNearestColliderOnly) {
    // The parent has no collider of its own and only listens, which shows whether a hit on the
    // child box also travels up to it.
    auto* body = Make("Soldier");
    auto* bodyLog = body->AddComponent<MessageLog>()->Listen({"ApplyDamage"});
    auto* nearBox = Box("Near", {0, 1, 5}, {1, 1, 1});
    nearBox->transform().SetParent(&body->transform());
    auto* nearLog = nearBox->AddComponent<MessageLog>()->Listen({"ApplyDamage"});
    auto* farLog = Box("Far", {0, 1, 10}, {1, 1, 1})->AddComponent<MessageLog>()->Listen({"ApplyDamage"});
    // The impact carries a DamageBase so that the test can check that the shot hands its target
    // tags on to what it spawns.
    auto impact = Tpl("Impact", [](engine::GameObject& go) { go.AddComponent<DamageBase>(); });

    auto* go = Make("Shot");
    go->transform().position({0, 1, 0});
    auto* rs = go->AddComponent<RayShoot>();
    rs->Damage = 30;
    rs->TargetTag = {"Enemy"};
    rs->Explosion = impact;
    rs->Trail = go->AddComponent<LineTrail>();
    Step();

    ASSERT_EQ(nearLog->Count("ApplyDamage"), 1u);
    EXPECT_EQ(engine::MessageInt(nearLog->Last("ApplyDamage")->arg), 30);
    EXPECT_EQ(bodyLog->Count("ApplyDamage"), 0u) << "only the object hit hears it";
    EXPECT_EQ(farLog->Count("ApplyDamage"), 0u);
    // The near box is 1 deep and centred at z = 5, so its front face, where the ray must end, is
    // at 4.5.
    EXPECT_NEAR(glm::distance(rs->AimPoint, Vector3(0, 1, 4.5f)), 0, 0.02f);
    EXPECT_EQ(rs->Trail->positions[1], rs->AimPoint);
    engine::GameObject* spawned = E().Find("Impact");
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->transform().position(), rs->AimPoint);
    EXPECT_EQ(spawned->GetComponent<DamageBase>()->TargetTag, std::vector<std::string>{"Enemy"});
    RunFor(1.1);
    EXPECT_EQ(E().Find("Shot"), nullptr) << "gone after its life time";
}

TEST_F(WeaponsTest, ShotThatMissesAimsAtItsFullRange) {
    auto* go = Make("Shot");
    go->transform().position({2, 1, 0});
    // A quarter turn about the vertical axis makes forward point along +x. From x = 2 with a range
    // of 300 the aim point is therefore x = 302, which also shows that the range counts from the
    // shot and not from the world origin.
    go->transform().rotation(engine::Euler(0, 90, 0));
    auto* rs = go->AddComponent<RayShoot>();
    rs->Range = 300;
    Step();
    EXPECT_EQ(rs->hitObject(), nullptr);
    EXPECT_NEAR(glm::distance(rs->AimPoint, Vector3(302, 1, 0)), 0, 1e-3f);
}

// ---------------------------------------------------------------- explosions

TEST_F(WeaponsTest, ExplosionDamagesAndPushesInsideItsRadiusOnly) {
    // Gravity is off, so a ball's velocity can come only from the blast. The returned log also
    // gives access to the ball itself, which the velocity checks use.
    auto ball = [&](const std::string& name, Vector3 at) {
        auto* go = Make(name);
        go->transform().position(at);
        go->AddComponent<engine::SphereCollider>(0.5f);
        go->AddComponent<engine::Rigidbody>()->useGravity(false);
        return go->AddComponent<MessageLog>()->Listen({"Damage", "HasPlayerFiredGrenade"});
    };
    MessageLog* inside = ball("Inside", {3, 0, 0});
    MessageLog* outside = ball("Outside", {8, 0, 0});
    // The zone is nearer to the blast than the ball that gets hit (z = 2 against x = 3), so
    // distance cannot be the reason for its silence.
    auto* zone = Box("PickupZone", {0, 0, 2}, {1, 1, 1});
    zone->GetComponent<engine::BoxCollider>()->isTrigger(true);
    MessageLog* zoneLog = zone->AddComponent<MessageLog>()->Listen({"Damage"});

    // isPlayerFired and myrotation are set inside the batch so that they are in place before the
    // explosion starts and uses them.
    E().BeginBatch();
    auto* blast = Make("Blast");
    auto* ex = blast->AddComponent<explosionForce>();
    ex->isPlayerFired = true;
    ex->myrotation = {0, 45, 0};
    E().EndBatch();
    Step(2);

    // Exactly two messages, damage first and then the flag that tells who fired. A second blast on
    // the same ball would make the list longer and fail here.
    ASSERT_EQ(inside->got.size(), 2u);
    EXPECT_EQ(inside->got[0].name, "Damage");
    EXPECT_FLOAT_EQ(engine::MessageFloat(inside->got[0].arg), 150);
    EXPECT_EQ(inside->got[1].name, "HasPlayerFiredGrenade");
    EXPECT_TRUE(engine::MessageBool(inside->got[1].arg));
    EXPECT_TRUE(outside->got.empty());
    EXPECT_TRUE(zoneLog->got.empty()) << "trigger zones are not hit";
    EXPECT_GT(inside->GetComponent<engine::Rigidbody>()->velocity().x, 0.1f);
    EXPECT_FLOAT_EQ(outside->GetComponent<engine::Rigidbody>()->velocity().x, 0);
    EXPECT_NEAR(blast->transform().eulerAngles().y, 45, 1e-3f);
    RunFor(5.0);
    EXPECT_EQ(E().Find("Blast"), nullptr);
}

TEST_F(WeaponsTest, ExplosionHurtsThePlayer) {
    Ground();
    Rig r = Player();
    Step(5);
    auto* blast = Make("Blast");
    // The blast is moved before its component is added, so it goes off 2 units beside the player
    // and not at the origin.
    blast->transform().position({2, 1, 0});
    blast->AddComponent<explosionForce>();
    Step();
    // An exact value also catches a blast that would count the same player twice.
    EXPECT_FLOAT_EQ(r.pc->hitpoints, 750);
}

// ---------------------------------------------------------------- auto-aim

TEST_F(WeaponsTest, AutoAimTurnsToTheNearestEnemyInViewAndRange) {
    Ground();
    Rig r = Player();
    auto* pivot = Make("AimPivot", r.go);
    pivot->transform().localPosition({0, 1.5f, 0});
    auto* aim = pivot->AddComponent<AutoAim>();
    // Enemies are only a tag, a position and a SetAutoAim. Its isadd flag tells whether that enemy
    // is currently a candidate for aiming.
    auto enemy = [&](const std::string& name, Vector3 at) {
        auto* go = Make(name);
        go->tag("Enemy");
        go->transform().position(at);
        return go->AddComponent<SetAutoAim>();
    };
    // Each enemy tries one rule. Near is about 6.1 units away and Far about 12, Behind is closest
    // of the group at 3 but out of view, AtRange and Beyond straddle the limit of 20, and Aside
    // stands about 63 degrees off the forward direction.
    SetAutoAim* far = enemy("Far", {1, 0, 12});
    SetAutoAim* nearest = enemy("Near", {-1, 0, 6});
    SetAutoAim* behind = enemy("Behind", {0, 0, -3});
    SetAutoAim* atEdge = enemy("AtRange", {0, 0, 20});
    SetAutoAim* beyond = enemy("Beyond", {0.5f, 0, 20.1f});
    SetAutoAim* aside = enemy("Aside", {10, 0, 5});
    Step(2);

    EXPECT_TRUE(far->isadd);
    EXPECT_TRUE(nearest->isadd);
    EXPECT_TRUE(atEdge->isadd) << "exactly at the aim distance is in range";
    EXPECT_FALSE(beyond->isadd);
    EXPECT_FALSE(behind->isadd);
    EXPECT_FALSE(aside->isadd) << "outside the middle of the view";
    EXPECT_EQ(aim->ObjectEnemy.get(), &nearest->gameObject());
    // The enemy stands at (-1, 0, 6), so the expected aim point is (-1, 1, 6). The dot product of
    // two unit vectors is 1 only when they point the same way.
    const Vector3 toTarget = glm::normalize(Vector3(-1, 1, 6) - pivot->transform().position());
    EXPECT_NEAR(glm::dot(pivot->transform().forward(), toTarget), 1, 1e-4f) << "looks 1 unit above its feet";

    // No Step follows, so switching an enemy off must drop it from the list and choose the next
    // target at once. Far and AtRange remain, hence the count of 2.
    nearest->gameObject().SetActive(false);
    EXPECT_EQ(aim->ObjectEnemy.get(), &far->gameObject());
    EXPECT_EQ(aim->EnemiesList.size(), 2u);
    aim->OnEnemyDead(&atEdge->gameObject());
    EXPECT_EQ(aim->ObjectEnemy.get(), &far->gameObject()) << "another enemy's death keeps the target";
    // With Near inactive and the other two reported dead no candidate is left, and the target must
    // become null instead of pointing at a dead enemy.
    aim->OnEnemyDead(&far->gameObject());
    EXPECT_EQ(aim->ObjectEnemy.get(), nullptr);
}

// ---------------------------------------------------------------- sight line and auto-fire

struct Sight {
    // One row of the sight-line table: what the line meets and the stored auto-fire preference,
    // followed by the expected crosshair state and fire flag.
    const char* name;
    const char* tag;  // of the object on the sight line; null: nothing there
    int autoFire;
    bool onEnemy;
    bool fires;
};

// GoogleTest finds this by argument lookup and prints the case name in failures, where it would
// otherwise dump the raw bytes of the struct.
void PrintTo(const Sight& s, std::ostream* os) {
    *os << s.name;
}

// The fixture already derives from a test class, so the parameter comes in through
// WithParamInterface and not through TestWithParam.
class SightTable : public WeaponsTest, public ::testing::WithParamInterface<Sight> {};

TEST_P(SightTable, ColoursZoomsAndAutoFiresOnlyOverAHitBox) {
    const Sight s = GetParam();
    E().store().SetInt("IsAutoFire", s.autoFire);
    GameManager::Instance().isFire = true;  // left over: every case decides it afresh
    // The box is centred at z = 10 on a line running from z = 0 to z = 200 at height 1. A null tag
    // leaves that line empty.
    if (s.tag) Box("Target", {0, 1, 10}, {1, 2, 1}, s.tag);
    auto* cross = Make("Crosshair");
    auto* image = cross->AddComponent<engine::Image>();
    auto* anim = cross->AddComponent<engine::Animator>();
    auto* from = Make("SightStart");
    from->transform().position({0, 1, 0});
    auto* to = Make("SightEnd");
    to->transform().position({0, 1, 200});
    auto* check = Make("Check")->AddComponent<CheckEnemy>();
    check->crossHire = image;
    check->start = &from->transform();
    check->end = &to->transform();
    Step(2);
    // The colours are compared with the component's own fields, so retuning them does not break
    // the test.
    EXPECT_EQ(image->color, s.onEnemy ? check->onEnemyColor : check->normalColor);
    EXPECT_EQ(anim->GetBool("IsZoom"), s.onEnemy);
    EXPECT_EQ(GameManager::Instance().isFire, s.fires);
}

// Firing needs both a hit box and the preference. The second row has the hit box alone and so
// colours and zooms without firing; the third has the preference alone and does nothing.
INSTANTIATE_TEST_SUITE_P(Cases, SightTable,
                         ::testing::Values(Sight{"HitBoxAutoFireOn", "PatrolAi", 1, true, true},
                                           Sight{"HitBoxAutoFireOff", "PatrolAi", 0, true, false},
                                           Sight{"OtherObject", "Untagged", 1, false, false},
                                           Sight{"NothingThere", nullptr, 1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponsTest, AutoFireStopsWhenTheSightLineLeavesTheEnemyForOpenSky) {
    E().store().SetInt("IsAutoFire", 1);
    Ground();
    Armed a = ArmedPlayer(1);
    auto* soldier = Make("Soldier");
    auto* hitBox = Box("HitBox", {0, 1.75f, 8}, {1, 1, 1}, "PatrolAi");
    // The hit box hangs under the soldier, so moving the parent 50 units up later takes the box
    // out of the sight line.
    hitBox->transform().SetParent(&soldier->transform());
    auto* health = hitBox->AddComponent<MessageLog>()->Listen({"ApplyDamage"});
    // Both ends of the line are children of the camera, so it follows the view exactly as the
    // muzzle does.
    auto* from = Make("SightStart", a.rig.cam);
    from->transform().localPosition({0, 0, 0.5f});
    auto* to = Make("SightEnd", a.rig.cam);
    to->transform().localPosition({0, 0, 200});
    auto* check = Make("Check")->AddComponent<CheckEnemy>();
    check->start = &from->transform();
    check->end = &to->transform();
    RunFor(1.0);
    EXPECT_TRUE(GameManager::Instance().isFire);
    // A rifle shot every 0.12 s would allow about 8 in a second, but the gun first needs time to
    // get ready. The loose bound leaves room for that.
    EXPECT_GT(health->Count("ApplyDamage"), 3u) << "the gun fires by itself at its own rate";

    soldier->transform().position({0, 50, 0});  // the sight line now runs into open sky
    Step(2);
    EXPECT_FALSE(GameManager::Instance().isFire);
    // The count is taken after the two steps that clear the flag, so a shot fired during that
    // change is not held against the gun.
    const int32_t shots = a.muzzles[0]->shotsFired();
    RunFor(1.0);
    EXPECT_EQ(a.muzzles[0]->shotsFired(), shots) << "nothing fires by itself without an enemy in sight";
}

TEST_F(WeaponsTest, CrosshairColoursOverAPatrolSoldierExceptInSniperMode) {
    Box("Soldier", {0, 1, 30}, {1, 2, 1}, "PatrolAi");
    auto* eye = Make("Eye");
    eye->transform().position({0, 1, 0});
    auto* set = eye->AddComponent<SetCrossHair>();
    set->Crosshair = Make("C1")->AddComponent<engine::Image>();
    set->Crosshair2 = Make("C2")->AddComponent<engine::Image>();
    Step();
    EXPECT_EQ(SetCrossHair::Instance(), set);
    EXPECT_EQ(set->Crosshair->color, set->onEnemycolor);
    EXPECT_EQ(set->Crosshair2->color, set->onEnemycolor);
    // Looking away first puts the colour back to simple. Only then does the Sniper check below
    // mean something: the eye faces the soldier again, and a colour that stays simple proves that
    // the component did not touch it.
    eye->transform().rotation(engine::Euler(0, 90, 0));
    Step();
    EXPECT_EQ(set->Crosshair->color, set->simplecolor);
    GameManager::Instance().gameMode = GameManager::GameModes::Sniper;
    eye->transform().rotation(engine::QuaternionIdentity());
    Step();
    EXPECT_EQ(set->Crosshair->color, set->simplecolor) << "left alone in Sniper mode";
}

TEST_F(WeaponsTest, AutoShootButtonFlipsTheRunStateAndShowsThePreference) {
    // The preference is written before the button is built because the picture is chosen at
    // start-up; the check after EndBatch reads it without a Step.
    Preferences::Instance().AutoShoot(0);
    auto on = engine::Sprite::Create("auto_shoot_on");
    auto off = engine::Sprite::Create("auto_shoot_off");
    E().BeginBatch();
    auto* btn = Make("AutoShootBtn");
    auto* shoot = btn->AddComponent<AutoShoot>();
    shoot->ButtonImage = btn->AddComponent<engine::Image>();
    shoot->AutoShootSelected = on;
    shoot->AutoShootUnSelected = off;
    E().EndBatch();
    EXPECT_EQ(shoot->ButtonImage->sprite, off);
    // Two clicks are needed to show a flip: a click that only switched the state on would pass the
    // first check and fail the second.
    shoot->Click();
    EXPECT_TRUE(GameManager::Instance().AutoFireStatus);
    shoot->Click();
    EXPECT_FALSE(GameManager::Instance().AutoFireStatus);
}

// ---------------------------------------------------------------- guns and the selector

TEST_F(WeaponsTest, GunFiresFromTheTriggerOrTheAutoFireFlagAndCountsItsMagazine) {
    Armed a = ArmedPlayer(1);
    RunFor(1.0);
    ASSERT_EQ(Shown(a), std::vector<bool>{true});
    // The label reads magazine / reserve. Firing lowers the first number, and only a reload
    // touches the second.
    EXPECT_EQ(a.sel->ammotext->text, "30 / 120");
    EXPECT_EQ(a.muzzles[0]->shotsFired(), 0);
    // A slight pull of 0.2 must already count as holding the trigger. In 0.5 s, shots at 0, 0.12,
    // 0.24, 0.36 and 0.48 make five, or four if the first comes a little late.
    E().input().SetAxis("Fire1", 0.2f);
    RunFor(0.5);
    E().input().SetAxis("Fire1", 0);
    const int32_t byAxis = a.muzzles[0]->shotsFired();
    EXPECT_GE(byAxis, 4) << "one shot every 0.12 s";
    EXPECT_LE(byAxis, 5);
    EXPECT_EQ(a.sel->currentammo, 30 - byAxis);
    EXPECT_EQ(a.sel->ammotext->text, std::to_string(30 - byAxis) + " / 120");
    // The axis is back at 0, so further shots can come only from the flag.
    GameManager::Instance().isFire = true;
    RunFor(0.5);
    EXPECT_GT(a.muzzles[0]->shotsFired(), byAxis);
    GameManager::Instance().isFire = false;

    const int32_t fired = a.muzzles[0]->shotsFired();
    E().input().TapButton("Reload");
    RunFor(2.0);
    EXPECT_EQ(a.sel->currentammo, 30);
    // A reload moves just the missing rounds. After 9 shots, for instance, the magazine goes from
    // 21 to 30 and the reserve from 120 to 111.
    EXPECT_EQ(a.sel->WeaponsAmmo[0], 120 - fired);
    EXPECT_EQ(a.sel->ammotext->text, "30 / " + std::to_string(120 - fired));

    a.guns[0]->BroadcastMessage("doRetract");
    // The button stays down from here to the end, so the gun must resume by itself after doNormal,
    // without a new press.
    E().input().SetButton("Fire1", true);
    RunFor(0.5);
    EXPECT_EQ(a.muzzles[0]->shotsFired(), fired) << "a retracted gun does not fire";
    a.guns[0]->BroadcastMessage("doNormal");
    Step(2);
    EXPECT_GT(a.muzzles[0]->shotsFired(), fired);
}

TEST_F(WeaponsTest, EmptyMagazineReloadsFromTheReserveAndAnUnlimitedReserveShowsNoCount) {
    GameManager::Instance().CurrentGun = 3;  // the dual pistols: unlimited reserve
    Armed a = ArmedPlayer(3);
    RunFor(1.0);
    ASSERT_EQ(a.sel->currentweapon, 2);
    EXPECT_EQ(a.sel->WeaponsAmmo[2], -1);
    EXPECT_EQ(a.sel->ammotext->text, "");
    E().input().SetButton("Fire1", true);
    // The 24 rounds leave at 0.2 s each, which takes 4.8 s. The extra 0.1 s covers the last one
    // yet is too short for the reload to finish, so the magazine can be seen at 0.
    RunFor(24 * 0.2 + 0.1);
    EXPECT_EQ(a.sel->currentammo, 0);
    // The trigger is released before the reload; held down, it would start emptying the fresh
    // magazine and the count would not rest at 24.
    E().input().SetButton("Fire1", false);
    RunFor(2.0);
    EXPECT_EQ(a.sel->currentammo, 24);
    // A reserve of -1 means unlimited and must stay -1; subtracting the 24 loaded rounds would
    // turn it into an ordinary negative count.
    EXPECT_EQ(a.sel->WeaponsAmmo[2], -1);
}

TEST_F(WeaponsTest, DualPistolsAlternateMuzzlesAndCannotAim) {
    auto* go = Make("Pistols");
    auto* guns = go->AddComponent<DualPistols>();
    guns->launcher = Make("Right", go)->AddComponent<WeaponLauncher>();
    guns->secondLauncher = Make("Left", go)->AddComponent<WeaponLauncher>();
    guns->launcher->Missile = guns->secondLauncher->Missile = shot;
    // Aim is held for the whole run, so aiming staying false is a refusal and not a lack of input.
    E().input().SetButton("Aim", true);
    E().input().SetButton("Fire1", true);
    RunFor(1.0);
    EXPECT_FALSE(guns->aiming);
    // At 0.2 s per shot one second gives about five, split for example 3 and 2. Strict alternation
    // never lets the two sides differ by more than one.
    EXPECT_GE(guns->launcher->shotsFired(), 2);
    EXPECT_LE(std::abs(guns->launcher->shotsFired() - guns->secondLauncher->shotsFired()), 1);
}

TEST_F(WeaponsTest, ShotgunFiresAPelletSpreadPerShell) {
    auto* go = Make("Shotgun");
    auto* gun = go->AddComponent<Shotgun>();
    gun->launcher = Make("Muzzle", go)->AddComponent<WeaponLauncher>();
    gun->launcher->Missile = shot;
    E().input().TapButton("Fire1");
    Step(2);
    // shotsFired counts pellets while ammo counts shells, so a single tap adds 8 to the one and
    // costs the other just one shell.
    EXPECT_EQ(gun->launcher->shotsFired(), 8);
    EXPECT_EQ(gun->ammo, 5);
}

TEST_F(WeaponsTest, MinigunSpinsUpBeforeItsFirstRound) {
    auto* go = Make("Minigun");
    auto* gun = go->AddComponent<Minigun>();
    gun->launcher = Make("Muzzle", go)->AddComponent<WeaponLauncher>();
    gun->launcher->Missile = shot;
    Step();
    E().input().SetButton("Fire1", true);
    // The first round has to fall between 0.45 s and 0.65 s after the press: the barrels are still
    // silent at this point and have fired by the next check.
    RunFor(0.45);
    EXPECT_EQ(gun->launcher->shotsFired(), 0);
    RunFor(0.2);
    EXPECT_GT(gun->launcher->shotsFired(), 0);
    E().input().SetButton("Fire1", false);
    Step();
    E().input().SetButton("Fire1", true);
    const int32_t before = gun->launcher->shotsFired();
    // 0.3 s is shorter than the spin-up. Barrels that had kept their speed through the one-step
    // release would fire within it.
    RunFor(0.3);
    EXPECT_EQ(gun->launcher->shotsFired(), before) << "letting go stops the barrels";
}

TEST_F(WeaponsTest, WakesHoldingTheChosenGunAfterItsReadyWait) {
    // CurrentGun counts from 1 and the selector from 0, so 2 selects index 1. It is set before the
    // scene is built because the selector reads it on waking.
    GameManager::Instance().CurrentGun = 2;
    Armed a = ArmedPlayer(4);
    EXPECT_EQ(a.sel->currentweapon, 1);
    // The choice is made at once, but no gun is visible until the ready wait has passed.
    EXPECT_EQ(Shown(a), (std::vector<bool>{false, false, false, false}));
    RunFor(0.6);
    EXPECT_EQ(Shown(a), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(a.heard[1]->Count("doNormal"), 1u);
    EXPECT_EQ(weaponselector::instance(), a.sel);
    EXPECT_EQ(a.sel->WeaponsAmmo, (std::vector<int32_t>{0, 120, 0, 0}))
        << "only the started gun handed its reserve";
}

TEST_F(WeaponsTest, NextWeaponSkipsGunsThatAreNotOwned) {
    Armed a = ArmedPlayer(4);
    RunFor(0.6);
    E().store().SetInt("Gun", 1);  // the key without a number belongs to no gun
    a.sel->NextWeapons();
    RunFor(0.6);
    EXPECT_EQ(a.sel->currentweapon, 0) << "switching to an unowned gun is refused";
    EXPECT_EQ(Shown(a), (std::vector<bool>{true, false, false, false}));

    // Gun 2 stays unowned, so the search from index 0 must pass over index 1 and stop at 2.
    Own(3);
    a.sel->NextWeapons();
    EXPECT_EQ(a.heard[0]->Count("doRetract"), 1u);
    RunFor(0.6);
    EXPECT_EQ(a.sel->currentweapon, 2);
    EXPECT_EQ(Shown(a), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(a.heard[2]->Count("doNormal"), 1u);
    EXPECT_FALSE(a.aimBtn->activeSelf()) << "the dual pistols have no aim";

    // Gun 4 is not owned, so from index 2 the search finds nothing further and wraps. Gun 1 is
    // accepted although this test never writes its store key.
    a.sel->NextWeapons();
    RunFor(0.6);
    EXPECT_EQ(a.sel->currentweapon, 0) << "past the last owned gun it starts again at gun 1";
    EXPECT_TRUE(a.aimBtn->activeSelf());
}

TEST_F(WeaponsTest, NextWeaponStaysWithinTheGunScreensCount) {
    Armed a = ArmedPlayer(4);
    RunFor(0.6);
    Own(4);
    // With a count of 3 the search covers indices 0 to 2, so the owned gun 4 at index 3 is out of
    // reach and the player keeps gun 1.
    BusSelection::NumberOfGuns = 3;
    a.sel->NextWeapons();
    RunFor(0.6);
    EXPECT_EQ(a.sel->currentweapon, 0);
    // A count of 0 sets no limit, and the same owned gun is now found.
    BusSelection::NumberOfGuns = 0;
    a.sel->NextWeapons();
    RunFor(0.6);
    EXPECT_EQ(a.sel->currentweapon, 3);
}

TEST_F(WeaponsTest, PickedGunReturnsThirtySecondsAfterTheLastPickUp) {
    Armed a = ArmedPlayer(4);
    RunFor(0.6);
    // The argument is the selector's index counted from 0, and the gun needs no ownership entry in
    // the store.
    a.sel->selectPickedWeapons(3);
    RunFor(0.6);
    EXPECT_EQ(a.sel->currentweapon, 3);
    RunFor(20 - 0.6);
    a.sel->selectPickedWeapons(1);
    RunFor(0.6);
    EXPECT_EQ(a.sel->currentweapon, 1);
    // Measured from the first pick-up, the second came at 20 s and the clock now reaches 49.6 s. A
    // timer still running from the first would have ended at 30 s; the restarted one ends at 50 s.
    RunFor(29);  // 30 s after the first pick-up the second one is still in hand
    EXPECT_EQ(a.sel->currentweapon, 1);
    EXPECT_TRUE(a.sel->isTimerStart);
    // This brings the clock to 50.6 s, which leaves 0.6 s after the timeout for the old gun to
    // come back into view.
    RunFor(1.0);
    EXPECT_EQ(a.sel->currentweapon, 0) << "back to the gun held before the first pick-up";
    EXPECT_EQ(Shown(a), (std::vector<bool>{true, false, false, false}));
    EXPECT_FALSE(a.sel->isTimerStart);
}

TEST_F(WeaponsTest, InventoryTogglePutsTheGunAwayAndBringsItBack) {
    Armed a = ArmedPlayer(2);
    RunFor(0.6);
    E().input().TapButton("Inventory");
    RunFor(0.3);
    EXPECT_TRUE(a.sel->inventoryOn);
    EXPECT_EQ(Shown(a), (std::vector<bool>{false, false}));
    // On a ladder the same tap must be ignored. Once the flag is cleared again, the next tap shows
    // that the refusal left the toggle working.
    a.rig.pc->climbladder = true;
    E().input().TapButton("Inventory");
    RunFor(0.1);
    EXPECT_TRUE(a.sel->inventoryOn) << "not on a ladder";
    a.rig.pc->climbladder = false;
    E().input().TapButton("Inventory");
    RunFor(0.6);
    EXPECT_FALSE(a.sel->inventoryOn);
    EXPECT_EQ(Shown(a), (std::vector<bool>{true, false}));
}

TEST_F(WeaponsTest, GrenadesNeedOneLeftAndASecondBetweenThrows) {
    auto blast = Tpl("GrenadeBlast",
                     [](engine::GameObject& go) { go.AddComponent<explosionForce>()->isPlayerFired = true; });
    // The grenade template holds a shared pointer to its blast template, which keeps the blast
    // alive for as long as grenades can be spawned.
    auto grenade = Tpl("Grenade", [blast](engine::GameObject& go) {
        go.AddComponent<engine::SphereCollider>(0.1f);
        go.AddComponent<engine::Rigidbody>();
        go.AddComponent<Grenade>()->Explosion = blast;
    });
    Armed a = ArmedPlayer(1);
    a.guns[0]->GetComponent<Gun>()->grenadeTemplate = grenade;
    a.sel->grenade = 2;
    RunFor(1.1);
    E().input().TapButton("ThrowGrenade");
    Step(2);
    EXPECT_EQ(a.sel->grenade, 1);
    ASSERT_NE(E().Find("Grenade"), nullptr);
    EXPECT_GT(E().Find("Grenade")->GetComponent<engine::Rigidbody>()->velocity().z, 5);
    EXPECT_EQ(a.sel->grenadetext->text, "1");
    // Measured from the first throw, the second tap comes at about 0.5 s and is refused, and the
    // third at about 1.5 s is accepted.
    RunFor(0.5);
    E().input().TapButton("ThrowGrenade");
    Step(2);
    EXPECT_EQ(a.sel->grenade, 1) << "within a second of the last throw";
    RunFor(1.0);
    E().input().TapButton("ThrowGrenade");
    Step(2);
    EXPECT_EQ(a.sel->grenade, 0);
    RunFor(1.5);
    // Enough time has passed since the last throw, so an empty stock is the only thing that can
    // refuse this tap. The count must stay at 0 and not go negative.
    E().input().TapButton("ThrowGrenade");
    Step(2);
    EXPECT_EQ(a.sel->grenade, 0);
    RunFor(3.0);
    EXPECT_NE(E().Find("GrenadeBlast"), nullptr) << "the fuse left its blast";
}

TEST_F(WeaponsTest, MeleeStrikesWhatIsJustAhead) {
    Ground();
    ArmedPlayer(1);
    // The crate is 1 deep and centred 1.5 ahead, so its front face is 1 unit from the player's
    // position.
    auto* target =
        Box("Crate", {0, 1.75f, 1.5f}, {1, 1, 1})->AddComponent<MessageLog>()->Listen({"ApplyDamage"});
    RunFor(0.6);
    E().input().TapButton("Melee");
    Step(2);
    // Two steps pass after the tap, and a count of one shows that the strike is not repeated in
    // the second.
    ASSERT_EQ(target->Count("ApplyDamage"), 1u);
    EXPECT_EQ(engine::MessageInt(target->Last("ApplyDamage")->arg), 50);
}

// ---------------------------------------------------------------- projectiles on towers and buildings

struct TowerCase {
    const char* name;
    const char* tag;
    int objectives;
    bool won;
    bool lost;
};

void PrintTo(const TowerCase& c, std::ostream* os) {
    *os << c.name;
}

class TowerTable : public WeaponsTest, public ::testing::WithParamInterface<TowerCase> {};

TEST_P(TowerTable, ARocketDestroysTheTargetAndATowerChecksTheLevel) {
    const TowerCase c = GetParam();
    LevelManager* level = Level(c.objectives);
    Step();
    // The box is 3 deep, so the rocket meets its front face at z = 13.5.
    Box("Target", {0, 1, 15}, {3, 3, 3}, c.tag);
    auto* rocket = Make("Rocket");
    rocket->tag("Rocket");
    rocket->transform().position({0, 1, 0});
    auto* p = rocket->AddComponent<Projectile>();
    p->Damage = 40;
    Step();
    RunFor(0.5);
    EXPECT_EQ(E().Find("Target"), nullptr);
    EXPECT_EQ(E().Find("Rocket"), nullptr);
    EXPECT_TRUE(log().Contains("Destroy Game object."));
    // The full stop keeps the two log lines apart: "Destroy Game object." is not part of the
    // tower's line. A tower must log both, a building only the first.
    EXPECT_EQ(log().Contains("Destroy Game object tower."), std::string(c.tag) == "tower");
    // The result panels open some time after the hit, so they are read only after this wait.
    RunFor(2.1);
    EXPECT_EQ(level->Game_Elements.FinalComplete->activeSelf(), c.won) << "the only level is the last";
    EXPECT_EQ(level->Game_Elements.LevelFailed->activeSelf(), c.lost);
}

// Destroying the tower uses up one objective: with 1 none remain and the level is won, with 2 one
// is left and it is lost. The building row also starts with 1, so a building that counted as an
// objective would show up as a win.
INSTANTIATE_TEST_SUITE_P(Cases, TowerTable,
                         ::testing::Values(TowerCase{"LastTowerWins", "tower", 1, true, false},
                                           TowerCase{"TowerWithObjectivesLeftLoses", "tower", 2, false, true},
                                           TowerCase{"BuildingLeavesTheLevelAlone", "building", 1, false,
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponsTest, ExplosiveProjectileLeavesTheDamageToItsBlast) {
    // The blast is an empty object that harms nothing, so any damage the target hears comes from
    // the rocket itself.
    auto blast = Tpl("Blast", [](engine::GameObject&) {});
    auto fire = [&](bool explosive) {
        auto* target =
            Box("Target", {0, 1, 5}, {1, 1, 1})->AddComponent<MessageLog>()->Listen({"ApplyDamage"});
        auto* go = Make("Rocket");
        go->tag("Rocket");
        go->transform().position({0, 1, 0});
        auto* p = go->AddComponent<Projectile>();
        p->Explosive = explosive;
        p->Explosion = blast;
        RunFor(0.3);
        // The count is read before the target is destroyed, because the log is a component of that
        // target.
        const size_t got = target->Count("ApplyDamage");
        E().Destroy(&target->gameObject());
        // Lets the destruction take effect, so the second run does not meet the first target at
        // the same spot.
        Step();
        return got;
    };
    EXPECT_EQ(fire(false), 1u);
    EXPECT_EQ(fire(true), 0u);
    EXPECT_NE(E().Find("Blast"), nullptr);
}

TEST_F(WeaponsTest, ProjectilesPassTheirShooterAndSpareOtherTargets) {
    auto* shooter = Box("Shooter", {0, 1, 0}, {2, 2, 2});
    auto* stranger =
        Box("Stranger", {0, 1, 4}, {1, 1, 1}, "Friend")->AddComponent<MessageLog>()->Listen({"ApplyDamage"});
    auto* enemy =
        Box("Enemy", {0, 1, 8}, {1, 1, 1}, "Enemy")->AddComponent<MessageLog>()->Listen({"ApplyDamage"});
    // The muzzle is given no offset from its parent, so the rocket starts inside the shooter's own
    // 2-unit box and has to ignore it.
    auto* muzzle = Make("Muzzle", shooter);
    auto* launcher = muzzle->AddComponent<WeaponLauncher>();
    launcher->Missile = Tpl("Rocket", [](engine::GameObject& go) { go.AddComponent<Projectile>(); });
    launcher->TargetTag = {"Enemy"};
    // The second argument is the damage passed to the rocket; the enemy's message at the end
    // reports the same 35.
    launcher->Shoot(0, 35);
    RunFor(0.5);
    EXPECT_EQ(stranger->Count("ApplyDamage"), 0u) << "not one of the target tags";
    EXPECT_EQ(enemy->Count("ApplyDamage"), 0u) << "the stranger stopped the rocket";
    EXPECT_EQ(E().Find("Rocket"), nullptr);
    // With the stranger gone the identical shot gets through, which shows that it was the obstacle
    // and not range or aim that protected the enemy.
    E().Destroy(&stranger->gameObject());
    Step();
    launcher->Shoot(0, 35);
    RunFor(0.5);
    ASSERT_EQ(enemy->Count("ApplyDamage"), 1u);
    EXPECT_EQ(engine::MessageInt(enemy->Last("ApplyDamage")->arg), 35);
}

// ---------------------------------------------------------------- pick-ups and the gun reward

TEST_F(WeaponsTest, PickUpOffersTheGunAndTheRewardSwitchesToIt) {
    LevelManager* level = Level();
    level->GunsRewardPanel = Make("GunsRewardPanel");
    level->GunsRewardPanel->SetActive(false);
    // The list is indexed by the same number as GunNo and the selector, so the pick-up's 3 refers
    // to the fourth model and the fourth gun.
    level->AllGuns = {Make("PickupModel0"), Make("PickupModel1"), Make("PickupModel2"), Make("PickupModel3")};
    Ground();
    Armed a = ArmedPlayer(4);
    auto* pickup = Box("GunPickup", {0, 1, 3}, {1, 2, 1});
    pickup->GetComponent<engine::BoxCollider>()->isTrigger(true);
    pickup->AddComponent<WeaponNo>()->GunNo = 3;
    RunFor(0.6);
    EXPECT_FALSE(level->GunsRewardPanel->activeSelf());
    // Walks the player forward into the trigger, whose near side is at z = 2.5. The panel was
    // still closed before the walk, so standing near the pick-up is not enough.
    E().input().SetAxis("Vertical", 1);
    RunFor(0.6);
    E().input().SetAxis("Vertical", 0);
    EXPECT_EQ(level->weaponNo, 3);
    EXPECT_TRUE(level->GunsRewardPanel->activeSelf());

    // What the rewarded video's completion runs.
    level->GunDisable();
    // No gun is passed in, so the selector has to use the number the pick-up left in the level.
    // The gun in hand disappears at once, and the new one is shown only after its ready wait.
    a.sel->NewGunUnlock();
    EXPECT_EQ(Shown(a), (std::vector<bool>{false, false, false, false}));
    RunFor(0.6);
    EXPECT_EQ(a.sel->currentweapon, 3);
    EXPECT_EQ(Shown(a), (std::vector<bool>{false, false, false, true}));
    EXPECT_FALSE(level->AllGuns[3]->activeSelf());
    EXPECT_TRUE(a.sel->HaveWeapons[3]);
}

// ---------------------------------------------------------------- statistics panel

TEST_F(WeaponsTest, StatisticsBarsFillTowardTheChosenGunAndLandOnIt) {
    E().BeginBatch();
    auto* panel = Make("WeaponSpecsPanel");
    auto* weaponSpecs = panel->AddComponent<WeaponSpecs>();
    weaponSpecs->GunName = Make("Name", panel)->AddComponent<engine::Text>();
    // A text that is certainly not empty, so the check after EndBatch proves that start-up clears
    // it.
    weaponSpecs->GunName->text = "placeholder";
    weaponSpecs->Damage = Make("Damage", panel)->AddComponent<engine::Image>();
    weaponSpecs->Accuracy = Make("Accuracy", panel)->AddComponent<engine::Image>();
    weaponSpecs->FireRate = Make("FireRate", panel)->AddComponent<engine::Image>();
    weaponSpecs->Range = Make("Range", panel)->AddComponent<engine::Image>();
    E().EndBatch();
    EXPECT_EQ(weaponSpecs->GunName->text, "");
    EXPECT_FLOAT_EQ(weaponSpecs->Damage->fillAmount(), 0);
    // FireRate and Range are not set on the item, and the Range bar is expected to stay at 0 to
    // the end.
    auto* item = Make("AK")->AddComponent<WeaponItem>();
    item->Name = "AK";
    item->Damage = 0.8f;
    item->Accuracy = 0.25f;
    weaponSpecs->UpdateStats(item);
    EXPECT_EQ(weaponSpecs->GunName->text, "AK");
    RunFor(1.0);
    // After one second at 0.5 per second this bar is still on its way to 0.8, hence the tolerance
    // for frame steps. Accuracy reached 0.25 after half a second and must have stopped exactly
    // there.
    EXPECT_NEAR(weaponSpecs->Damage->fillAmount(), 0.5f, 0.01f) << "0.5 per second";
    EXPECT_FLOAT_EQ(weaponSpecs->Accuracy->fillAmount(), 0.25f);
    RunFor(1.0);
    // Two seconds at that speed would give 1.0, so an exact 0.8 shows that the bar is stopped at
    // its target and does not overshoot.
    EXPECT_FLOAT_EQ(weaponSpecs->Damage->fillAmount(), 0.8f);
    EXPECT_FLOAT_EQ(weaponSpecs->Range->fillAmount(), 0);
}

}  // namespace
