// The tree's semantics below the HTTP front, on real SQLite (or the store test_storage gives) with permissive rules: leaves that
// become objects, entries that come and go, and the index of a list kept right through each.
#include "ServerFixture.h"

#include "server/db/Database.h"
#include "server/storage/sqlite/SqliteStorage.h"

namespace {

using server::db::DbPath;
using server::db::Query;
using nlohmann::json;

class TreeTest : public ::testing::Test {
protected:
    servertest::TempDir dir;
    server::rules::Rules rules =
        server::rules::Rules::Parse(R"({"rules": {".read": true, ".write": true, "list": {".indexOn": ["n"]}}})").value;
    std::string unavailable;
    std::unique_ptr<server::storage::Storage> store = servertest::testStorage(dir.str(), rules, unavailable);
    std::unique_ptr<server::db::Database> owned = store ? std::make_unique<server::db::Database>(*store, rules) : nullptr;
    server::db::Database& db = *owned;

    void SetUp() override {
        if (!store) GTEST_SKIP() << unavailable;
    }

    static DbPath P(std::initializer_list<std::string> keys) { return DbPath{keys}; }
    json Read(DbPath p) { return json::parse(db.Get(p, {}, std::nullopt).value); }
    void Patch(DbPath p, const char* body) { ASSERT_TRUE(db.Patch(p, json::parse(body), std::nullopt).ok()) << body; }
    void Put(DbPath p, const char* body) { ASSERT_TRUE(db.Put(p, json::parse(body), std::nullopt).ok()) << body; }
    // The keys of "list" ordered by "n".
    std::vector<std::string> Order() {
        Query q;
        q.orderBy = "n";
        auto r = db.Get(P({"list"}), q, std::nullopt);
        EXPECT_TRUE(r.ok());
        std::vector<std::string> keys;
        const nlohmann::ordered_json reply = nlohmann::ordered_json::parse(r.value);
        for (const auto& [key, value] : reply.items()) keys.push_back(key);
        return keys;
    }
};

TEST_F(TreeTest, EntriesAndTheirIndexFollowEveryKindOfWrite) {
    Put(P({"list", "a"}), "5");                       // an entry that is a plain value
    Put(P({"list", "b"}), R"({"n": 2, "x": 1})");
    EXPECT_EQ(Order(), (std::vector<std::string>{"a", "b"}));   // a has no "n": first
    Patch(P({"list", "a"}), R"({"n": 3})");           // the value becomes an object with a child
    EXPECT_EQ(Read(P({"list", "a"})), json::parse(R"({"n": 3})"));
    EXPECT_EQ(Order(), (std::vector<std::string>{"b", "a"}));
    Patch(P({"list", "b"}), R"({"x/y": 2})");         // a leaf inside the entry becomes an object
    EXPECT_EQ(Read(P({"list", "b"})), json::parse(R"({"n": 2, "x": {"y": 2}})"));
    Patch(P({"list", "b"}), R"({"n": 2})");           // the same value again changes nothing
    EXPECT_EQ(Read(P({"list", "b"})), json::parse(R"({"n": 2, "x": {"y": 2}})"));
    Patch(P({"list", "b"}), R"({"n": {"deep": 1}})");  // an object orders after every number
    EXPECT_EQ(Order(), (std::vector<std::string>{"a", "b"}));
    Patch(P({"list", "b"}), R"({"n": "text"})");
    EXPECT_EQ(Read(P({"list", "b", "n"})), "text");
    Patch(P({"list", "a"}), R"({"n": null})");        // the entry empties and leaves the list
    EXPECT_EQ(Read(P({"list", "a"})), json());
    EXPECT_EQ(Order(), (std::vector<std::string>{"b"}));
    Patch(P({"list", "c"}), R"({"x": 1})");           // a new entry without "n"
    EXPECT_EQ(Order(), (std::vector<std::string>{"c", "b"}));

    // Writes above the list build its index again from what they wrote.
    Put(P({}), R"({"list": {"p": {"n": 9}, "q": {"n": 1}}, "other": true})");
    EXPECT_EQ(Order(), (std::vector<std::string>{"q", "p"}));
    Put(P({"list", "p", "n", "z"}), "1");           // a leaf below a leaf's place
    EXPECT_EQ(Read(P({"list", "p"})), json::parse(R"({"n": {"z": 1}})"));
    EXPECT_EQ(Order(), (std::vector<std::string>{"q", "p"}));
    ASSERT_TRUE(db.Delete(P({"list"}), std::nullopt).ok());
    EXPECT_TRUE(Order().empty());
    EXPECT_EQ(Read(P({})), json::parse(R"({"other": true})"));
}

}  // namespace
