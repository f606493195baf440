#include "server/db/RankWindow.h"

#include <algorithm>
#include <utility>

namespace server::db {

bool RankWindow::Before(const storage::SortKey& a, const std::string& aKey, const storage::SortKey& b,
                        const std::string& bKey) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.number != b.number) return a.number < b.number;
    if (const int c = a.text.compare(b.text); c != 0) return c < 0;
    return aKey < bKey;
}

void RankWindow::Fill(std::vector<Member> members) {
    members_ = std::move(members);
    full_ = members_.size() >= limit_;
    text_.reset();
}

bool RankWindow::Apply(const std::string& key, const std::optional<storage::SortKey>& sort, std::string text) {
    text_.reset();
    auto at = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.key == key; });
    const bool was = at != members_.end();
    if (was) members_.erase(at);
    // A member left a full window: which entry comes next in line is only known to the index.
    const bool shortNow = full_ && members_.size() < limit_;
    if (sort) {
        auto pos = std::lower_bound(members_.begin(), members_.end(), 0, [&](const Member& m, int) {
            return Before(m.sort, m.key, *sort, key);
        });
        // A window that holds the whole list takes every entry; a full one takes an entry that
        // passes the member on its edge (so every entry outside stays behind every member).
        const bool inside = !full_ || (fromEnd_ ? pos != members_.begin() : pos != members_.end());
        if (inside) {
            members_.insert(pos, Member{*sort, key, std::move(text)});
            if (members_.size() > limit_) {
                if (fromEnd_) members_.erase(members_.begin());
                else members_.pop_back();
                full_ = true;
            }
            return true;
        }
    }
    return !shortNow;
}

const std::string& RankWindow::Text() {
    if (!text_) {
        std::size_t size = 2;
        for (const Member& m : members_) size += m.text.size() + 1;
        std::string out;
        out.reserve(size);
        out += '{';
        for (const Member& m : members_) {
            if (out.size() > 1) out += ',';
            out += m.text;
        }
        out += '}';
        text_ = std::move(out);
    }
    return *text_;
}

}  // namespace server::db
