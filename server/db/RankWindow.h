// The kept result of a ranking read: an ordered read of a list with a limit and no bounds
// ("orderBy=score&limitToLast=1000"). Instead of being read again after every write to the list, it
// takes each changed entry as it now stands and keeps its members right, as a leaderboard's rank
// cache does; only when an entry leaves a full window (so the next one in line is unknown) does it
// ask for a fresh read.
#pragma once

#include "server/storage/Storage.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace server::db {

class RankWindow {
public:
    struct Member {
        storage::SortKey sort;
        std::string key;
        std::string text;   // the member as it appears in the reply: "\"KEY\":{...}"
    };

    // `fromEnd`: the window holds the `limit` last members (limitToLast), else the first.
    RankWindow(std::size_t limit, bool fromEnd) : limit_(limit), fromEnd_(fromEnd) {}

    // A fresh read: the members in the index's ascending order, at most `limit` of them.
    void Fill(std::vector<Member> members);
    // One entry as it now stands: its sort key and reply text, or none when it holds nothing.
    // False when the window cannot know its members any more without a fresh read.
    bool Apply(const std::string& key, const std::optional<storage::SortKey>& sort, std::string text);
    // The reply: the members in ascending order, as one JSON object.
    const std::string& Text();

    // The index's order: kind, then number, then text, then key.
    static bool Before(const storage::SortKey& a, const std::string& aKey, const storage::SortKey& b,
                       const std::string& bKey);

private:
    std::size_t limit_;
    bool fromEnd_;
    bool full_ = false;   // the window holds `limit` members, and the list may hold more
    std::vector<Member> members_;
    std::optional<std::string> text_;
};

}  // namespace server::db
