/*
 * Takes scene content all the way from JSON files to live objects. The fixture writes assets, a
 * template, scenes and levels into a fresh temporary folder, a ContentLibrary builds a scene from
 * them, and the tests look at the resulting fields, references, levels, event calls or reported
 * errors. The components declared here are described to the ComponentRegistry by macros, and the
 * loader, the cloner and the event bindings all work from those descriptions. A static count of
 * awakenings, reset before each fixture test, shows whether objects woke too early or after a
 * failed load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/scenedata/clone.h"
#include "engine/scenedata/loader.h"
#include "engine/scenedata/registry.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "tests/harness/harness.h"

namespace scenedata_test {

using namespace engine;

enum class Mode { Calm, Alert };

// A plain value nested in a component's list. Its object reference has to be resolved just like
// one held directly by a component.
struct Entry {
    std::string label;
    int amount = 0;
    GameObject* where = nullptr;
};

// Carries fields of many kinds, so one component can serve the loading, cloning and event tests.
// Awake and the operations leave traces in wakes, countAtAwake and calls, which the tests read
// afterwards.
class Probe : public Component {
  public:
    // Shared by all probes, Special included, and it outlives a single test. SetUp sets it to
    // zero, and tests that need a later starting point compare with a saved value.
    static inline int wakes = 0;

    int count = 0;
    float speed = 1;
    bool flag = false;
    std::string label;
    Vector3 offset{0, 0, 0};
    Color tint = Color::white();
    Mode mode = Mode::Calm;
    GameObject* target = nullptr;
    Transform* spot = nullptr;
    Text* text = nullptr;
    Ref<Image> image;
    // Content can fill this with a template file, as in "tpl:crate", or with an object of the
    // scene, as in "@Source".
    TemplateRef prefab;
    std::shared_ptr<AudioClip> clip;
    std::vector<int> numbers;
    // In scene A this is filled through the scene's "levelsList" key and not through the object's
    // own JSON.
    std::vector<GameObject*> Levels;
    std::vector<Entry> entries;
    // Content gives this as an object keyed by zero-based position, so that slots can be left out.
    std::vector<GameObject*> perLevel;
    Event onFire;

    // Holds the value count had when Awake ran. It stays -1 until then, so a probe that never woke
    // cannot be mistaken for one that woke with a count of 0.
    int countAtAwake = -1;
    // Log of the operations in the order they ran. It has no entry in the registry, so content
    // cannot set it.
    std::vector<std::string> calls;

    void Add(int n) {
        count += n;
        calls.push_back("Add " + std::to_string(n));
    }
    // A null object is accepted and logged as "null".
    void Take(GameObject* g) { calls.push_back("Take " + (g ? g->name() : std::string("null"))); }
    void Pair(int a, const std::string& b) { calls.push_back("Pair " + std::to_string(a) + " " + b); }

  protected:
    void Awake() override {
        ++wakes;
        countAtAwake = count;
    }
};

// Adds nothing of its own, so whatever content can set or call on it must come from Probe's
// description.
class Special : public Probe {};

// Marks its object while waking, so the mark is in place before a later scene is loaded.
class KeepAlive : public Component {
  protected:
    void Awake() override { engine().DontDestroyOnLoad(&gameObject()); }
};

// Has no registration macro below. The clone test relies on that to see an unknown component
// skipped, and the registry test borrows its type for descriptions that must be refused.
class Unlisted : public Component {};

// Its construction throws while `fail` is set (a clone that cannot finish).
class Fragile : public Component {
  public:
    // Static, so a test that sets it must clear it again, or every later Fragile would throw too.
    static inline bool fail = false;
    Fragile() {
        if (fail) throw std::runtime_error("cannot copy");
    }
};

// The strings are the spellings content has to use. Any other is refused with the list of accepted
// names.
IRONVALE_ENUM_AS(Mode, "Mode") {
    type.Value("Calm", Mode::Calm).Value("Alert", Mode::Alert);
}

IRONVALE_RECORD(Entry) {
    type.Field("label", &Entry::label).Field("amount", &Entry::amount).Field("where", &Entry::where);
}

// The strings are the keys used in content and in error messages. A renamed member keeps working
// with existing files as long as its string stays the same.
IRONVALE_COMPONENT(Probe) {
    type.Field("count", &Probe::count).Field("speed", &Probe::speed).Field("flag", &Probe::flag);
    type.Field("label", &Probe::label).Field("offset", &Probe::offset).Field("tint", &Probe::tint);
    type.Field("mode", &Probe::mode).Field("target", &Probe::target).Field("spot", &Probe::spot);
    type.Field("text", &Probe::text).Field("image", &Probe::image).Field("prefab", &Probe::prefab);
    type.Field("clip", &Probe::clip).Field("numbers", &Probe::numbers).Field("Levels", &Probe::Levels);
    type.Field("entries", &Probe::entries)
        .Field("perLevel", &Probe::perLevel)
        .Field("onFire", &Probe::onFire);
    type.Operation("Add", &Probe::Add).Operation("Take", &Probe::Take).Operation("Pair", &Probe::Pair);
    // Hit is registered twice with different parameter counts, and the binding picks by the number
    // of arguments given: "args": [2] logs "Hit 2", and a call without args logs "Hit".
    type.Operation("Hit", [](Probe& p) { p.calls.push_back("Hit"); });
    type.Operation("Hit", [](Probe& p, int n) { p.calls.push_back("Hit " + std::to_string(n)); });
}

// Base takes over Probe's fields and operations, so "Special.Add" and a "count" key work without
// being repeated here.
IRONVALE_COMPONENT(Special) {
    type.Base<Probe>();
}
IRONVALE_COMPONENT(KeepAlive) {}
// Fragile needs a description although it has no fields: an undescribed component is skipped by
// the cloner, and its constructor would never get the chance to throw.
IRONVALE_COMPONENT(Fragile) {}

// ---------------------------------------------------------------- content on disk

const char* kAssets = R"({"format": "assets/1", "clips": {"beep": {"length": 0.5}},
  "sprites": {"logo": {"size": [64, 32]}}})";

// "@Lid" is looked up within the instance being built, so each crate points at its own lid.
const char* kCrate = R"({"format": "template/1", "name": "crate", "object":
  {"id": "Crate", "tag": "Box", "c": [{"type": "Probe", "count": 1, "target": "@Lid"}],
   "children": [{"id": "Lid"}]}})";

// The main scene of these tests. A reference may name an object ("@Panel"), a child by path
// ("@Panel/Inner"), a component ("@Title#Text"), an object in a level ("@L1:Spawn") or an asset
// ("clip:beep"). In event arguments "$self" stands for the object that owns the event, and
// {"field": ...} reads a field. Hidden and the levels hold probes too, which must not wake when
// the scene is built.
const char* kSceneA = R"({
  "format": "scene/1", "name": "A", "buildIndex": 0,
  "levels": ["levels/l1.json", "levels/l2.json"], "levelsParent": "Levels", "levelMode": "Survival",
  "levelsList": "@Root#Probe.Levels",
  "objects": [
    {"id": "Root", "c": [{"type": "Probe", "count": 3, "speed": 2.5, "flag": true, "label": "root",
      "offset": [1, 2, 3], "tint": "#ff000080", "mode": "Alert", "target": "@Panel", "spot": "@Panel/Inner",
      "text": "@Title#Text", "image": "@Title", "prefab": "tpl:crate", "clip": "clip:beep",
      "numbers": [1, 2, 3], "entries": [{"label": "a", "amount": 2, "where": "@L1:Spawn"}],
      "onFire": [
        {"call": "@Root#Probe.Add", "args": [5]},
        {"call": "@Panel.SetActive", "args": [false]},
        {"call": "Store.SetInt", "args": ["Key", 7]},
        {"call": "@Root#Probe.Take", "args": ["$self"]},
        {"call": "@Root#Probe.Pair", "args": [{"field": "@Root#Probe.count"}, "x"]},
        {"call": "Probe.Hit", "args": [2]},
        {"call": "@Root#Probe.Hit"}]}]},
    {"id": "Panel", "children": [{"id": "InnerId", "name": "Inner"}]},
    {"id": "Title", "t": {"pos": [0, 5, 0]}, "c": [{"type": "Text", "text": "hello", "color": "#00ff00"},
      {"type": "Image", "imageType": "Filled", "fillAmount": 0.25, "sprite": "sprite:logo"}]},
    {"id": "Btn", "c": [{"type": "Button", "onClick": [{"call": "@Root#Probe.Add", "args": [1]}]}]},
    {"id": "Levels"},
    {"id": "Keeper", "c": [{"type": "KeepAlive"}], "children": [{"id": "KeptChild"}]},
    {"id": "Hidden", "active": false, "c": [{"type": "Probe"}]}
  ]})";

// Panel exists in scene A as well, while Root exists only there. One probe can therefore show both
// that the level's own object wins and that the scene is searched next.
const char* kLevel1 = R"({"format": "level/1", "id": "L1", "mode": "Survival", "number": 1, "title": "One",
  "controller": {},
  "objects": [{"id": "Spawn", "t": {"pos": [4, 0, 2]}},
              {"id": "Panel", "c": [{"type": "Probe", "target": "@Panel", "spot": "@Root", "perLevel": {"1": "@Spawn"}}]}]})";

// An instance of the crate template with an id of its own. The "set" key overrides single fields,
// written as component and field, so count becomes 9 where the template says 1.
const char* kLevel2 = R"({"format": "level/1", "id": "L2", "mode": "Survival", "number": 2,
  "objects": [{"$template": "crate", "id": "Box", "t": {"pos": [0, 1, 0]}, "set": {"Probe.count": 9}}]})";

const char* kSceneB = R"({"format": "scene/1", "name": "B", "buildIndex": 1, "objects": [{"id": "Other"}]})";

class SceneDataTest : public testing_harness::EngineFixture {
  protected:
    // The base fixture is set up first. Each test gets its own folder, so a test may overwrite any
    // content file without affecting another.
    void SetUp() override {
        EngineFixture::SetUp();
        Probe::wakes = 0;
        // mkdtemp replaces the six X characters in place, so the name has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/ironvale-content-XXXXXX";
        dir_ = mkdtemp(tmpl);
        Write("assets.json", kAssets);
        Write("templates/crate.json", kCrate);
        Write("scenes/a.json", kSceneA);
        Write("scenes/b.json", kSceneB);
        Write("levels/l1.json", kLevel1);
        Write("levels/l2.json", kLevel2);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        std::filesystem::remove_all(dir_);
    }

    // Creates missing parent folders and replaces an existing file. The stream is a temporary that
    // closes at the end of the statement, so the text is written out before a loader opens the
    // file.
    void Write(const std::string& rel, const std::string& text) {
        const auto path = std::filesystem::path(dir_) / rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // Called afresh for each use. A requirement set through one call must still hold in the next,
    // which the requirements test depends on.
    ContentLibrary& Lib() { return ContentLibrary::Install(E(), dir_); }
    void LoadA() { Lib().BuildScene("scenes/a.json"); }
    Probe* RootProbe() { return E().Find("Root")->GetComponent<Probe>(); }
    // The path is relative to the named object and made of object names, not ids. A missing child
    // gives null, but the root itself must be present and active, because the result of Find is
    // used at once.
    GameObject* Child(const std::string& root, const std::string& path) {
        Transform* t = E().Find(root)->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }

    std::string dir_;
};

TEST_F(SceneDataTest, BuildsObjectsWithTheirFieldsAndReferences) {
    LoadA();
    Probe* p = RootProbe();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "root");
    EXPECT_EQ(p->offset, Vector3(1, 2, 3));
    // The last two digits of "#ff000080" are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(p->tint.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(p->mode, Mode::Alert);
    EXPECT_EQ(p->target, E().Find("Panel"));
    // The child's id is InnerId and its name is Inner. The path in the scene file finds it by
    // name.
    EXPECT_EQ(p->spot, &Child("Panel", "Inner")->transform());
    EXPECT_EQ(p->text, E().Find("Title")->GetComponent<Text>());
    EXPECT_EQ(p->image.get(), E().Find("Title")->GetComponent<Image>());
    ASSERT_TRUE(p->clip);
    EXPECT_FLOAT_EQ(p->clip->length, 0.5f);
    EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(p->entries.size(), 1u);
    EXPECT_EQ(p->entries[0].amount, 2);
    EXPECT_EQ(p->entries[0].where->name(), "Spawn") << "a level object named from the scene";

    auto* image = E().Find("Title")->GetComponent<Image>();
    EXPECT_EQ(image->type, Image::Type::Filled);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
    EXPECT_EQ(image->sprite->size, Vector2(64, 32));
    EXPECT_EQ(E().Find("Title")->GetComponent<Text>()->color, Color::green());
    EXPECT_EQ(E().Find("Title")->transform().position(), Vector3(0, 5, 0));
}

TEST_F(SceneDataTest, FieldsAreInPlaceBeforeAnyObjectWakes) {
    LoadA();
    // Awake saw the 3 from the file. Had the component woken as soon as it was added, it would
    // have recorded the default of 0.
    EXPECT_EQ(RootProbe()->countAtAwake, 3);
    EXPECT_EQ(Probe::wakes, 1) << "only the active scene probe; hidden objects and levels stay asleep";
}

TEST_F(SceneDataTest, LevelsAreInactiveUnderTheirParentAndListedInOrder) {
    LoadA();
    const auto& levels = RootProbe()->Levels;
    ASSERT_EQ(levels.size(), 2u);
    // The name comes from the level's number, padded to two digits. The title "One" in the first
    // file plays no part in it.
    EXPECT_EQ(levels[0]->name(), "Level_01");
    EXPECT_EQ(levels[1]->name(), "Level_02");
    for (GameObject* l : levels) {
        EXPECT_FALSE(l->activeSelf());
        EXPECT_EQ(l->Parent(), E().Find("Levels"));
    }
    // Inside a level a name looks in the level first, then in the scene.
    auto* levelProbe = levels[0]->transform().Find("Panel")->gameObject().GetComponent<Probe>();
    EXPECT_EQ(levelProbe->target, &levels[0]->transform().Find("Panel")->gameObject());
    EXPECT_EQ(levelProbe->spot, &E().Find("Root")->transform());
    // A sparse list is as long as the level list.
    ASSERT_EQ(levelProbe->perLevel.size(), 2u);
    // The key "1" in the level file is a zero-based position: Spawn goes to the second slot, and
    // the first, which the file leaves out, is null.
    EXPECT_EQ(levelProbe->perLevel[0], nullptr);
    EXPECT_EQ(levelProbe->perLevel[1]->name(), "Spawn");

    // The first level holds exactly one probe, so activating it raises the count from 1 to 2.
    levels[0]->SetActive(true);
    EXPECT_EQ(Probe::wakes, 2) << "a level wakes when it is activated";
}

TEST_F(SceneDataTest, TemplatesBuildInLevelsAndAtRunTime) {
    LoadA();
    // The lookup uses "Crate" because the name comes from the template. The "Box" given by the
    // instance is only its id.
    GameObject* box = &RootProbe()->Levels[1]->transform().Find("Crate")->gameObject();
    auto* boxProbe = box->GetComponent<Probe>();
    EXPECT_EQ(boxProbe->count, 9) << "instance override";
    EXPECT_EQ(box->tag(), "Box");
    EXPECT_EQ(boxProbe->target, &box->transform().Find("Lid")->gameObject());
    EXPECT_EQ(box->transform().localPosition(), Vector3(0, 1, 0));

    // The override in level 2 belongs to that one instance. A copy made from the template at run
    // time has the template's own count of 1, and it has it before waking.
    GameObject* copy = E().Instantiate(*RootProbe()->prefab, Vector3(5, 0, 0), QuaternionIdentity());
    ASSERT_NE(copy, nullptr);
    auto* copyProbe = copy->GetComponent<Probe>();
    EXPECT_EQ(copyProbe->count, 1);
    EXPECT_EQ(copyProbe->countAtAwake, 1);
    EXPECT_EQ(copyProbe->target, &copy->transform().Find("Lid")->gameObject());
}

TEST_F(SceneDataTest, EventBindingsCallOperationsBuiltInsAndTheStore) {
    LoadA();
    Probe* p = RootProbe();
    auto* button = E().Find("Btn")->GetComponent<Button>();
    button->onClick.RemoveAllListeners();
    EXPECT_TRUE(button->Click()) << "scene-bound calls survive RemoveAllListeners";
    EXPECT_EQ(p->count, 4);

    p->onFire.Invoke();
    // Root starts with a count of 3, the click adds 1 and the first call adds 5. Pair logs 9
    // because its field argument is read when the call is made; read at load time it would be 3.
    EXPECT_EQ(p->calls,
              (std::vector<std::string>{"Add 1", "Add 5", "Take Root", "Pair 9 x", "Hit 2", "Hit"}));
    // Find does not return inactive objects, so a null result shows that the bound
    // SetActive(false) ran.
    EXPECT_EQ(E().Find("Panel"), nullptr) << "hidden by SetActive";
    EXPECT_EQ(E().store().GetInt("Key"), 7);
    EXPECT_EQ(p->onFire.GetPersistentMethodName(0), "Add");
}

TEST_F(SceneDataTest, CallsOnADestroyedTargetDoNothing) {
    LoadA();
    auto* button = E().Find("Btn")->GetComponent<Button>();
    // The button stays while the object its call points to goes away, and the engine is stepped
    // before the click. Click still returns true, and the lost target must not cause a crash.
    E().Destroy(E().Find("Root"));
    Step();
    EXPECT_TRUE(button->Click());
}

TEST_F(SceneDataTest, ObjectsMarkedToSurviveOutliveTheNextScene) {
    RegisterScenes(E(), dir_);
    E().scenes().LoadImmediately("A");
    GameObject* keeper = E().Find("Keeper");
    ASSERT_NE(keeper, nullptr);
    // Scene B is loaded by its build index, while A was loaded by name.
    E().scenes().LoadImmediately(1);
    EXPECT_EQ(E().Find("Root"), nullptr);
    EXPECT_NE(E().Find("Other"), nullptr);
    // Comparing with the saved pointer shows that the same object survived and was not built
    // again. Its child comes along without a KeepAlive of its own.
    EXPECT_EQ(E().Find("Keeper"), keeper);
    EXPECT_NE(E().Find("KeptChild"), nullptr);
    EXPECT_EQ(E().scenes().GetActiveScene().name, "B");
}

// ---------------------------------------------------------------- errors

struct ErrorCase {
    // These are borrowed pointers, so whatever text they point to must live until the
    // parameterised tests have run.
    const char* name;
    const char* file;  // written under the content folder and loaded (scenes/...) or referenced
    const char* text;
    // Can differ from the file being loaded: a scene that lists a faulty level is reported under
    // the level's file name.
    const char* errorFile;
    // Ids from the top object down, joined by slashes, as in "A/B/C". It is empty when the error
    // belongs to no identifiable object.
    const char* path;
    const char* field;
    const char* message;  // a part of the message
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by name;
// otherwise it would fall back on dumping the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// The returned pointer is valid only until the next call, which overwrites the static string.
// Build index 5 is the one the requirements test refers to.
const char* Scene(const char* objects) {
    static std::string s;
    s = std::string(R"({"format": "scene/1", "name": "Bad", "buildIndex": 5, "objects": )") + objects + "}";
    return s.c_str();
}

class LoadErrorTest : public SceneDataTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LoadErrorTest, NamesFilePathAndField) {
    const ErrorCase& c = GetParam();
    Write(c.file, c.text);
    // Written for every case, although only LevelNumberAndMode lists it.
    Write("levels/bad_level.json",
          R"({"format": "level/1", "id": "X1", "mode": "Team", "number": 3, "objects": []})");
    try {
        Lib().BuildScene(c.file);
        FAIL() << "loaded";
    } catch (const ContentError& e) {
        ASSERT_FALSE(e.errors().empty());
        // Only the first error is compared, so a case may produce further ones without failing.
        const LoadError& err = e.errors().front();
        EXPECT_EQ(err.file, c.errorFile);
        EXPECT_EQ(err.path, c.path);
        EXPECT_EQ(err.field, c.field);
        EXPECT_NE(err.message.find(c.message), std::string::npos) << err.ToString();
    }
    // Whatever the error, no probe may have woken by the time it is reported.
    EXPECT_EQ(Probe::wakes, 0);
}

// The cases are built once; Scene() keeps its text in a static, so each is copied out.
std::vector<ErrorCase> ErrorCases() {
    // The cases point into these strings and are used long after this function has returned, so
    // the strings are static.
    static std::vector<std::string> texts;
    std::vector<ErrorCase> cases;
    auto add = [&](const char* name, const char* objects, const char* path, const char* field,
                   const char* message) {
        texts.push_back(Scene(objects));
        // The text stays null for now and is filled in by the loop further down. A pointer taken
        // here could dangle if the vector grew, because short strings keep their characters inside
        // the string object.
        cases.push_back({name, "scenes/bad.json", nullptr, "scenes/bad.json", path, field, message});
    };
    texts.reserve(64);
    // The component has no known type, so the field gives its position in the "c" list. Later
    // cases name the type instead, as in "Probe.cnt".
    add("UnknownComponent", R"([{"id": "A", "c": [{"type": "Nope"}]}])", "A", "c[0]",
        "unknown component 'Nope'");
    add("UnknownField", R"([{"id": "A", "c": [{"type": "Probe", "cnt": 1}]}])", "A", "Probe.cnt",
        "unknown field 'cnt' of Probe");
    add("WrongType", R"([{"id": "A", "c": [{"type": "Probe", "count": "three"}]}])", "A", "Probe.count",
        "expected an integer, got \"three\"");
    add("WrongTypeInAList", R"([{"id": "A", "c": [{"type": "Probe", "numbers": [1, "x"]}]}])", "A",
        "Probe.numbers[1]", "expected an integer");
    add("DanglingReference", R"([{"id": "A", "c": [{"type": "Probe", "target": "@Ghost"}]}])", "A",
        "Probe.target", "no object with id 'Ghost'");
    add("ComponentMissingOnTarget",
        R"([{"id": "A", "c": [{"type": "Probe", "text": "@B#Text"}]}, {"id": "B"}])", "A", "Probe.text",
        "'B' has no Text");
    add("WrongComponentClass", R"([{"id": "A", "c": [{"type": "Probe", "text": "@A#Probe"}]}])", "A",
        "Probe.text", "Probe on 'A' is not a Text");
    // The error is placed at the second use of the id. Nesting makes no difference: a child may
    // not repeat the id of a top-level object.
    add("DuplicateId", R"([{"id": "A"}, {"id": "B", "children": [{"id": "A"}]}])", "B/A", "id",
        "duplicate id 'A'");
    add("BadEnumName", R"([{"id": "A", "c": [{"type": "Probe", "mode": "Panic"}]}])", "A", "Probe.mode",
        "expected one of Calm, Alert");
    add("MissingAsset", R"([{"id": "A", "c": [{"type": "Probe", "clip": "clip:none"}]}])", "A", "Probe.clip",
        "no clip asset named 'none'");
    add("MissingTemplate", R"([{"id": "A", "c": [{"type": "Probe", "prefab": "tpl:none"}]}])", "A",
        "Probe.prefab", "no template named 'none'");
    add("UnknownOperation",
        R"([{"id": "A", "c": [{"type": "Probe", "onFire": [{"call": "@A#Probe.Jump"}]}]}])", "A",
        "Probe.onFire[0]", "Probe has no operation 'Jump'");
    add("ArgumentCount", R"([{"id": "A", "c": [{"type": "Probe", "onFire": [{"call": "@A#Probe.Add"}]}]}])",
        "A", "Probe.onFire[0]", "takes 1 argument(s), got 0");
    add("ArgumentType",
        R"([{"id": "A", "c": [{"type": "Probe", "onFire": [{"call": "@A#Probe.Add", "args": ["x"]}]}]}])",
        "A", "Probe.onFire[0].args[0]", "expected an integer");
    add("MissingCallTarget",
        R"([{"id": "A", "c": [{"type": "Probe", "onFire": [{"call": "@Gone.SetActive", "args": [true]}]}]}])",
        "A", "Probe.onFire[0]", "no object with id 'Gone'");
    add("UnknownRecordField", R"([{"id": "A", "c": [{"type": "Probe", "entries": [{"lable": "x"}]}]}])", "A",
        "Probe.entries[0]", "unknown field 'lable' of Entry");
    add("NestedObjectPath",
        R"([{"id": "A", "children": [{"id": "B", "children": [{"id": "C", "layer": 40}]}]}])", "A/B/C",
        "layer", "a layer is 0..31");
    add("MisspeltObjectKey", R"([{"id": "A", "chidlren": []}])", "A", "chidlren", "unknown key 'chidlren'");
    add("ObjectWithoutId", R"([{"name": "A"}])", "", "", "object without an \"id\"");
    // Numbers a float cannot hold, and places and sizes beyond the world's range.
    add("NumberBeyondAFloat", R"([{"id": "A", "c": [{"type": "Probe", "speed": 1e39}]}])", "A", "Probe.speed",
        "expected a finite number, got the number 1e+39");
    // 1e39 fits a double but is above the largest float, about 3.4e38. One such component is
    // enough to refuse the whole vector.
    add("VectorBeyondAFloat", R"([{"id": "A", "t": {"rot": [0, 1e39, 0]}}])", "A", "t.rot",
        "expected finite numbers");
    // 1e9 is a valid float, so this is caught by the range check and not by the finiteness check
    // above.
    add("PositionBeyondTheWorld", R"([{"id": "A", "children": [{"id": "B", "t": {"pos": [1e9, 0, 0]}}]}])",
        "A/B", "t.pos",
        "expected numbers from -100000 to 100000 (the world's range), got [1000000000.0,0,0]");
    // Scale has a limit of its own, 1000 in either direction, much tighter than the one for
    // positions and collider sizes.
    add("ScaleBeyondTheWorld", R"([{"id": "A", "t": {"scale": [1, -5000, 1]}}])", "A", "t.scale",
        "expected numbers from -1000 to 1000 (the world's range)");
    add("ColliderBeyondTheWorld", R"([{"id": "A", "c": [{"type": "BoxCollider", "size": [1e30, 1, 1e30]}]}])",
        "A", "BoxCollider.size",
        "expected numbers from -100000 to 100000 (the world's range), got [1e+30,1,1e+30]");
    add("RadiusBeyondTheWorld", R"([{"id": "A", "c": [{"type": "SphereCollider", "radius": 2e5}]}])", "A",
        "SphereCollider.radius", "(the world's range), got 200000.0");
    // Cases and texts have been added in pairs, so index i matches in both. The cases below bring
    // their own literals and have no entry in texts, so they must be added after this loop.
    for (size_t i = 0; i < cases.size(); ++i) cases[i].text = texts[i].c_str();

    // Nothing could be parsed, so there is no object path or field to report, only the file.
    cases.push_back({"InvalidJson", "scenes/bad.json", R"({"format": "scene/1", "objects": [)",
                     "scenes/bad.json", "", "", "invalid JSON"});
    // The scene plays Survival and the listed level is made for Team. The level's own file is
    // blamed, not the scene that lists it.
    cases.push_back(
        {"LevelNumberAndMode", "scenes/bad.json",
         R"({"format": "scene/1", "name": "Bad", "buildIndex": 5, "levels": ["levels/bad_level.json"],
                         "levelsParent": "P", "levelMode": "Survival", "objects": [{"id": "P"}]})",
         "levels/bad_level.json", "", "mode", "the level is for Team"});
    cases.push_back({"MissingLevelFile", "scenes/bad.json",
                     R"({"format": "scene/1", "name": "Bad", "buildIndex": 5, "levels": ["levels/none.json"],
                         "levelsParent": "P", "levelMode": "Team", "objects": [{"id": "P"}]})",
                     "levels/none.json", "", "", "cannot read the file"});
    return cases;
}

// The case name becomes part of the test name, so it must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Content, LoadErrorTest, ::testing::ValuesIn(ErrorCases()),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SceneDataTest, AScenesRequirementsAreMetOnlyByWhatWillRun) {
    // Requirements are tied to a build index. The second is for index 6 and names a component that
    // does not exist, so it would show up as an extra error if it were applied to scene 5.
    Lib().Require({{5, "Probe", "it counts"}, {6, "Nope", "never asked of scene 5"}});
    struct Case {
        const char* objects;
        bool loads;
    };
    // A nested probe satisfies the requirement. One under an inactive parent or one that is
    // disabled does not, although it is present in the file.
    const Case cases[] = {
        {R"([{"id": "A", "c": [{"type": "Probe"}]}])", true},
        {R"([{"id": "A", "children": [{"id": "B", "c": [{"type": "Text"}, {"type": "Probe"}]}]}])", true},
        {R"([{"id": "A", "c": [{"type": "Text"}]}])", false},
        {R"([{"id": "A", "active": false, "children": [{"id": "B", "c": [{"type": "Probe"}]}]}])", false},
        {R"([{"id": "A", "c": [{"type": "Probe", "enabled": false}]}])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        Write("scenes/bad.json", Scene(c.objects));
        try {
            Lib().BuildScene("scenes/bad.json");
            EXPECT_TRUE(c.loads);
        } catch (const ContentError& e) {
            EXPECT_FALSE(c.loads);
            ASSERT_EQ(e.errors().size(), 1u);
            // The error concerns the scene as a whole, so its text goes straight from the file
            // name to the message, which ends with the reason given to Require.
            EXPECT_EQ(e.errors().front().ToString(),
                      "scenes/bad.json: the scene has no enabled Probe on an active object: it counts");
        }
    }
}

TEST_F(SceneDataTest, EveryErrorOfAFileIsReported) {
    Write("scenes/bad.json", Scene(R"([{"id": "A", "c": [{"type": "Nope"}, {"type": "Probe", "count": true}]},
                                      {"id": "B", "c": [{"type": "Probe", "target": "@Z"}]}])"));
    try {
        Lib().BuildScene("scenes/bad.json");
        FAIL() << "loaded";
    } catch (const ContentError& e) {
        // The three are the unknown component Nope, the boolean given for count, and the reference
        // to a missing Z. Checking must go on past the first error, into the same object's next
        // component and into the next object.
        EXPECT_EQ(e.errors().size(), 3u);
    }
}

TEST_F(SceneDataTest, AFailedLoadLeavesNothingThatRuns) {
    const size_t before = E().objectCount();
    // Everything is right except the last object's field.
    std::string text = kSceneA;
    // The search text must match kSceneA character for character; otherwise find returns npos and
    // replace throws. The new entry is active and has a count of 1.5, which is not an integer.
    text.replace(text.find(R"({"id": "Hidden", "active": false, "c": [{"type": "Probe"}]})"),
                 std::string(R"({"id": "Hidden", "active": false, "c": [{"type": "Probe"}]})").size(),
                 R"({"id": "Hidden", "c": [{"type": "Probe", "count": 1.5}]})");
    Write("scenes/a.json", text);
    EXPECT_THROW(LoadA(), ContentError);
    // These two checks come before the step: nothing may be awake or findable even right after the
    // exception. The object count is compared only after the step, which gives the engine a chance
    // to dispose of what was built.
    EXPECT_EQ(Probe::wakes, 0);
    EXPECT_EQ(E().Find("Root"), nullptr);
    Step();
    EXPECT_EQ(E().objectCount(), before);
    EXPECT_EQ(Probe::wakes, 0);
    // A batch holds back Awake, so one left open by the failed load would keep later objects
    // asleep.
    EXPECT_FALSE(E().InBatch());
}

// Truncated and mistyped variants of a good scene: the loader reports an error or builds, and never
// crashes or leaves a half-built scene awake.
TEST_F(SceneDataTest, FuzzedFilesNeverCrashTheLoader) {
    const std::string good = kSceneA;
    // The fixed seed gives the same mutations on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 rng(12345);
    auto attempt = [&](const std::string& text) {
        Write("scenes/fuzz.json", text);
        // Taken anew for each attempt, because a variant that loads successfully may wake probes
        // and leave objects behind. An exception of any type other than ContentError is not caught
        // and fails the test.
        const int wakes = Probe::wakes;
        const size_t before = E().objectCount();
        try {
            Lib().BuildScene("scenes/fuzz.json");
        } catch (const ContentError&) {
            EXPECT_EQ(Probe::wakes, wakes);
            Step();
            EXPECT_EQ(E().objectCount(), before);
        }
        EXPECT_FALSE(E().InBatch());
    };
    // Tries a prefix of the file at every fifth byte, beginning with an empty file and never
    // reaching the full text.
    for (size_t cut = 0; cut < good.size(); cut += 5) attempt(good.substr(0, cut));

    const std::vector<Json> replacements = {nullptr,
                                            true,
                                            0,
                                            -1,
                                            2.5,
                                            1e300,
                                            "",
                                            "@",
                                            "@Root#",
                                            "@Root#Nope",
                                            "tpl:",
                                            "#zz",
                                            Json::array(),
                                            Json::array({1, 2}),
                                            Json::object(),
                                            Json::object({{"field", "@Root#Probe.nope"}})};
    // Parsed once; each round mutates its own copy, so the changes do not add up.
    const Json doc = Json::parse(good);
    for (int round = 0; round < 400; ++round) {
        Json mutated = doc;
        // Walk to a random value and replace it.
        Json* node = &mutated;
        // Goes down at most 12 levels and stops at a plain value or an empty container. After each
        // step there is a one in four chance to stop early, so whole objects and arrays are
        // replaced too. The document is a non-empty object, so at least one step is taken and the
        // root itself is never replaced.
        for (int depth = 0; depth < 12 && (node->is_object() || node->is_array()) && !node->empty();
             ++depth) {
            auto it = node->begin();
            // std::advance works for both kinds of container; iterators over a JSON object do not
            // support random access.
            std::advance(it, std::uniform_int_distribution<size_t>(0, node->size() - 1)(rng));
            node = &*it;
            if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) break;
        }
        *node = replacements[std::uniform_int_distribution<size_t>(0, replacements.size() - 1)(rng)];
        attempt(mutated.dump());
    }
}

// ---------------------------------------------------------------- cloning and the registry

TEST_F(SceneDataTest, CloneCopiesTheTreeAndRetargetsInnerReferences) {
    LoadA();
    GameObject* root = E().Find("Root");
    // Gives the tree an inner object for target to point at. The text field keeps pointing at
    // Title, outside the tree, so the copy must treat the two references differently.
    GameObject* inner = Make("Inside", root);
    Probe* p = RootProbe();
    p->target = inner;
    root->AddComponent<Unlisted>();
    root->transform().position({3, 0, 0});

    GameObject* copy = CloneObject(*root);
    ASSERT_NE(copy, root);
    auto* cp = copy->GetComponent<Probe>();
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->count, p->count);
    EXPECT_EQ(cp->numbers, p->numbers);
    EXPECT_EQ(cp->target, &copy->transform().Find("Inside")->gameObject()) << "inside the copy";
    EXPECT_EQ(cp->text, p->text) << "outside references stay";
    EXPECT_EQ(cp->countAtAwake, p->count) << "fields are copied before the copy wakes";
    EXPECT_EQ(copy->GetComponent<Unlisted>(), nullptr);
    EXPECT_TRUE(log().ContainsSubstring("not registered and was not copied"));
    EXPECT_EQ(copy->transform().position(), Vector3(3, 0, 0));

    // Clearing both logs makes the entries below come from this one Invoke.
    cp->calls.clear();
    p->calls.clear();
    cp->onFire.Invoke();
    EXPECT_EQ(cp->calls.front(), "Add 5") << "calls on the original's own component go to the copy";
    // This is the second log entry although it is the fourth call bound to the event: the
    // SetActive and Store calls in between leave nothing in the probe's log.
    EXPECT_EQ(cp->calls[1], "Take Root") << "the copy keeps the original's name";
}

TEST_F(SceneDataTest, AThrowingCloneClosesItsBatch) {
    GameObject* root = Make("Root");
    root->AddComponent<Probe>();
    Make("Child", root)->AddComponent<Fragile>();
    // Saved after the original probe has woken, so the differences below count only the copy and
    // the later object.
    const int wakes = Probe::wakes;
    // Set only once the original Fragile exists, so the throw comes from constructing its copy in
    // the child, after the root's probe has been copied.
    Fragile::fail = true;
    EXPECT_THROW(CloneObject(*root), std::runtime_error);
    Fragile::fail = false;
    EXPECT_FALSE(E().InBatch());
    // The copied probe was held back by the batch, and closing the batch during the unwinding
    // released it. A batch left open would leave the count unchanged here and for the later
    // object.
    EXPECT_EQ(Probe::wakes, wakes + 1) << "the part copied before the throw woke";
    GameObject* later = Make("Later");
    later->AddComponent<Probe>();
    EXPECT_EQ(Probe::wakes, wakes + 2) << "a later object wakes at once";
}

TEST_F(SceneDataTest, SceneObjectAsATemplate) {
    Write("scenes/t.json", Scene(R"([{"id": "Source", "active": false, "c": [{"type": "Probe", "count": 4}]},
                                      {"id": "Spawner", "c": [{"type": "Probe", "prefab": "@Source"}]}])"));
    Lib().BuildScene("scenes/t.json");
    auto* spawner = E().Find("Spawner")->GetComponent<Probe>();
    // Reading the field back gives the reference as it was written in the content, not the
    // resolved object.
    EXPECT_EQ(ComponentRegistry::Global().ReadField(*spawner, "prefab"), Json("@Source"));
    GameObject* copy = E().Instantiate(*spawner->prefab);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf()) << "copies the source's active flag";
    // The copy first wakes here. The 4 it records shows that the source's count had already been
    // copied.
    copy->SetActive(true);
    EXPECT_EQ(copy->GetComponent<Probe>()->countAtAwake, 4);
}

TEST_F(SceneDataTest, SubclassesInheritFieldsAndAnswerForTheirBase) {
    Write(
        "scenes/s.json",
        Scene(
            R"([{"id": "A", "c": [{"type": "Special", "count": 2, "onFire": [{"call": "@A#Special.Add", "args": [1]}]}]},
                                      {"id": "B", "c": [{"type": "Probe", "target": "@A", "image": null}]},
                                      {"id": "C", "c": [{"type": "Button", "onClick": [{"call": "@A#Probe.Hit", "args": [3]}]}]}])"));
    Lib().BuildScene("scenes/s.json");
    // Asking for a Probe has to find the derived component, and the cast confirms its real type.
    auto* special = dynamic_cast<Special*>(E().Find("A")->GetComponent<Probe>());
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->count, 2);
    E().Find("C")->GetComponent<Button>()->Click();
    // The button's binding names Probe and reaches the Special on A. The onFire binding through
    // "Special.Add" only has to load; nothing invokes it, so it leaves no entry.
    EXPECT_EQ(special->calls, (std::vector<std::string>{"Hit 3"}));

    const auto& registry = ComponentRegistry::Global();
    EXPECT_EQ(registry.ReadField(*special, "count"), Json(2));
    EXPECT_EQ(registry.ReadField(*E().Find("B")->GetComponent<Probe>(), "target"), Json("@A"));
    auto* text = Make("Label")->AddComponent<Text>();
    text->color = Color::red();
    // A colour is read back with all eight digits, so the opaque alpha appears as the final ff.
    EXPECT_EQ(registry.ReadField(*text, "color"), Json("#ff0000ff")) << "a field of the base class";
}

TEST(ComponentRegistryTest, RefusesClashingDescriptions) {
    auto& registry = ComponentRegistry::Global();
    ComponentTypeInfo again;
    again.name = "Probe";
    // The type has no description yet, so the name alone causes the clash.
    again.type = typeid(Unlisted);
    EXPECT_THROW(registry.Add(again), std::logic_error) << "a name used twice";

    ComponentTypeInfo typed;
    typed.name = "Typed";
    typed.type = typeid(Unlisted);
    // The field points at a Probe member although the description is for Unlisted. That does not
    // matter here, because the description is refused for the key "type" before any field is read.
    typed.fields.push_back(detail::MakeMemberField<Probe, int>("type", &Probe::count));
    EXPECT_THROW(registry.Add(typed), std::logic_error) << "\"type\" is the component key in content";
    // The registry is global, so a refused description must leave nothing behind. If Unlisted
    // became known here, the clone test could no longer count on it being skipped.
    EXPECT_EQ(registry.Find("Typed"), nullptr);
}

}  // namespace scenedata_test
