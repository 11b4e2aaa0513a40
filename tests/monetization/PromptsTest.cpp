// The tracking dialogs and the no-internet dialog.
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/scenedata/loader.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "monetization/prompts/ATTDialog.h"
#include "monetization/prompts/CustomATT.h"
#include "monetization/prompts/NoInternetDialog.h"
#include "services/native_helpers.h"
#include "services/sim/simulated_services.h"
#include "tests/monetization/layer_fixture.h"

namespace layer_test {
namespace {

namespace native = services::native;
using engine::GameObject;
using engine::ScreenOrientation;

// ---------------------------------------------------------------- layouts by orientation

enum class Dialog { ATT, Reminder, NoInternet };

// One row of the layout table. Exactly one layout is expected to show, so false for landscapeShown
// means that the portrait one must be active.
struct LayoutCase {
    Dialog dialog;
    ScreenOrientation orientation;
    bool landscapeShown;
};

// Builds the test's name suffix, for example Reminder_LandscapeLeft. Both tables are indexed by
// the enum's value, so their order has to follow the enumerators. GoogleTest needs each name to be
// unique, so a dialog and orientation pair may appear only once in the suite.
std::string LayoutName(const LayoutCase& c) {
    static const char* const kDialogs[] = {"ATT", "Reminder", "NoInternet"};
    static const char* const kOrientations[] = {"Portrait", "PortraitUpsideDown", "LandscapeLeft",
                                                "LandscapeRight", "AutoRotation"};
    return std::string(kDialogs[static_cast<int>(c.dialog)]) + "_" +
           kOrientations[static_cast<int>(c.orientation)];
}

// GoogleTest finds this by argument lookup and prints the readable name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << LayoutName(c);
}

class Prompts : public LayerFixture {
  protected:
    // The dialog's object with its two layouts, inactive until shown.
    GameObject* Build(Dialog d, GameObject*& portraitOut, GameObject*& landscapeOut) {
        E().BeginBatch();
        // The object hangs under the layer and its name matters: the layer looks for children
        // called ATTDialog and CustomATTReminder when its own references are not set.
        GameObject* go = Make(d == Dialog::ATT        ? "ATTDialog"
                              : d == Dialog::Reminder ? "CustomATTReminder"
                                                      : "NoInternetDialog",
                              &v->gameObject());
        // Switched off before the component is added, so the dialog has both layouts assigned by
        // the time a test first shows it.
        go->SetActive(false);
        portraitOut = Make("portrait", go);
        landscapeOut = Make("landscape", go);
        portraitOut->SetActive(false);
        landscapeOut->SetActive(false);
        switch (d) {
            case Dialog::ATT: {
                auto* c = go->AddComponent<ATTDialog>();
                c->portrait = portraitOut;
                c->landscape = landscapeOut;
                break;
            }
            case Dialog::Reminder: {
                auto* c = go->AddComponent<CustomATT>();
                // This member really is spelled portait, and the scene document further down uses
                // the same spelling as its key.
                c->portait = portraitOut;
                c->landscape = landscapeOut;
                break;
            }
            case Dialog::NoInternet: {
                auto* c = go->AddComponent<NoInternetDialog>();
                c->portrait = portraitOut;
                c->landscape = landscapeOut;
                break;
            }
        }
        E().EndBatch();
        return go;
    }

    // A dialog raised by the interstitial gate with the no-internet check on.
    NoInternetDialog* RaiseNoInternetDialog() {
        GameObject *p, *l;
        GameObject* go = Build(Dialog::NoInternet, p, l);
        // The layer must know the dialog, and the check must be on with the network gone, before
        // the interstitial is asked for. The refused call then returns false and, as a side
        // effect, activates the dialog and slows the game.
        v->NoInternetDialog = go;
        Init();
        v->setEnableNoInternetCheck(true);
        NoNetwork();
        EXPECT_FALSE(v->ShowInterestitial(Vardenix::Placeholders::Menu, "m"));
        return go->GetComponent<NoInternetDialog>();
    }
    void SetUp() override {
        LayerFixture::SetUp();
        sims = std::make_unique<services::sim::SimulatedServices>(E());
    }
    void TearDown() override {
        // The simulated services were built on the engine, so they go before the base fixture
        // tears it down.
        sims.reset();
        LayerFixture::TearDown();
    }
    std::unique_ptr<services::sim::SimulatedServices> sims;
};

class Layouts : public Prompts, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layouts, OneLayoutShowsForTheOrientation) {
    const LayoutCase& c = GetParam();
    // Set before the dialog is shown, because the layout is picked when the dialog comes up and
    // not when it is built.
    E().device().orientation(c.orientation);
    GameObject *portrait, *landscape;
    GameObject* go = Build(c.dialog, portrait, landscape);
    go->SetActive(true);
    Step();  // the tracking dialogs choose in Start
    EXPECT_EQ(landscape->activeSelf(), c.landscapeShown);
    EXPECT_EQ(portrait->activeSelf(), !c.landscapeShown);
}

// The rows pin a difference between the dialogs: ATT shows its landscape layout for both landscape
// orientations, while the reminder and the no-internet dialog do so for LandscapeLeft only and use
// portrait for LandscapeRight.
INSTANTIATE_TEST_SUITE_P(
    Orientation, Layouts,
    ::testing::Values(LayoutCase{Dialog::ATT, ScreenOrientation::Portrait, false},
                      LayoutCase{Dialog::ATT, ScreenOrientation::PortraitUpsideDown, false},
                      LayoutCase{Dialog::ATT, ScreenOrientation::LandscapeLeft, true},
                      LayoutCase{Dialog::ATT, ScreenOrientation::LandscapeRight, true},
                      LayoutCase{Dialog::Reminder, ScreenOrientation::LandscapeLeft, true},
                      LayoutCase{Dialog::Reminder, ScreenOrientation::LandscapeRight, false},
                      LayoutCase{Dialog::Reminder, ScreenOrientation::Portrait, false},
                      LayoutCase{Dialog::NoInternet, ScreenOrientation::LandscapeLeft, true},
                      LayoutCase{Dialog::NoInternet, ScreenOrientation::LandscapeRight, false},
                      LayoutCase{Dialog::NoInternet, ScreenOrientation::Portrait, false}),
    [](const auto& info) { return LayoutName(info.param); });

// ---------------------------------------------------------------- no-internet dialog

TEST_F(Prompts, RetryWithoutNetworkOpensWifiSettingsAndKeepsTheGameSlowed) {
    NoInternetDialog* dialog = RaiseNoInternetDialog();
    ASSERT_TRUE(dialog->gameObject().activeSelf());
    // Raising the dialog drops the time scale to 0.1, and a retry that finds no network must leave
    // it there.
    EXPECT_FLOAT_EQ(E().time().timeScale(), 0.1f);
    dialog->retry();
    EXPECT_EQ(sims->platform().wifiSettingsOpened(), 1);
    EXPECT_TRUE(dialog->gameObject().activeSelf());
    EXPECT_TRUE(dialog->landscape->activeSelf());
    EXPECT_FLOAT_EQ(E().time().timeScale(), 0.1f);
}

TEST_F(Prompts, RetryWithNetworkRestoresTheGamesOwnSpeedAndStartsFirebaseAgain) {
    // The speed to return to is whatever the game had when the dialog came up. Zero covers a game
    // that was already paused, which must come back paused and not at normal speed.
    for (float before : {0.0f, 1.0f, 0.5f}) {
        SCOPED_TRACE(before);
        // Has to precede the raise, since that is when the dialog's slowdown replaces the value.
        E().time().timeScale(before);
        std::vector<bool> starts;
        // A new list and starter for each pass, so the final comparison sees only the starts of
        // that pass.
        v->SetFirebaseStarter([&](bool wasInternetOff) { starts.push_back(wasInternetOff); });
        NoInternetDialog* dialog = RaiseNoInternetDialog();
        // Further refusals while the dialog is up do not overwrite the speed to go back to.
        v->showRewardedVideoAds(Vardenix::Placeholders::Reward, "r", [] {});
        Network();
        GameObject* layout = dialog->landscape;
        dialog->retry();
        EXPECT_FALSE(layout->activeSelf());
        EXPECT_FALSE(dialog->gameObject().activeSelf());
        EXPECT_FLOAT_EQ(E().time().timeScale(), before);
        // The start comes after more than 0.25 and within 0.35 seconds at all three speeds. At
        // speed 0 a wait measured in scaled time would never end, so this delay must not depend on
        // the time scale.
        RunFor(0.25);
        EXPECT_TRUE(starts.empty());
        RunFor(0.1);
        // Exactly one start, with wasInternetOff true to tell it from an ordinary one.
        EXPECT_EQ(starts, (std::vector<bool>{true}));
        // Removes this pass's dialog, and the step lets the removal take effect before the next
        // pass builds another under the same layer.
        E().Destroy(&dialog->gameObject());
        Step();
    }
}

TEST_F(Prompts, DisablingADialogThatWasNeverRaisedLeavesTheSpeedAlone) {
    // With the speed at 0, a restore that wrote some other speed without a dialog having been
    // raised would show at once.
    E().time().timeScale(0);
    v->disableNoInternetDialog();
    EXPECT_FLOAT_EQ(E().time().timeScale(), 0.0f);
}

TEST_F(Prompts, QuitSendsItsEventAndQuits) {
    NoInternetDialog* dialog = RaiseNoInternetDialog();
    // Drops whatever was recorded while the dialog was being raised, so the exact comparison
    // covers the quit alone.
    events.clear();
    dialog->quite();
    EXPECT_EQ(events, (std::vector<std::string>{"AppQuitNoInternet"}));
    EXPECT_TRUE(E().quitRequested());
}

TEST_F(Prompts, MissingWifiHelperIsLoggedAndTheDialogStays) {
    // The retry then fails inside the native call. The exception's text must end up in the log,
    // and the dialog must stay so that the player can try again.
    sims->platform().setHelperMissing(native::kWifiHelper, true);
    NoInternetDialog* dialog = RaiseNoInternetDialog();
    dialog->retry();
    EXPECT_TRUE(
        log().Contains("Error opening Android WiFi settings: java.lang.ClassNotFoundException: "
                       "com.util.sdk.helpers.WifiHelper"));
    EXPECT_TRUE(dialog->gameObject().activeSelf());
}

// ---------------------------------------------------------------- tracking permission

TEST_F(Prompts, TrackingAnswerRequestsFirebaseUnlessItIsTheNoAnswerMarker) {
    // 100 is the marker for no answer: the line is logged as for any status, but Firebase is not
    // requested. The 2 that follows does request it, and the log count is cumulative, hence 1 and
    // then 2.
    v->ATTStatusRecieved(100);
    EXPECT_FALSE(v->StartFirebaseInitialization);
    EXPECT_EQ(log().Count(Line("ATT", "ByeBrew Initiated...")), 1u);
    v->ATTStatusRecieved(2);
    EXPECT_TRUE(v->StartFirebaseInitialization);
    EXPECT_EQ(log().Count(Line("ATT", "ByeBrew Initiated...")), 2u);
}

TEST_F(Prompts, AttOkOnAndroidOnlyCloses) {
    GameObject *p, *l;
    GameObject* go = Build(Dialog::ATT, p, l);
    go->SetActive(true);
    go->GetComponent<ATTDialog>()->OnOkPressed();
    EXPECT_TRUE(log().Contains(Line("ATT", "Showing ATT Dialog.")));
    EXPECT_FALSE(go->activeSelf());
    // A tracking answer would reach the layer in a later frame, so the flag is read only after one
    // has passed.
    Step();
    EXPECT_FALSE(v->StartFirebaseInitialization);
}

TEST_F(Prompts, AppSettingsButtonLogsAndClosesTheReminder) {
    GameObject *p, *l;
    GameObject* reminder = Build(Dialog::Reminder, p, l);
    reminder->SetActive(true);
    // The reminder is handed to the layer directly, so closing it needs no search among the
    // children.
    v->CustomATTReminder = reminder;
    v->showAppSettings();
    EXPECT_TRUE(log().Contains(Line("ATT", "Opening app settings from the ATT reminder.")));
    EXPECT_FALSE(reminder->activeSelf());
}

TEST_F(Prompts, LostReferencesAreFoundAgainUnderTheLayer) {
    GameObject *p, *l;
    GameObject* att = Build(Dialog::ATT, p, l);
    GameObject* reminder = Build(Dialog::Reminder, p, l);
    reminder->SetActive(true);
    // Neither reference was set on the layer, so this call has to look for both dialogs itself. It
    // stores what it finds, logs each substitution and then hides the reminder.
    v->closeAppTrackingDialogue();
    EXPECT_EQ(v->ATTDialog, att);
    EXPECT_EQ(v->CustomATTReminder, reminder);
    EXPECT_FALSE(reminder->activeSelf());
    EXPECT_TRUE(log().Contains(Line("ATT", "ATTDialog was not set; using the child ATTDialog")));
    EXPECT_TRUE(
        log().Contains(Line("ATT", "CustomATTReminder was not set; using the child CustomATTReminder")));
}

TEST_F(Prompts, LostReferencesFallBackToTheChildsName) {
    // A bare object without a CustomATT component, so only its name can identify it. There is no
    // ATTDialog child here, and that reference stays null.
    GameObject* reminder = Make("CustomATTReminder", &v->gameObject());
    v->closeAppTrackingDialogue();
    EXPECT_EQ(v->CustomATTReminder, reminder);
    EXPECT_EQ(v->ATTDialog, nullptr);
    EXPECT_FALSE(reminder->activeSelf());
}

// ---------------------------------------------------------------- the reminder's buttons

// Stands for whatever the scene once bound the reminder's buttons to.
struct AttTargetStandIn : engine::Component {
    // Lets a test tell that a click reached this object and not the facade.
    int closes = 0;
    void showAppSettings() {}
    void closeAppTrackingDialogue() { ++closes; }
};

// Registers the operations under the names that the scene's onClick entries use, such as
// @Alive#AttTargetStandIn.closeAppTrackingDialogue.
IRONVALE_COMPONENT(AttTargetStandIn) {
    type.Operation("showAppSettings", &AttTargetStandIn::showAppSettings);
    type.Operation("closeAppTrackingDialogue", &AttTargetStandIn::closeAppTrackingDialogue);
}

// Settings and Close call into Gone, which SetUp destroys, so those calls lose their target. Close
// also has a call on Other that stays valid, and Live is bound to Alive throughout. The reminder
// starts inactive so that its bindings are first examined when a test activates it.
const char* kReminderScene = R"({"format": "scene/1", "name": "Reminder", "buildIndex": 0, "objects": [
  {"id": "Gone", "c": [{"type": "AttTargetStandIn"}]},
  {"id": "Alive", "c": [{"type": "AttTargetStandIn"}]},
  {"id": "Other"},
  {"id": "CustomATTReminder", "active": false, "c": [{"type": "CustomATT", "portait": "@P", "landscape": "@L"}],
   "children": [
     {"id": "P", "active": false}, {"id": "L", "active": false},
     {"id": "Settings", "c": [{"type": "Button", "onClick": [{"call": "@Gone#AttTargetStandIn.showAppSettings"}]}]},
     {"id": "Close", "c": [{"type": "Button", "onClick": [
       {"call": "@Other.SetActive", "args": [false]},
       {"call": "@Gone#AttTargetStandIn.closeAppTrackingDialogue"}]}]},
     {"id": "Live", "c": [{"type": "Button", "onClick": [{"call": "@Alive#AttTargetStandIn.closeAppTrackingDialogue"}]}]}
   ]}]})";

// Loads the reminder from a scene document instead of building it in code, because the tests need
// buttons with serialized bindings whose target has since disappeared.
class ReminderButtons : public Prompts {
  protected:
    void SetUp() override {
        Prompts::SetUp();
        // mkdtemp overwrites the X characters in place, so the template must be a writable array;
        // dir_ keeps a copy of the resulting path for the cleanup.
        char tmpl[] = "/tmp/ironvale-prompts-XXXXXX";
        dir_ = mkdtemp(tmpl);
        engine::ContentLibrary::Install(E(), dir_).BuildSceneDocument(nlohmann::json::parse(kReminderScene),
                                                                      "reminder");
        // The argument asks for inactive objects too, as the scene leaves the reminder switched
        // off.
        reminder = &E().FindObjectsOfType<CustomATT>(true).at(0)->gameObject();
        // The bound object goes away before the reminder is first shown.
        E().Destroy(E().Find("Gone"));
        // Lets the destruction take effect, so that Gone is really absent when the reminder is
        // first shown.
        Step();
    }
    void TearDown() override {
        // The engine, which has the directory installed as content, is taken down before the
        // directory is deleted.
        Prompts::TearDown();
        std::filesystem::remove_all(dir_);
    }
    engine::Button* ButtonOf(const char* name) {
        return reminder->transform().Find(name)->gameObject().GetComponent<engine::Button>();
    }
    GameObject* reminder = nullptr;
    std::string dir_;
};

TEST_F(ReminderButtons, BindingsWithoutATargetGoToTheFacade) {
    // This reminder comes from the scene and is not a child of the layer, so the layer has to be
    // told about it before its close call can hide it.
    v->CustomATTReminder = reminder;
    reminder->SetActive(true);
    EXPECT_TRUE(log().Contains(Line(
        "CustomATT", "Button Settings had no target for showAppSettings; bound to Vardenix at run time.")));
    EXPECT_TRUE(log().Contains(
        Line("CustomATT",
             "Button Close had no target for closeAppTrackingDialogue; bound to Vardenix at run time.")));
    EXPECT_FALSE(log().ContainsSubstring("Button Live")) << "a live binding is left alone";

    ASSERT_TRUE(ButtonOf("Settings")->Click());
    // One line for one click: the repaired binding calls the facade once.
    EXPECT_EQ(log().Count(Line("ATT", "Opening app settings from the ATT reminder.")), 1u);
    EXPECT_FALSE(reminder->activeSelf());

    reminder->SetActive(true);
    ASSERT_TRUE(ButtonOf("Close")->Click());
    EXPECT_FALSE(reminder->activeSelf());
    // Find passes over inactive objects, so a null result shows that the button's first call,
    // SetActive(false) on Other, still ran.
    EXPECT_FALSE(E().Find("Other")) << "the other call of the button stays bound";

    reminder->SetActive(true);
    ASSERT_TRUE(ButtonOf("Live")->Click());
    EXPECT_EQ(E().Find("Alive")->GetComponent<AttTargetStandIn>()->closes, 1);
    EXPECT_TRUE(reminder->activeSelf());
}

TEST_F(ReminderButtons, WithoutTheFacadeCloseHidesOnlyTheReminder) {
    // The facade has to be gone before the reminder is activated, since activation is when lost
    // bindings are given a new target.
    E().Destroy(&v->gameObject());
    Step();
    reminder->SetActive(true);
    ASSERT_TRUE(ButtonOf("Settings")->Click());
    EXPECT_TRUE(reminder->activeSelf()) << "app settings need the facade";
    // Close still works without the layer because the reminder can hide itself, whereas the
    // Settings click above had no visible effect.
    ASSERT_TRUE(ButtonOf("Close")->Click());
    EXPECT_FALSE(reminder->activeSelf());
}

}  // namespace
}  // namespace layer_test
