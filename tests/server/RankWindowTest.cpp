// The kept ranking against a plain model of the list: after every change the window's reply is the
// one a fresh ordered read would give, and it asks for a fresh read only when it cannot know.
#include "server/db/RankWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using server::db::RankWindow;
using server::storage::SortKey;

struct Model {
    std::map<std::string, int> scores;

    std::vector<RankWindow::Member> Top(std::size_t limit, bool fromEnd) const {
        std::vector<RankWindow::Member> all;
        for (const auto& [key, score] : scores) all.push_back(Member(key, score));
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return RankWindow::Before(a.sort, a.key, b.sort, b.key); });
        if (all.size() > limit) {
            if (fromEnd) all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(limit));
            else all.resize(limit);
        }
        return all;
    }
    static RankWindow::Member Member(const std::string& key, int score) {
        return {SortKey{SortKey::Number, double(score), {}}, key, "\"" + key + "\":" + std::to_string(score)};
    }
    static std::string Text(const std::vector<RankWindow::Member>& members) {
        std::string out = "{";
        for (const auto& m : members) out += (out.size() > 1 ? "," : "") + m.text;
        return out + "}";
    }
};

TEST(RankWindow, EveryChangeKeepsTheReplyOfAFreshRead) {
    for (const bool fromEnd : {true, false}) {
        for (const std::size_t limit : {std::size_t{1}, std::size_t{5}, std::size_t{40}}) {
            SCOPED_TRACE((fromEnd ? "last " : "first ") + std::to_string(limit));
            std::mt19937 rng(7);
            Model model;
            RankWindow window(limit, fromEnd);
            window.Fill(model.Top(limit, fromEnd));
            int kept = 0, refills = 0;
            for (int step = 0; step < 4000; ++step) {
                const std::string key = "k" + std::to_string(rng() % 30);
                // Mostly rising scores, as players' are, with falls, ties and removals among them.
                const int roll = static_cast<int>(rng() % 10);
                if (roll == 0) {
                    model.scores.erase(key);
                } else {
                    int& score = model.scores[key];
                    score = roll == 1 ? static_cast<int>(rng() % 50) : score + static_cast<int>(rng() % 20);
                }
                const auto it = model.scores.find(key);
                bool ok;
                if (it == model.scores.end()) {
                    ok = window.Apply(key, std::nullopt, {});
                } else {
                    RankWindow::Member m = Model::Member(key, it->second);
                    ok = window.Apply(key, m.sort, m.text);
                }
                if (ok) {
                    ++kept;
                } else {
                    ++refills;
                    window.Fill(model.Top(limit, fromEnd));
                }
                ASSERT_EQ(window.Text(), Model::Text(model.Top(limit, fromEnd))) << "step " << step;
            }
            EXPECT_GT(kept, refills * 3);   // a fresh read is the exception, not the rule
        }
    }
}

}  // namespace
