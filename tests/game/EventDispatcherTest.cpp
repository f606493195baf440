/*
 * Fixes the rules of the event bus: who is called, in which order, with what payload, and what
 * happens when the list changes or a handler throws in the middle of a dispatch. Recorders write
 * their calls into one shared log, so the order across several listeners can be compared as a
 * single list. Handlers are values that compare equal by receiver and member function, which lets
 * a listener be removed with a freshly built handler. The last test uses the static EventUtil bus,
 * which outlives a test and therefore has to be cleared.
 */
#include "core/BigInteger.h"
#include "core/EventDispatcher.h"
#include "core/EventUtil.h"
#include "core/GameEvent.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A listener that writes down every call it gets, in one log shared by all recorders of a test.
struct Recorder {
    std::string name;
    std::vector<std::string>* calls;
    // Addresses kept for comparison alone; do not read through them after the dispatch, as nothing
    // here keeps the EventArgs alive.
    std::vector<const EventArgs*> seen;

    void OnEvent(const EventArgs& e) {
        calls->push_back(name + ":" + e.type);
        seen.push_back(&e);
    }
    void Other(const EventArgs& e) {  // the same code as OnEvent, yet another member function
        calls->push_back(name + ":" + e.type);
        seen.push_back(&e);
    }
    void Peek(const EventArgs& e) const { calls->push_back(name + " peeks " + e.type); }
};

// Lets a handler be built from a derived receiver for a member function of its base.
struct Derived : Recorder {};

class EventDispatcherTest : public ::testing::Test {
protected:
    // Builds a new handler on each call, so every removal through it relies on equality, not on a
    // stored object.
    EventHandler On(Recorder& r) { return EventHandler::Of<&Recorder::OnEvent>(&r); }

    std::vector<std::string> calls;
    Recorder a{"a", &calls}, b{"b", &calls};
    EventDispatcher bus;
};

}  // namespace

TEST_F(EventDispatcherTest, HandlersEqualByReceiverAndMemberFunction) {
    EXPECT_EQ(On(a), On(a));  // built separately
    EXPECT_FALSE(On(a) == On(b));
    // Comparing code addresses would not be enough, since a linker may fold identical functions
    // into one.
    EXPECT_FALSE(On(a) == EventHandler::Of<&Recorder::Other>(&a));  // identical code, other function
    EXPECT_FALSE(On(a) == EventHandler::Of<&Recorder::Peek>(&a));
    Derived d{{"d", &calls, {}}};
    // The derived pointer must end up as the same receiver that On() gets through its base
    // reference, or such a listener could not be removed.
    EXPECT_EQ(EventHandler::Of<&Recorder::OnEvent>(&d), On(d));
    EXPECT_EQ(EventHandler::Of<&Recorder::Peek>(static_cast<const Recorder*>(&d)), EventHandler::Of<&Recorder::Peek>(&d));
}

TEST_F(EventDispatcherTest, RegistrationAndRemovalRules) {
    // Nothing registered: dispatching does nothing, removing creates no entry.
    bus.DispatchEvent(GameEvent::ADD_MONEY, EventArgs::Pack(BigInteger(5)));
    bus.RemoveListener(GameEvent::ADD_MONEY, On(a));
    EXPECT_FALSE(bus.HasListener(GameEvent::ADD_MONEY));

    // Twice registered runs twice; one removal leaves one; removing a stranger changes nothing.
    bus.AddListener("e", On(a));
    bus.AddListener("e", On(b));
    bus.AddListener("e", On(a));
    bus.RemoveListener("e", EventHandler::Of<&Recorder::Other>(&a));
    bus.DispatchEvent("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:e", "b:e", "a:e"}));
    // From a, b, a this leaves a, b; taking the first occurrence would leave b, a, which the next
    // check would catch.
    bus.RemoveListener("e", On(a));  // the last occurrence goes
    calls.clear();
    bus.DispatchEvent("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:e", "b:e"}));

    // Names are case-sensitive.
    calls.clear();
    bus.DispatchEvent("E");
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(bus.HasListener("E"));

    // An emptied entry stays until Clear.
    bus.RemoveListener("e", On(a));
    bus.RemoveListener("e", On(b));
    // The second removal of b meets an empty list and must be harmless.
    bus.RemoveListener("e", On(b));
    // HasListener therefore tells that an entry exists, not that a dispatch would reach anyone.
    EXPECT_TRUE(bus.HasListener("e"));
    bus.DispatchEvent("e");
    EXPECT_TRUE(calls.empty());
    bus.AddListener("f", On(a));
    bus.Clear();
    EXPECT_FALSE(bus.HasListener("e"));
    EXPECT_FALSE(bus.HasListener("f"));
    bus.DispatchEvent("f");
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventDispatcherTest, PayloadIsTheSendersArrayOrAbsent) {
    bus.AddListener(GameEvent::MONSTER_KILL, On(a));
    bus.AddListener(GameEvent::MONSTER_KILL, On(b));

    // Arguments are read back by position and exact type: bool at 0, BigInteger at 1, int at 2.
    EventArgArray sent = EventArgs::Pack(true, BigInteger(1500), -1);
    bus.DispatchEvent(GameEvent::MONSTER_KILL, sent);
    ASSERT_EQ(a.seen.size(), 1u);
    ASSERT_EQ(b.seen.size(), 1u);
    EXPECT_EQ(a.seen[0], b.seen[0]);  // one EventArgs per dispatch (inspected only by address)

    // Each handler of the dispatch sees the sender's own array.
    struct Reader {
        EventArgArray got;
        bool boss = false;
        BigInteger gold;
        int grade = 0;
        void Read(const EventArgs& e) {
            got = e.args;
            boss = e.Get<bool>(0);
            gold = e.Get<BigInteger>(1);
            grade = e.Get<int>(2);
        }
    } reader;
    bus.AddListener(GameEvent::MONSTER_KILL, EventHandler::Of<&Reader::Read>(&reader));
    bus.DispatchEvent(GameEvent::MONSTER_KILL, sent);
    // Equal pointers prove that the array was passed on and not copied, so a handler that changed
    // it would change it for the sender and the other handlers too.
    EXPECT_EQ(reader.got.get(), sent.get());
    EXPECT_TRUE(reader.boss);
    EXPECT_EQ(reader.gold, BigInteger(1500));
    EXPECT_EQ(reader.grade, -1);

    // An empty array, like none, arrives as an absent payload.
    for (EventArgArray empty : {EventArgs::Pack(), EventArgArray()}) {
        struct Absent {
            // Starts as false, so the check passes only if the handler really ran and found no
            // array.
            bool absent = false;
            void Check(const EventArgs& e) { absent = e.args == nullptr; }
        } absent;
        EventDispatcher solo;
        solo.AddListener("x", EventHandler::Of<&Absent::Check>(&absent));
        solo.DispatchEvent("x", empty);
        EXPECT_TRUE(absent.absent);
    }
}

namespace {

// Removes itself from the dispatcher while handling the event.
struct Quitter {
    EventDispatcher* bus;
    int calls = 0;
    void OnEvent(const EventArgs& e) {
        ++calls;
        bus->RemoveListener(e.type, EventHandler::Of<&Quitter::OnEvent>(this));
    }
};

// Empties the whole bus, including the entry being dispatched.
struct Wiper {
    EventDispatcher* bus;
    void OnEvent(const EventArgs&) { bus->Clear(); }
};

struct Thrower {
    void OnEvent(const EventArgs&) { throw std::runtime_error("handler failed"); }
};

}  // namespace

TEST_F(EventDispatcherTest, ChangesDuringADispatchApplyFromTheNextOne) {
    Quitter quitter{&bus};
    bus.AddListener(GameEvent::MONSTER_KILL, On(a));
    bus.AddListener(GameEvent::MONSTER_KILL, EventHandler::Of<&Quitter::OnEvent>(&quitter));
    bus.AddListener(GameEvent::MONSTER_KILL, On(b));
    // Quitter stands between a and b on purpose: if its removal shifted the list being walked, b
    // would move into its place and be skipped.
    bus.DispatchEvent(GameEvent::MONSTER_KILL);
    EXPECT_EQ(quitter.calls, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:MonsterDie", "b:MonsterDie"}));
    calls.clear();
    // Now the removal has taken effect, so the quitter's count stays at 1.
    bus.DispatchEvent(GameEvent::MONSTER_KILL);
    EXPECT_EQ(quitter.calls, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:MonsterDie", "b:MonsterDie"}));

    // Even a Clear from inside completes the dispatch under way.
    Wiper wiper{&bus};
    bus.AddListener("g", EventHandler::Of<&Wiper::OnEvent>(&wiper));
    // Registered after the wiper, so its turn comes when the bus is already empty; it is still
    // called because the dispatch keeps to the listeners it started with.
    bus.AddListener("g", On(a));
    calls.clear();
    bus.DispatchEvent("g");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:g"}));
    EXPECT_FALSE(bus.HasListener("g"));
}

TEST_F(EventDispatcherTest, AFailingHandlerStopsTheDispatchAndReachesTheSender) {
    Thrower thrower;
    bus.AddListener("e", On(a));
    bus.AddListener("e", EventHandler::Of<&Thrower::OnEvent>(&thrower));
    bus.AddListener("e", On(b));
    // The exception passes through DispatchEvent to the caller. Listeners before the thrower have
    // run, those after it are not called, and nothing is undone.
    EXPECT_THROW(bus.DispatchEvent("e"), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:e"}));
    // The bus is unharmed.
    bus.RemoveListener("e", EventHandler::Of<&Thrower::OnEvent>(&thrower));
    // b still being called below shows that the aborted dispatch left the registrations intact.
    calls.clear();
    bus.DispatchEvent("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:e", "b:e"}));
}

TEST_F(EventDispatcherTest, WrongOrMissingArgumentsThrowFromGet) {
    EventArgs none(GameEvent::ADD_MONEY);
    EXPECT_THROW(none.Get<BigInteger>(0), std::out_of_range);
    EventArgs one(GameEvent::ADD_MONEY, EventArgs::Pack(BigInteger(3)));
    EXPECT_EQ(one.Get<BigInteger>(0), BigInteger(3));
    // The stored type must match exactly; a BigInteger is not converted to int, even when its
    // value would fit.
    EXPECT_THROW(one.Get<int>(0), std::bad_any_cast);
    // With one argument, index 1 is already out of range, and the index is reported before any
    // type question arises.
    EXPECT_THROW(one.Get<BigInteger>(1), std::out_of_range);
}

TEST(EventUtil, OneBusForTheWholeGame) {
    std::vector<std::string> calls;
    Recorder r{"r", &calls};
    EventUtil::AddListener(GameEvent::ADD_MONEY, EventHandler::Of<&Recorder::OnEvent>(&r));
    EXPECT_TRUE(EventUtil::HasListener(GameEvent::ADD_MONEY));
    EventUtil::DispatchEvent(GameEvent::ADD_MONEY, EventArgs::Pack(BigInteger(10)));
    // The recorder is a local, so its handler has to leave the shared bus before the test ends;
    // the dispatch that follows must not reach it.
    EventUtil::RemoveListener(GameEvent::ADD_MONEY, EventHandler::Of<&Recorder::OnEvent>(&r));
    EventUtil::DispatchEvent(GameEvent::ADD_MONEY, EventArgs::Pack(BigInteger(10)));
    EXPECT_EQ(calls, (std::vector<std::string>{"r:AddMoney"}));
    EXPECT_TRUE(EventUtil::HasListener(GameEvent::ADD_MONEY));
    // Removal alone leaves the emptied entry behind, so the bus is cleared for whatever uses it
    // next.
    EventUtil::Clear();
    EXPECT_FALSE(EventUtil::HasListener(GameEvent::ADD_MONEY));
}
