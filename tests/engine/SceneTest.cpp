/*
 * Runs the engine's object lifecycle frame by frame: deferred destruction, scene loads and
 * reloads, lookup by path and type, templates, and survival across loads. The fixture tests build
 * objects, advance with Frames, then look at two kinds of evidence: Ref handles, which turn empty
 * when their target is gone, and the order of the lines that Probe behaviours write to the shared
 * journal. Where a test compares the journal line by line after earlier activity, it clears it
 * first, or start-up lines would be mixed in. The last test manages engines itself and so does
 * without the fixture.
 */
#include "EngineFixture.h"

#include "engine/log/Log.h"

#include <gmock/gmock.h>

using enginetest::EngineTest;
using enginetest::Probe;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

// A behaviour that writes nothing to the journal, so it can be added without disturbing the
// compared lines. The tag tells a test which instance a lookup returned.
class Marker : public engine::Behaviour {
public:
    int tag = 0;
};

TEST_F(EngineTest, DestroyWaitsForTheEndOfTheFrameAndTakesTheChildren) {
    Probe& parent = MakeProbe("Parent");
    Probe& child = MakeProbe("Child", &parent.transform());
    MakeProbe("Grandchild", &child.transform());
    engine::Ref<Probe> parentRef = parent;
    // Only Refs may be used once the frame of destruction has run; the plain references parent and
    // child dangle by then.
    engine::Ref<Probe> grandchildRef = scene().Find("Parent/Child/Grandchild")->GetComponent<Probe>();
    engine::Ref<engine::GameObject> childObject = child.gameObject();
    Frames(1);

    bool aliveDuringFrame = false;
    MakeProbe("Killer").onUpdate = [&](Probe&) {
        // The killer outlives the family, so an Update after that frame would find the Ref empty;
        // the guard keeps it from being dereferenced.
        if (!parentRef) return;
        engine::Object::Destroy(parentRef->gameObject());
        engine::Object::Destroy(parentRef->gameObject());  // twice is harmless
        // Sampled inside Update, after both requests: the object is marked for destruction but
        // still alive, which shows that Destroy only records the wish.
        aliveDuringFrame = parentRef.IsAlive() && parentRef->gameObject().destroyRequested();
    };
    journal.Clear();
    Frames(1);
    EXPECT_TRUE(aliveDuringFrame);
    EXPECT_FALSE(parentRef.IsAlive());
    EXPECT_FALSE(grandchildRef.IsAlive());
    EXPECT_EQ(childObject, nullptr);
    EXPECT_EQ(scene().objectCount(), 1u);  // the killer
    // Every running behaviour is disabled (parents first) before anything is destroyed.
    EXPECT_THAT(journal.With("Parent:O"), ElementsAre("Parent:OnDisable", "Parent:OnDestroy"));
    // The lambda gives the index of a line in this copy of the journal. A line that isn't there
    // gets the size of the list, which is larger than every real index.
    const auto ends = journal.lines;
    const auto at = [&](const std::string& l) { return std::find(ends.begin(), ends.end(), l) - ends.begin(); };
    EXPECT_LT(at("Parent:OnDisable"), at("Child:OnDisable"));
    // Even the deepest object is disabled before the root is destroyed, so disabling is a pass
    // over the whole subtree and not a step repeated object by object.
    EXPECT_LT(at("Grandchild:OnDisable"), at("Parent:OnDestroy"));
    EXPECT_EQ(journal.Count("Grandchild:OnDestroy"), 1);
    EXPECT_EQ(journal.Count("Parent:LateUpdate"), 1);  // alive to the end of its last frame
}

TEST_F(EngineTest, AnObjectCanDestroyItselfFromItsOwnUpdate) {
    Probe& p = MakeProbe("Self");
    engine::Ref<Probe> ref = p;
    p.onUpdate = [](Probe& self) { engine::Object::Destroy(self.gameObject()); };
    // Two frames more than the object lives. The single Update counted below shows that the second
    // and third frame no longer reach it.
    Frames(3);
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_EQ(journal.Count("Self:Update"), 1);
    EXPECT_EQ(journal.Count("Self:OnDestroy"), 1);
}

TEST_F(EngineTest, DestroyingAComponentKeepsItsObject) {
    engine::LogCapture log;
    Probe& p = MakeProbe("Holder");
    Marker& m = p.gameObject().AddComponent<Marker>();
    engine::Ref<Probe> probeRef = p;
    engine::Object::Destroy(p);
    // A Transform cannot be removed by itself: the request is refused with a logged error, and the
    // object can still be found after the frame.
    engine::Object::Destroy(p.transform());
    Frames(1);
    EXPECT_FALSE(probeRef.IsAlive());
    engine::GameObject* holder = scene().Find("Holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetComponent<Marker>(), &m);
    EXPECT_EQ(holder->GetComponent<Probe>(), nullptr);
    // The filter text leaves out Awake, Update and LateUpdate, because only the lines starting
    // with "On" match after the colon.
    EXPECT_THAT(journal.With("Holder:O"), ElementsAre("Holder:OnEnable", "Holder:OnDisable", "Holder:OnDestroy"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Transform of \"Holder\" goes only with its object"));
}

TEST_F(EngineTest, OnDestroyRunsOnlyForBehavioursThatWoke) {
    engine::GameObject& sleeper = scene().CreateGameObject("Sleeper");
    // This has to come before AddComponent. The object is then never active while it carries the
    // Probe, so the Probe never wakes and no OnDestroy is owed to it.
    sleeper.SetActive(false);
    sleeper.AddComponent<Probe>().journal = &journal;
    engine::Object::Destroy(sleeper);
    Frames(1);
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(EngineTest, DestructionCallbacksMayDestroyAndCreateObjects) {
    Probe& doomed = MakeProbe("Doomed");
    Probe& other = MakeProbe("Other");
    engine::Ref<Probe> otherRef = other;
    engine::Ref<engine::GameObject> orphan;
    // Runs while the destruction is already under way. Both the object it condemns and the one it
    // creates must be gone by the end of the same frame, since only one frame is run before the
    // checks.
    doomed.onDestroy = [&](Probe& self) {
        engine::Object::Destroy(otherRef->gameObject());
        // A child made under an object that is going away: it must not leak or dangle.
        orphan = scene().CreateGameObject("Orphan", &self.transform());
        orphan->AddComponent<Probe>().journal = &journal;
    };
    engine::Object::Destroy(doomed.gameObject());
    Frames(1);
    EXPECT_FALSE(otherRef.IsAlive());
    EXPECT_FALSE(orphan.IsAlive());
    // One OnDestroy also means that the orphan's Probe had woken, as a behaviour that never woke
    // gets none.
    EXPECT_EQ(journal.Count("Orphan:OnDestroy"), 1);
    EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_F(EngineTest, ReloadKeepsTheSurvivorsAndRebuildsEverythingElse) {
    int builds = 0;
    engine::Ref<Marker> survivorSeenByBuild;
    // ReloadScene runs this same builder again, so whatever it captures by reference must live
    // until the last reload.
    engine.LoadScene([&](engine::Scene& s) {
        ++builds;
        // Empty in the first build, so the singleton is made. In the second build it finds the
        // survivor, and the branch below is skipped; without this check each reload would add
        // another singleton.
        survivorSeenByBuild = engine::Object::FindObjectOfType<Marker>();
        if (!survivorSeenByBuild) {
            engine::GameObject& singleton = s.CreateGameObject("Singleton");
            singleton.AddComponent<Marker>().tag = 99;
            engine::Object::DontDestroyOnLoad(singleton);
        }
        engine::GameObject& canvas = s.CreateGameObject("Canvas");
        engine::GameObject& hud = s.CreateGameObject("Hud", &canvas.transform());
        hud.AddComponent<Probe>().journal = &journal;
    });
    engine::Ref<Marker> survivor = engine::Object::FindObjectOfType<Marker>();
    engine::Ref<engine::GameObject> oldHud = scene().Find("Canvas/Hud");
    ASSERT_TRUE(survivor && oldHud);
    EXPECT_TRUE(survivor->gameObject().scene().isPersistent());
    Frames(2);

    // Requested inside a frame: carried out at its end.
    bool stillThereAfterRequest = false;
    engine::Object::FindObjectOfType<Probe>()->onUpdate = [&](Probe&) {
        // Limits the request to one: the flag is set right after it, and once the rebuild has run
        // builds is 2.
        if (builds != 1 || stillThereAfterRequest) return;
        engine::SceneManager::ReloadScene();
        stillThereAfterRequest = oldHud.IsAlive();
    };
    journal.Clear();
    Frames(1);
    EXPECT_TRUE(stillThereAfterRequest);
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(oldHud.IsAlive());
    EXPECT_TRUE(survivor.IsAlive());
    EXPECT_EQ(survivorSeenByBuild, survivor);
    EXPECT_EQ(survivor->tag, 99);
    ASSERT_NE(scene().Find("Canvas/Hud"), nullptr);
    EXPECT_EQ(scene().loadCount(), 2);
    // The old Hud finishes its frame with LateUpdate before it is torn down, and the new one wakes
    // only after that. The new Hud has no Update line, because its first Update belongs to the
    // next frame.
    EXPECT_THAT(journal.lines, ElementsAre("Hud:Update", "Hud:LateUpdate", "Hud:OnDisable", "Hud:OnDestroy",
                                           "Hud:Awake", "Hud:OnEnable"));
}

TEST_F(EngineTest, FindingObjectsByPathAndType) {
    engine.LoadScene([](engine::Scene& s) {
        engine::GameObject& canvas = s.CreateGameObject("Canvas");
        engine::GameObject& hud = s.CreateGameObject("Hud", &canvas.transform());
        engine::GameObject& boss = s.CreateGameObject("BossButton", &hud.transform());
        boss.AddComponent<Marker>().tag = 1;
        engine::GameObject& popups = s.CreateGameObject("Popups", &canvas.transform());
        engine::GameObject& alert = s.CreateGameObject("AlertPopup", &popups.transform());
        alert.AddComponent<Marker>().tag = 2;
        // AlertPopup itself stays active; only its parent is switched off. Lookups that skip it
        // therefore do so because of an ancestor.
        popups.SetActive(false);
        engine::GameObject& keeper = s.CreateGameObject("Keeper");
        keeper.AddComponent<Marker>().tag = 3;
        engine::Object::DontDestroyOnLoad(keeper);
    });
    engine::Scene& s = scene();
    EXPECT_EQ(s.Find("Canvas/Hud/BossButton")->GetComponent<Marker>()->tag, 1);
    // A leading slash changes nothing, and a bare name is found at any depth. A name with a slash
    // inside is a path, which has to begin at a root.
    EXPECT_EQ(s.Find("/Canvas/Hud"), s.Find("Hud"));
    EXPECT_EQ(s.Find("Canvas/Popups/AlertPopup"), nullptr);  // inactive on the way
    EXPECT_EQ(s.FindIncludingInactive("Canvas/Popups/AlertPopup")->GetComponent<Marker>()->tag, 2);
    EXPECT_EQ(s.Find("AlertPopup"), nullptr);
    EXPECT_EQ(s.Find("Hud/BossButton"), nullptr);  // a path starts at a root
    EXPECT_EQ(s.Find("Canvas/Nothing"), nullptr);
    EXPECT_EQ(s.Find(""), nullptr);
    // Transform::Find walks children, inactive ones too.
    EXPECT_NE(s.Find("Canvas")->transform().Find("Popups/AlertPopup"), nullptr);
    // Across the active and the persistent scene.
    EXPECT_NE(engine::GameObject::Find("Keeper"), nullptr);

    std::vector<int> active, all;
    for (Marker* m : engine::Object::FindObjectsOfType<Marker>()) active.push_back(m->tag);
    for (Marker* m : engine::Object::FindObjectsOfType<Marker>(true)) all.push_back(m->tag);
    // ElementsAre checks the order too: the object in the persistent scene, with tag 3, comes
    // after those of the active scene.
    EXPECT_THAT(active, ElementsAre(1, 3));
    EXPECT_THAT(all, ElementsAre(1, 2, 3));
}

TEST_F(EngineTest, TemplatesWakeAfterTheirBuilderReturns) {
    // The journal and the value are set after AddComponent has returned. Awake sees them only
    // because waking is held back until the builder is done.
    const engine::Template damageText = [&](engine::Scene& s, engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& root = s.CreateGameObject("DemageText", parent);
        Probe& p = root.AddComponent<Probe>();
        p.journal = &journal;
        p.value = 42;
        return root;
    };
    engine::GameObject& area = scene().CreateGameObject("DamageArea");
    engine::GameObject& made = engine::Object::Instantiate(damageText, &area.transform());
    EXPECT_EQ(made.transform().parent(), &area.transform());
    EXPECT_EQ(made.GetComponent<Probe>()->valueSeenInAwake, 42);

    // Inside a scene build, a template wakes with the build, in creation order.
    journal.Clear();
    engine.LoadScene([&](engine::Scene&) {
        engine::Object::Instantiate(damageText);
        MakeProbe("After");
        journal.Add("built");
    });
    // The first two lines come from the object made above, which the load tears down before the
    // builder runs. "built" precedes both Awakes, so waking waits for the whole build and not just
    // for the template.
    EXPECT_THAT(journal.lines, ElementsAre("DemageText:OnDisable", "DemageText:OnDestroy", "built", "DemageText:Awake", "DemageText:OnEnable", "After:Awake",
                                           "After:OnEnable"));
}

TEST_F(EngineTest, OnlyRootObjectsCanSurviveALoad) {
    engine::LogCapture log;
    engine::GameObject& root = scene().CreateGameObject("Root");
    engine::GameObject& child = scene().CreateGameObject("Child", &root.transform());
    engine::Object::DontDestroyOnLoad(child);
    EXPECT_FALSE(child.scene().isPersistent());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"Child\" has a parent"));
    // Parenting into the persistent scene moves the subtree there.
    engine::GameObject& keeper = scene().CreateGameObject("Keeper");
    engine::Object::DontDestroyOnLoad(keeper);
    root.transform().SetParent(&keeper.transform());
    EXPECT_TRUE(child.scene().isPersistent());
    EXPECT_EQ(scene().objectCount(), 0u);
    // Keeper, Root and Child: moving Root took its child along, which is why the active scene is
    // left with none.
    EXPECT_EQ(engine.scenes().persistentScene().objectCount(), 3u);
}

TEST(EngineLifetime, EnginesFollowEachOtherAndTheNewestIsCurrent) {
    EXPECT_EQ(engine::Engine::currentOrNull(), nullptr);
    EXPECT_FALSE(engine::MainThread::Post([] {}));
    // Declared outside the engine's block so that it outlives the engine and can still be asked
    // afterwards.
    engine::Ref<Marker> leftover;
    {
        engine::Engine first(engine::EngineOptions::Headless());
        leftover = first.scenes().activeScene().CreateGameObject("A").AddComponent<Marker>();
        {
            // The argument is the length of a frame in seconds, so one frame brings the time to
            // 0.25. The first engine uses its default of 1/60.
            engine::Engine second(engine::EngineOptions::Headless(0.25));
            EXPECT_EQ(&engine::Engine::current(), &second);
            second.RunFrames(1);
            EXPECT_FLOAT_EQ(engine::Time::time(), 0.25f);
        }
        EXPECT_EQ(&engine::Engine::current(), &first);
        first.RunFrames(1);
        // Time belongs to the current engine: the quarter second that passed in the second one
        // does not show up here.
        EXPECT_NEAR(engine::Time::time(), 1.0f / 60.0f, 1e-6);
        EXPECT_TRUE(leftover.IsAlive());
    }
    EXPECT_FALSE(leftover.IsAlive());  // an engine takes its objects with it
    EXPECT_EQ(engine::Engine::currentOrNull(), nullptr);
    EXPECT_EQ(engine::Time::deltaTime(), 0.0f);
}

}  // namespace
