// The start-up in the splash scene over the simulated services: counters, consent, the Firebase chain
// and the single hand-over to the ad networks, whatever the services do.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/culture.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "tests/monetization/startup_fixture.h"

namespace {

using namespace startup_test;
using services::sim::Delivery;
using services::sim::TaskOutcome;

// An empty subclass gives these tests their own suite name on the shared fixture. The order inside
// a test matters: simulators, store and config are scripted first, then Boot() loads the scene and
// runs the first frame.
class Startup : public StartupFixture {};

TEST_F(Startup, FirstRunCountsSessionOneDayZeroAndLaterRunsCountOn) {
    Detach();
    // The simulators are built on the current engine, so they are detached before it is replaced
    // and attached again to the new one.
    UseStoreOnDisk();  // a new engine over a store file
    Attach();
    // Editing the config after Attach() still works, because the resource loader dumps it when it
    // is called. With the launch ad set to session 2, session 1 has none.
    NoLaunchAdInFirstSession();
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    EXPECT_EQ(V()->SDKsessionNumber, 1);
    EXPECT_EQ(V()->UserDayPlayingTheGame, 0);
    EXPECT_EQ(E().store().GetInt("SDKsessionNumber"), 1);
    EXPECT_EQ(E().store().GetString("FirstSessionDate"), "1/5/2026 12:00:00 PM");
    EXPECT_TRUE(log().Contains("Vardenix: Vardenix : User Play Day is 0"));
    // No launch ad in this session: the menu follows a network's start.
    EXPECT_EQ(MenuReason(), "DelayedLoadMenu");
    RunFor(2);
    E().SetApplicationPause(true);
    // In a first run the base total is zero, so the value saved at the pause is simply the time
    // since this engine started.
    const double firstRun = std::stod(E().store().GetString("TotalUserPlaytimeSeconds"));
    EXPECT_NEAR(firstRun, Now(), 0.05);

    Relaunch();
    // From 5 January 12:00 to 8 January 11:00 is 2 days and 23 hours, which counts as 2.
    // Subtracting calendar dates would give 3 and fail here.
    E().fakeWallClock()->SetLocal({2026, 1, 8, 11, 0, 0, 0});  // not quite three days later
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    EXPECT_EQ(V()->SDKsessionNumber, 2);
    EXPECT_EQ(V()->UserDayPlayingTheGame, 2);
    EXPECT_EQ(E().store().GetString("FirstSessionDate"), "1/5/2026 12:00:00 PM");
    // The earlier total is loaded as a base and stays apart from this run's own time.
    EXPECT_DOUBLE_EQ(V()->_baseTotalSeconds, firstRun);
    RunFor(1);
    // This pause forces a save before the one at quit. If a save added the running time to the
    // stored value instead of to the base, the first second would be counted twice and the last
    // check would fail.
    E().SetApplicationPause(true);
    E().SetApplicationPause(false);
    RunFor(1);
    E().Quit();
    // Every save writes the whole total, earlier runs included.
    EXPECT_NEAR(std::stod(E().store().GetString("TotalUserPlaytimeSeconds")), firstRun + Now(), 0.05);
}

TEST_F(Startup, UnreadablePlayTimeAndFirstDateCountAsNothing) {
    // A parser that stops at the comma would read 12, and one that skips it would read 125. The
    // expected 0 shows that the text is rejected as a whole.
    E().store().SetString("TotalUserPlaytimeSeconds", "12,5");
    E().store().SetString("FirstSessionDate", "5 January");
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    EXPECT_EQ(V()->_baseTotalSeconds, 0);
    EXPECT_EQ(V()->UserDayPlayingTheGame, 0);
    EXPECT_TRUE(log().ContainsSubstring("Vardenix: Vardenix : Exception in Day Calculation : "));
}

// A first-session date written by another culture or an older version still counts the days.
struct StoredDateCase {
    const char* culture;
    // The exact text put in the store. It must come through the boot unchanged, even when it was
    // read through a fallback form.
    const char* stored;
    // Whole days elapsed, with the rest dropped: 02.01.2026 12:00:00 is exactly 3 days back, while
    // 1/2/2026 11:59:59 PM is 2 days and 12 hours back and gives 2.
    int days;
};

class StoredFirstDate : public StartupFixture, public ::testing::WithParamInterface<StoredDateCase> {};

// The order of the forms matters. 02.01.2026 means 2 January in German, but month first it would
// be 1 February, after the current date. 12/25/2025 has no valid German reading, as there is no
// month 25, so it falls through to the invariant form.
TEST_P(StoredFirstDate, IsReadInTheDeviceCultureThenTheInvariantAndIsoForms) {
    // The culture has to be in place before Boot(), since the stored date is read during the
    // start-up. The lookup result is dereferenced directly, so a case must name a culture the
    // engine knows.
    E().application().culture(*engine::Culture::Named(GetParam().culture));
    E().store().SetString("FirstSessionDate", GetParam().stored);
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    EXPECT_EQ(V()->UserDayPlayingTheGame, GetParam().days);
    EXPECT_EQ(E().store().GetString("FirstSessionDate"), GetParam().stored) << "written once only";
    EXPECT_FALSE(log().ContainsSubstring("Exception in Day Calculation"));
}

// The clock reads 5 January 2026, 12:00 local time.
INSTANTIATE_TEST_SUITE_P(Forms, StoredFirstDate,
                         ::testing::Values(StoredDateCase{"de-DE", "02.01.2026 12:00:00", 3},
                                           StoredDateCase{"en-US", "1/2/2026 11:59:59 PM", 2},
                                           StoredDateCase{"de-DE", "12/25/2025 08:00:00", 11},  // invariant
                                           StoredDateCase{"de-DE", "2025-12-25 08:00:00",
                                                          11},  // the form an older version wrote
                                           StoredDateCase{"ja-JP", "2025-12-25T08:00:00", 11}));

struct TimeOfDayCase {
    int hour, minute;
    // The full event name. It must begin with the 13 characters of "TimeOfTheDay_", because the
    // test cuts that many off to get the logged text.
    const char* event;
};

// GoogleTest finds this overload by argument type and uses it to show a readable time for a case.
// Only the minute is padded, so ten past midnight prints as 0:10.
void PrintTo(const TimeOfDayCase& c, std::ostream* os) {
    *os << c.hour << ":" << (c.minute < 10 ? "0" : "") << c.minute;
}

class TimeOfDay : public StartupFixture, public ::testing::WithParamInterface<TimeOfDayCase> {};

TEST_P(TimeOfDay, SentOnceWhenTheRemoteValuesAreApplied) {
    // The hour is read during the start-up, so the clock is set before Boot().
    E().fakeWallClock()->SetLocal({2026, 1, 5, GetParam().hour, GetParam().minute, 0, 0});
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    RunFor(2);
    const auto sent = sims->analyticsLog().events("firebase", GetParam().event);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].params.empty());
    // Skipping 13 characters turns "TimeOfTheDay_GameStart_09_12_PM" into "GameStart_09_12_PM",
    // the part the log line carries.
    EXPECT_TRUE(log().ContainsSubstring(std::string("Game session started at: ") + (GetParam().event + 13)));
}

// The cases sit on the edges of the time slots. 9:00 already belongs to 09_12_AM and 11:59 still
// does, while 12:00 opens 12_03_PM, so a slot includes its start and excludes its end.
INSTANTIATE_TEST_SUITE_P(Hours, TimeOfDay,
                         ::testing::Values(TimeOfDayCase{23, 30, "TimeOfTheDay_GameStart_09_12_PM"},
                                           TimeOfDayCase{0, 10, "TimeOfTheDay_GameStart_12_03_AM"},
                                           TimeOfDayCase{9, 0, "TimeOfTheDay_GameStart_09_12_AM"},
                                           TimeOfDayCase{12, 0, "TimeOfTheDay_GameStart_12_03_PM"},
                                           TimeOfDayCase{11, 59, "TimeOfTheDay_GameStart_09_12_AM"}),
                         [](const auto& info) {
                             // Padding keeps the generated names uniform, for example At0900 and
                             // At0010. GoogleTest needs them unique and free of characters such as
                             // the colon.
                             auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
                             return "At" + two(info.param.hour) + two(info.param.minute);
                         });

TEST_F(Startup, ConsentAnswerAfterTheLimitChangesNothing) {
    sims->consent().setFormRequired(true);
    // The update answers 6 s after it is requested, later than the 5 s consent limit. A form is
    // required as well, so an answer that was still heeded would show itself by opening one.
    sims->consent().setUpdate({std::nullopt, Delivery::AfterSeconds(6)});
    sims->consent().setForm(
        {std::nullopt, services::ump::ConsentStatus::Required, true, Delivery::NextFrame()});
    Boot();
    // This stops after the limit has passed but before the answer can have come, so the flag
    // checked next is the work of the limit alone.
    RunFor(5.5);
    EXPECT_TRUE(V()->ConsentFailSafeApplied);
    EXPECT_TRUE(log().Contains("Vardenix: Vardenix : Consent Fail Safe Applied."));
    ASSERT_TRUE(RunToMainMenu());
    // Runs on past the late answer. The counts below would reveal a form opened by it or a second
    // Firebase start.
    RunFor(3);
    EXPECT_EQ(Calls("consent", "update"), 1u);
    EXPECT_EQ(sims->consent().formsShown(), 0);
    EXPECT_TRUE(V()->consentValue);
    EXPECT_EQ(Calls("firebase.app", "checkAndFixDependenciesAsync"), 1u);
}

TEST_F(Startup, ConsentFormLeavingAdsRefusedStillStartsFirebaseWithConsentRefused) {
    sims->consent().setFormRequired(true);
    // The status is Obtained, as in the test of the answered form, but the third value is false
    // instead of true. The status alone must therefore not grant consent.
    sims->consent().setForm(
        {std::nullopt, services::ump::ConsentStatus::Obtained, false, Delivery::AfterSeconds(0.5)});
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    EXPECT_EQ(sims->consent().formsShown(), 1);
    EXPECT_FALSE(V()->consentValue);
    EXPECT_FALSE(V()->ConsentFailSafeApplied);
    const auto consent = sims->analytics().consent();
    // The recorded consent is dereferenced below, so the test has to stop here if none was ever
    // set.
    ASSERT_TRUE(consent);
    EXPECT_EQ(consent->at(services::firebase::ConsentType::AdPersonalization),
              services::firebase::ConsentStatus::Denied);
    EXPECT_EQ(sims->max().hasUserConsent(), false);
}

TEST_F(Startup, RequiredFormAnsweredMakesConsentFollowTheStatus) {
    sims->consent().setFormRequired(true);
    sims->consent().setForm(
        {std::nullopt, services::ump::ConsentStatus::Obtained, true, Delivery::AfterSeconds(0.5)});
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    EXPECT_TRUE(V()->consentValue);
    EXPECT_TRUE(log().Contains("Vardenix: Vardenix : LoadAndShowConsentFormIfRequired"));
    const auto params = sims->consent().lastParameters();
    ASSERT_TRUE(params);
    // The user was not found to be a child, so the consent request must not carry the under-age
    // tag.
    EXPECT_FALSE(params->tagForUnderAgeOfConsent);
}

TEST_F(Startup, SecondFirebaseRequestIsOnlyLogged) {
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    // The call only places a request, which is picked up by the frame loop. That is why frames are
    // stepped before the log is checked.
    V()->StartFirebaseInitializations();
    Step(2);
    // Six seconds outlast the 0.3 s wait before Firebase and its 5 s back-up timer, so a second
    // start would have shown up in the counts by then.
    RunFor(6);
    EXPECT_EQ(
        log().Count(
            "Vardenix: Vardenix : Firebase initialization already requested, ignoring duplicate request."),
        1u);
    EXPECT_EQ(Calls("firebase.app", "checkAndFixDependenciesAsync"), 1u);
    EXPECT_EQ(log().Count("Vardenix: FirebaseManager : Call Sent to Initialize Firebase Method"), 1u);
}

// How long the age helper takes; it never answers when absent, and the check then waits out its 3 s.
class NoConnection : public StartupFixture, public ::testing::WithParamInterface<std::optional<double>> {};

TEST_P(NoConnection, MainMenuComesUpRightAfterTheAgeCheckAndTheTwoWaits) {
    sims->platform().setOnline(false);
    services::sim::AgeAnswer silent;
    silent.delivery = Delivery::Never();
    if (GetParam())
        AgeAnswer(false, *GetParam());
    else
        sims->platform().setAgeAnswer(silent);
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    // The age answer (3 s at most), 0.3 s before the Firebase start-up, 0.5 s before the hand-over, frames.
    EXPECT_LE(Now(), GetParam().value_or(3.0) + 0.3 + 0.5 + 0.1);
    EXPECT_EQ(MenuReason(), "FailSafeAppOpenAd");
    EXPECT_TRUE(log().Contains("Vardenix: Vardenix : Calling Start Logic From InternetCheck."));
    // Without a connection the path goes from the age check to the hand-over, with no consent
    // request and no Firebase dependency check in between.
    EXPECT_EQ(Calls("consent", "update"), 0u);
    EXPECT_EQ(Calls("firebase.app", "checkAndFixDependenciesAsync"), 0u);
    // A helper that never answers leaves the user treated as an adult.
    EXPECT_FALSE(V()->UserTypeChild);
}

INSTANTIATE_TEST_SUITE_P(AgeHelper, NoConnection, ::testing::Values(std::optional<double>(2.5), std::nullopt),
                         [](const ::testing::TestParamInfo<std::optional<double>>& info) {
                             // An optional converts to true when it holds a value, so the case
                             // with a delay is "Answers" and the empty one "Silent".
                             return std::string(info.param ? "Answers" : "Silent");
                         });

// ---------------------------------------------------------------- every way the Firebase chain ends

struct ChainCase {
    const char* name;
    // Runs after the simulators are attached and before Boot(), so it can replace both their
    // answers and entries of the registry.
    std::function<void(StartupFixture&)> script;
    // The place named in the hand-over's log line, without the full stop that the test appends.
    const char* callingPlace;
    // Whether the remote values were applied by the end of the run. This is separate from who
    // handed over: a slow fetch loses to the back-up timer and is still applied.
    bool remoteApplied;
};

void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

class FirebaseChain : public StartupFixture, public ::testing::WithParamInterface<ChainCase> {
  protected:
    void SetUp() override {
        // The base set-up creates the simulators and the registry, so it must come before the
        // script that changes them.
        StartupFixture::SetUp();
        GetParam().script(*this);
    }
};

// Remote Config whose instance lookup throws.
struct ThrowingRemoteConfig : services::firebase::RemoteConfig {
    // Throwing here differs from a lookup that finds no instance: the first ends at
    // "DependencyCheckException", the second at "RemoteNull".
    std::shared_ptr<services::firebase::RemoteConfigInstance> defaultInstance() override {
        throw std::runtime_error("remote config exploded");
    }
};

TEST_P(FirebaseChain, HandsOverExactlyOnceNamingWhereItStopped) {
    Boot();
    ASSERT_TRUE(RunToMainMenu(20));
    // Eight more seconds take in the 5 s back-up timer and the slowest scripted fetch of 6 s, so a
    // second hand-over has time to happen and be counted.
    RunFor(8);
    const std::string place = GetParam().callingPlace;
    EXPECT_EQ(log().Count("Vardenix: Vardenix : Calling Start Logic From " + place + "."), 1u);
    // The line above counts one calling place. This one counts the hand-overs that got through,
    // whichever place they came from.
    EXPECT_EQ(log().Count("Vardenix: Vardenix : CanCallStartupScene from Call from Timer Logic"), 1u);
    // One MAX start and one AdMob start add up to 2, and a repeated hand-over would raise the sum.
    EXPECT_EQ(sims->calls().count("max", "initializeSdk") + sims->calls().count("admob", "initialize"), 2u)
        << "the networks start once";
    EXPECT_FALSE(FirebaseManager::Instance().canCallStartUpScene);
    EXPECT_EQ(FirebaseManager::Instance()._FirebaseOkToUse, GetParam().remoteApplied);
    // MenuReason() is empty both for no switch and for more than one, so a non-empty text proves a
    // single switch to the menu.
    EXPECT_NE(MenuReason(), "");
}

// The cases follow the chain in order: dependencies, instance lookup, defaults, fetch, activation.
// Each one stops it at one step, and the last two leave it to the back-up timer.
INSTANTIATE_TEST_SUITE_P(
    Paths, FirebaseChain,
    ::testing::Values(
        ChainCase{"Normal", [](StartupFixture&) {}, "NormalOperation", true},
        ChainCase{"DependenciesMissing",
                  [](StartupFixture& f) {
                      f.sims->firebaseApp().setDependencies(
                          {services::firebase::DependencyStatus::UnavailableMissing});
                  },
                  "DependancyFailed", false},
        ChainCase{"NoRemoteInstance",
                  [](StartupFixture& f) { f.sims->remoteConfig().setInstanceAvailable(false); }, "RemoteNull",
                  false},
        ChainCase{"InstanceLookupThrows",
                  [](StartupFixture& f) {
                      // Vardenix was given the address of this registry, so swapping the entry
                      // before Boot() is enough to put the throwing lookup in its path.
                      f.registry.firebaseRemoteConfig = std::make_shared<ThrowingRemoteConfig>();
                  },
                  "DependencyCheckException", false},
        ChainCase{"DefaultsFaulted",
                  [](StartupFixture& f) {
                      f.sims->remoteConfig().setSetDefaults(TaskOutcome::Faulted("disk full"));
                  },
                  "RemoveFaulted", false},
        ChainCase{"DefaultsThrow",
                  [](StartupFixture& f) {
                      // A faulted outcome and a thrown one are handled apart for the same step:
                      // the faulted defaults end at "RemoveFaulted", these at "RemoteException".
                      f.sims->remoteConfig().setSetDefaults(TaskOutcome::Throws("bad defaults"));
                  },
                  "RemoteException", false},
        ChainCase{"FetchFaulted",
                  [](StartupFixture& f) { f.sims->remoteConfig().setFetch(TaskOutcome::Faulted("timeout")); },
                  "FetchFaulted", false},
        ChainCase{
            "FetchCanceled",
            [](StartupFixture& f) { f.sims->remoteConfig().setFetch(TaskOutcome::Canceled("canceled")); },
            "FetchFaulted", false},
        ChainCase{
            "ActivateFaulted",
            [](StartupFixture& f) { f.sims->remoteConfig().setActivate(TaskOutcome::Faulted("stale")); },
            "ActiveFaulted", false},
        ChainCase{"DependenciesNeverAnswer",
                  [](StartupFixture& f) {
                      // The status is good but never delivered, so no step of the chain can report
                      // an end and the back-up timer has to hand over.
                      f.sims->firebaseApp().setDependencies(
                          {services::firebase::DependencyStatus::Available, Delivery::Never()});
                  },
                  "FirebaseFailed", false},
        // The back-up timer hands over first; the remote values still arrive and are applied.
        ChainCase{"FetchSlowerThanTheBackup",
                  [](StartupFixture& f) {
                      // The 6 s fetch outlasts the 5 s timer, which gives the unusual pair of
                      // "FirebaseFailed" as the place and applied remote values.
                      f.sims->remoteConfig().setFetch(TaskOutcome::Ok(Delivery::AfterSeconds(6)));
                  },
                  "FirebaseFailed", true}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// The late chain still logs its call from NormalOperation, but the check that lets a single
// hand-over through refuses it. The refusal line, counted once, is the proof.
TEST_F(Startup, LateRemoteValuesCannotHandOverASecondTime) {
    sims->remoteConfig().setFetch(TaskOutcome::Ok(Delivery::AfterSeconds(6)));
    Boot();
    RunFor(12);
    EXPECT_TRUE(log().Contains("Vardenix: Vardenix : Calling Start Logic From NormalOperation."));
    EXPECT_EQ(
        log().Count(
            "Vardenix: Vardenix : Cannot Call StartOpenAdLogic because of the check.: Call from Timer Logic"),
        1u);
}

TEST_F(Startup, ChildSkipsConsentAndStartsAnalyticsWithConsentDenied) {
    AgeAnswer(true);
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    EXPECT_TRUE(V()->UserTypeChild);
    EXPECT_FALSE(V()->consentValue);
    EXPECT_FALSE(V()->EnableByteBrew);
    // A child is refused consent without being asked, so not even the consent update goes out.
    EXPECT_EQ(Calls("consent", "update"), 0u);
    EXPECT_TRUE(
        log().Contains("Vardenix: Vardenix : User is Child, Consent Value False NO CMP will be shown."));
    const auto consent = sims->analytics().consent();
    ASSERT_TRUE(consent);
    EXPECT_EQ(consent->at(services::firebase::ConsentType::AnalyticsStorage),
              services::firebase::ConsentStatus::Denied);
    const auto options = sims->solarEngine().lastOptions();
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->kidsAppEnabled);
    EXPECT_FALSE(options->adPersonalizationEnabled);
}

TEST_F(Startup, MissingSolarEngineKeyQuits) {
    // The ID comes with the scene, so it is cleared after the load and before the components
    // start.
    afterLoad = [this] { V()->SolarEngineID.clear(); };
    Boot();
    RunFor(1);
    // Quitting is recorded as a request and the frames go on, which lets the test check that Solar
    // Engine was not initialised afterwards.
    EXPECT_TRUE(E().quitRequested());
    EXPECT_TRUE(log().ContainsSubstring("Solar Engine ID not Provided. Crashed."));
    EXPECT_EQ(Calls("solarengine", "initialize"), 0u);
}

TEST_F(Startup, SolarEngineStartsOnceFromItsChildObject) {
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    EXPECT_TRUE(V()->SolarEngineObj->activeSelf());
    EXPECT_TRUE(log().Contains("Vardenix: Vardenix : SolarEngine Enabled"));
    EXPECT_EQ(Calls("solarengine", "initialize"), 1u);
    EXPECT_EQ(Vardenix_SolarEngine::Instance()->gameObject().name(), "SolarEngineObj");
}

TEST_F(Startup, MainMenuNeedsTheBackgroundLoad) {
    // No scene has this name, so the background load gives no operation. The later switch then has
    // nothing to activate and logs the error instead.
    afterLoad = [this] { V()->MainMenuSceneName = "NoSuchScene"; };
    Boot();
    // A fixed run replaces the usual wait for the menu, because the menu never comes here.
    RunFor(8);
    EXPECT_FALSE(InMainMenu());
    EXPECT_TRUE(log().ContainsSubstring("Setting Main Menu Error : SceneSwitchasyncOperation is Null from "));
}

TEST_F(Startup, SecondMainMenuLoadIsRefused) {
    Boot();
    Step();
    // The start-up has already begun the background load, so this direct call must leave that
    // operation in place and not begin another. The single load line below confirms it.
    V()->LoadSceneForMainMenu();
    EXPECT_TRUE(log().Contains("Vardenix: Vardenix : SceneSwitchasyncOperation is Not Null."));
    EXPECT_EQ(log().Count("Vardenix: Vardenix : Call sent to Load Main Menu Scene."), 1u);
}

TEST_F(Startup, FocusChangesAfterTheFirstAreHandled) {
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    // The first focus change is counted but not acted on, so it has to be spent before the
    // background and return can be tested.
    E().SetApplicationFocus(true);  // the launch's own
    E().SetApplicationFocus(false);
    EXPECT_TRUE(log().Contains("Vardenix: Vardenix : The App is in Bckground"));
    V()->pauseOpenAds = true;
    E().SetApplicationFocus(true);
    EXPECT_TRUE(
        log().Contains("Vardenix: Vardenix : Cannot Show Open Ads because they are Temporarily Disabled."));
    // The pause of open ads ends by itself after the return of focus: it still holds at 7.5 s and
    // is gone at 8.5 s.
    RunFor(7.5);
    EXPECT_TRUE(V()->pauseOpenAds);
    RunFor(1);
    EXPECT_FALSE(V()->pauseOpenAds);
    // Gained, lost, gained makes 3, so the ignored first change is part of the count.
    EXPECT_EQ(V()->FocusCounter, 3);
}

}  // namespace

namespace {

using namespace startup_test;
using services::sim::Delivery;
using services::sim::TaskOutcome;

// ---------------------------------------------------------------- the no-internet dialog of the shipped
// scene

class NoInternetDialogOnTheShippedScene : public StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // A returning user: an earlier good start switched the check on.
        E().store().SetInt("EnableNoInternetCheck", 1);
        // The device is offline from before the boot, which sends the start-up down its short path
        // and makes the check at the menu fail.
        sims->platform().setOnline(false);
    }
    // The dialog belongs to the loaded scene, so this is valid after Boot() and not before.
    engine::GameObject* Dialog() { return V()->NoInternetDialog; }
    // The button of the layout the dialog shows (the device is held landscape-left).
    bool Click(const std::string& button) {
        engine::Transform* t = Dialog()->transform().Find("Landscape/" + button);
        // A button can be active itself while its layout or the whole dialog is hidden, so the
        // state of its parents counts too. A hidden or missing button gives false, as a user could
        // not press it.
        if (!t || !t->gameObject().activeInHierarchy()) return false;
        auto* b = t->gameObject().GetComponent<engine::Button>();
        return b && b->Click();
    }
};

TEST_F(NoInternetDialogOnTheShippedScene, ComesUpAtTheMenuAndItsButtonsWork) {
    Boot();
    ASSERT_TRUE(RunToMainMenu(3));
    // Switching to the menu runs the no-internet check.
    ASSERT_TRUE(Dialog()->activeSelf());
    EXPECT_TRUE(log().Contains("Vardenix: Vardenix : Showing Internet Dialog."));
    // The game is slowed to a tenth while the dialog is up and returns to full speed when it
    // closes.
    EXPECT_FLOAT_EQ(E().time().timeScale(), 0.1f);
    EXPECT_FALSE(Dialog()->transform().Find("Portrait")->gameObject().activeSelf());

    ASSERT_TRUE(Click("WifiBtnL"));
    EXPECT_EQ(sims->platform().wifiSettingsOpened(), 1);
    ASSERT_TRUE(Click("RetryBtnL"));  // still offline: the settings again, the dialog stays
    // The count adds up over the test: one from the settings button and one from the retry made
    // while still offline.
    EXPECT_EQ(sims->platform().wifiSettingsOpened(), 2);
    EXPECT_TRUE(Dialog()->activeSelf());
    EXPECT_FLOAT_EQ(E().time().timeScale(), 0.1f);

    sims->platform().setOnline(true);
    ASSERT_TRUE(Click("RetryBtnL"));
    EXPECT_FALSE(Dialog()->activeSelf());
    EXPECT_FLOAT_EQ(E().time().timeScale(), 1.0f);
    // The repeated Firebase start-up works through its steps over several frames, so its result is
    // checked only after some time.
    RunFor(3);
    // The retry ran the Firebase start-up again, which restarts the networks.
    EXPECT_TRUE(log().Contains("Vardenix: FirebaseManager : Internet Off Check Reached."));
    EXPECT_TRUE(FirebaseManager::Instance()._FirebaseOkToUse);
}

TEST_F(NoInternetDialogOnTheShippedScene, QuitLogsTheEventAndQuits) {
    Boot();
    ASSERT_TRUE(RunToMainMenu(3));
    ASSERT_TRUE(Click("QuiteBtnL"));
    EXPECT_TRUE(E().quitRequested());
    EXPECT_EQ(Calls("firebase.analytics", "logEvent"), 0u) << "Firebase never started offline";
    EXPECT_TRUE(log().Contains(
        "Vardenix: FirebaseManager : [Firebase] Firebase is not ready for analytics logging."));
}

// ---------------------------------------------------------------- every step has a time limit

TEST_F(Startup, ConsentFormLeftOpenGoesOnWithConsentRefusedAndALateAnswerChangesNothing) {
    sims->consent().setFormRequired(true);
    // The answer due at 40 s would grant consent if it were heeded, so a value that is still false
    // at the end shows that it was ignored.
    sims->consent().setForm(
        {std::nullopt, services::ump::ConsentStatus::Obtained, true, Delivery::AfterSeconds(40)});
    Boot();
    RunFor(29);
    EXPECT_EQ(Calls("firebase.app", "checkAndFixDependenciesAsync"), 0u) << "the form is still up";
    // The menu must come by 39 s at the latest, before the user's answer. The refusal seen here
    // therefore comes from the form's time limit.
    ASSERT_TRUE(RunToMainMenu(10));
    EXPECT_TRUE(log().Contains("Vardenix: Vardenix : Consent Form Fail Safe Applied. Consent Refused."));
    EXPECT_FALSE(V()->consentValue);
    EXPECT_EQ(sims->max().hasUserConsent(), false);
    RunFor(5);  // the user answers at 40 s
    EXPECT_TRUE(log().Contains("Vardenix: Vardenix : Consent Form Closed after its Time Limit. Ignored."));
    EXPECT_FALSE(V()->consentValue);
    EXPECT_EQ(Calls("firebase.app", "checkAndFixDependenciesAsync"), 1u);
}

TEST_F(Startup, SplashTimeLimitBringsTheMenuWithConsentRefused) {
    sims->consent().setFormRequired(true);
    sims->consent().setForm({std::nullopt, services::ump::ConsentStatus::Obtained, true, Delivery::Never()});
    // Four seconds end well before the form's own limit, as another test finds the form still up
    // at 29 s. This leaves the splash limit as the one that acts.
    afterLoad = [this] { V()->MaxSplashTime = 4; };
    Boot();
    // The extra 0.1 s allows for a few frames around the 4 s limit.
    ASSERT_TRUE(RunToMainMenu(4.1));
    EXPECT_EQ(MenuReason(), "SplashTimeLimit");
    EXPECT_TRUE(
        log().Contains("Vardenix: Vardenix : Consent Unknown at the Splash Time Limit. Consent Refused."));
    EXPECT_FALSE(V()->consentValue);
    // The menu comes before the services are up in this case, so they get time to start and
    // receive the refusal.
    RunFor(2);
    // The networks were started with the refusal, and Firebase with its consent denied.
    EXPECT_EQ(sims->max().hasUserConsent(), false);
    const auto consent = sims->analytics().consent();
    ASSERT_TRUE(consent);
    EXPECT_EQ(consent->at(services::firebase::ConsentType::AdUserData),
              services::firebase::ConsentStatus::Denied);
    EXPECT_EQ(Calls("admob", "show"), 0u) << "no launch ad over the menu";
}

TEST_F(Startup, BackupTimerRunsOnlyWhileTheHandOverIsStillToCome) {
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    // A later Firebase start-up (the no-internet retry) whose dependencies never answer.
    sims->firebaseApp().setDependencies({services::firebase::DependencyStatus::Available, Delivery::Never()});
    // This calls the manager directly, past the check for duplicate requests in Vardenix.
    FirebaseManager::Instance().InitializeFirebase(true);
    // Eight seconds exceed the 5 s back-up timer, so a timer wrongly started for this second
    // attempt would have fired.
    RunFor(8);
    EXPECT_FALSE(log().Contains("Vardenix: Vardenix : Calling Start Logic From FirebaseFailed."));
    EXPECT_EQ(log().Count("Vardenix: Vardenix : CanCallStartupScene from Call from Timer Logic"), 1u);
}

TEST_F(Startup, StackTracesAreSetPerLevelAtStart) {
    // Debug starts at a value other than the expected one, so finding None afterwards proves that
    // the start-up wrote it.
    engine::Log::SetStackTrace(engine::LogLevel::Debug, engine::StackTrace::Full);
    Boot();
    EXPECT_EQ(engine::Log::GetStackTrace(engine::LogLevel::Debug), engine::StackTrace::None);
    EXPECT_EQ(engine::Log::GetStackTrace(engine::LogLevel::Warning), engine::StackTrace::ScriptOnly);
    EXPECT_EQ(engine::Log::GetStackTrace(engine::LogLevel::Error), engine::StackTrace::Full);
}

// ---------------------------------------------------------------- a child is protected on every path

struct ChildPathCase {
    const char* name;
    std::function<void(StartupFixture&)> script;
};

class ChildOnEveryPath : public StartupFixture, public ::testing::WithParamInterface<ChildPathCase> {};

TEST_P(ChildOnEveryPath, GetsAdmobOnlyWithNothingCollectedBeforeAnyNetworkStarts) {
    AgeAnswer(true);
    NoLaunchAdInFirstSession();
    // The script runs after the child's answer is set, so each path changes the services around
    // the same user.
    GetParam().script(*this);
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    RunFor(10);
    EXPECT_EQ(Calls("max", ""), 0u);
    EXPECT_FALSE(PlaceholderReader::Instance().isMaxEnabled);
    EXPECT_FALSE(FirebaseManager::Instance()._FirebaseOkToUse);
    EXPECT_TRUE(sims->analyticsLog().events("firebase").empty());
    // Collection went off before the first network call.
    const auto calls = sims->calls().calls();
    // Gives the position of the first matching call, with an empty method matching any. With no
    // match it gives calls.size(), which is larger than any position, so a collection switch that
    // never happened fails the comparisons with AdMob.
    const auto first = [&](std::string_view service, std::string_view method) {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].service == service && (method.empty() || calls[i].method == method)) return i;
        return calls.size();
    };
    const size_t analyticsOff = first("firebase.analytics", "setAnalyticsCollectionEnabled");
    const size_t crashOff = first("firebase.crashlytics", "setCrashlyticsCollectionEnabled");
    const size_t admob = first("admob", "");
    // At least one AdMob call must exist, or the order checked below would say nothing about the
    // networks.
    ASSERT_LT(admob, calls.size());
    EXPECT_LT(analyticsOff, admob);
    EXPECT_LT(crashOff, admob);
    EXPECT_FALSE(calls[analyticsOff].args["enabled"].get<bool>());
    EXPECT_FALSE(sims->analytics().collectionEnabled());
    // Every AdMob request is non-personalised.
    for (const auto& c : sims->calls().calls("admob"))
        if (c.args.contains("extras")) {
            // A missing entry reads as empty text and fails the comparison, so a request with
            // extras but without this flag is caught too.
            EXPECT_EQ(c.args["extras"].value("npa", ""), "1") << c.method;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ChildOnEveryPath,
    ::testing::Values(
        ChildPathCase{"RemoteValuesApplied", [](StartupFixture&) {}},
        ChildPathCase{"DependenciesMissing",
                      [](StartupFixture& f) {
                          f.sims->firebaseApp().setDependencies(
                              {services::firebase::DependencyStatus::UnavailableMissing});
                      }},
        ChildPathCase{
            "FetchFaulted",
            [](StartupFixture& f) { f.sims->remoteConfig().setFetch(TaskOutcome::Faulted("timeout")); }},
        ChildPathCase{"FirebaseNeverAnswers",
                      [](StartupFixture& f) {
                          // Firebase never reports ready here, yet collection must still be
                          // switched off before AdMob is touched.
                          f.sims->firebaseApp().setDependencies(
                              {services::firebase::DependencyStatus::Available, Delivery::Never()});
                      }},
        ChildPathCase{"NoConnection", [](StartupFixture& f) { f.sims->platform().setOnline(false); }}),
    [](const ::testing::TestParamInfo<ChildPathCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Solar Engine and the consent

struct SolarConsentCase {
    const char* name;
    bool child;
    bool formRequired;
    // The status once the form has closed. It has no effect in the cases where no form is
    // required.
    services::ump::ConsentStatus statusAfter;
    bool allowed;  // what Solar Engine holds in the end
};

class SolarEngineConsent : public StartupFixture, public ::testing::WithParamInterface<SolarConsentCase> {};

TEST_P(SolarEngineConsent, StartsWithoutConsentAndHearsTheAnswer) {
    const SolarConsentCase& c = GetParam();
    AgeAnswer(c.child);
    sims->consent().setFormRequired(c.formRequired);
    // The answer is held back for 1 s so that Solar Engine starts before it. Its start must then
    // carry a refusal even in the case that ends with consent given.
    sims->consent().setForm({std::nullopt, c.statusAfter, true, Delivery::AfterSeconds(1)});
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    const auto init = sims->calls().last("solarengine", "initialize");
    ASSERT_TRUE(init);
    EXPECT_FALSE(init->args["adPersonalizationEnabled"].get<bool>()) << "started before the answer";
    EXPECT_FALSE(init->args["adUserDataEnabled"].get<bool>());
    ASSERT_TRUE(sims->solarEngine().consent());
    // Both consent flags are expected to move together, so one value of the case describes the
    // pair.
    EXPECT_EQ(*sims->solarEngine().consent(), (services::sim::SolarEngineSim::Consent{c.allowed, c.allowed}));
    // A refusing user is never registered as allowing.
    for (const auto& call : sims->calls().calls("solarengine", "updateConsent"))
        EXPECT_EQ(call.args["adPersonalizationEnabled"].get<bool>(), c.allowed);
}

// "Given" and "Refused" differ only in the status after the form. "NotRequired" ends with consent
// although no form is shown, while "Child" has the same form settings and ends without it.
INSTANTIATE_TEST_SUITE_P(
    Answers, SolarEngineConsent,
    ::testing::Values(SolarConsentCase{"Given", false, true, services::ump::ConsentStatus::Obtained, true},
                      SolarConsentCase{"Refused", false, true, services::ump::ConsentStatus::Required, false},
                      SolarConsentCase{"NotRequired", false, false, services::ump::ConsentStatus::Obtained,
                                       true},
                      SolarConsentCase{"Child", true, false, services::ump::ConsentStatus::Obtained, false}),
    [](const ::testing::TestParamInfo<SolarConsentCase>& info) { return std::string(info.param.name); });

}  // namespace
