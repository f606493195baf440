// The backend's readers of what a client sends, and of the rules file its operator edits: the path
// of a request, its query, its JSON body, and the rules. The first byte picks the reader; the rest
// is the text. Each reads or refuses with an HTTP status and a message; what it reads holds what
// its header promises (valid keys; a body within its limits that writes back to the same JSON; rules
// that answer every question about a path without failing).
#include "fuzz/FuzzCheck.h"

#include "server/db/Request.h"
#include "server/rules/Rules.h"

#include <string>
#include <vector>

namespace {

using server::db::DbPath;

constexpr std::size_t MAX_PATH = 2048;

// Depth of a JSON value: 0 for a scalar.
int Depth(const nlohmann::json& value) {
    int deepest = 0;
    if (value.is_structured()) {
        for (const auto& child : value) deepest = std::max(deepest, Depth(child));
        return deepest + 1;
    }
    return 0;
}

void Path(std::string_view text) {
    const auto path = server::db::ParseRequestPath(text, MAX_PATH);
    if (!path.ok()) {
        const int status = path.error->status;
        FUZZ_CHECK(status == 400 || status == 404 || status == 414, "path refused with status {}", status);
        FUZZ_CHECK(!path.error->message.empty(), "path refused without a message");
        return;
    }
    FUZZ_CHECK(text.size() <= MAX_PATH, "a path of {} bytes read", text.size());
    for (const std::string& key : path.value.keys) FUZZ_CHECK(server::db::IsValidKey(key), "the key \"{}\" read", key);
    (void)path.value.Text();
}

void Query(std::string_view text) {
    const auto query = server::db::ParseQuery(text);
    if (!query.ok()) {
        FUZZ_CHECK(query.error->status >= 400 && query.error->status < 500, "query refused with {}", query.error->status);
        return;
    }
    const auto& q = query.value;
    FUZZ_CHECK(!(q.limitToFirst && q.limitToLast), "both limits read");
    FUZZ_CHECK(q.ordered() || !(q.equalTo || q.startAt || q.endAt || q.limitToFirst || q.limitToLast),
               "a filter without orderBy read");
    const std::string canonical = q.Canonical();
    if (q.auth && !q.auth->empty()) {
        FUZZ_CHECK(canonical.find(*q.auth) == std::string::npos || !q.orderBy || q.orderBy->find(*q.auth) != std::string::npos,
                   "the token is part of the canonical query \"{}\"", canonical);
    }
}

void Body(std::string_view text) {
    const server::db::BodyLimits limits{.maxBytes = 4096, .maxDepth = 8};
    const auto body = server::db::ParseJsonBody(text, limits);
    if (!body.ok()) {
        FUZZ_CHECK(body.error->status == 400 || body.error->status == 413, "body refused with {}", body.error->status);
        return;
    }
    FUZZ_CHECK(text.size() <= limits.maxBytes, "a body of {} bytes read", text.size());
    FUZZ_CHECK(Depth(body.value) <= limits.maxDepth, "a body {} deep read", Depth(body.value));
    const std::string written = body.value.dump();
    const auto again = server::db::ParseJsonBody(written, {.maxBytes = written.size() + 1, .maxDepth = limits.maxDepth});
    FUZZ_CHECK(again.ok() && again.value == body.value, "the body does not read back: {}", written);
}

void RulesFile(std::string_view text) {
    const auto rules = server::rules::Rules::Parse(text);
    if (!rules.ok()) {
        FUZZ_CHECK(!rules.error->message.empty(), "rules refused without a message");
        return;
    }
    const std::vector<DbPath> paths = {DbPath{}, DbPath{{"version"}}, DbPath{{"rank"}}, DbPath{{"rank", "u1"}},
                                       DbPath{{"rank", "u1", "score"}}, DbPath{{"a", "b", "c", "d"}}};
    const nlohmann::json values[] = {nullptr, 7, "name", nlohmann::json::object({{"username", "x"}, {"score", 3}}),
                                     nlohmann::json::array({1, 2})};
    for (const DbPath& path : paths) {
        for (const std::optional<std::string>& uid : {std::optional<std::string>(), std::optional<std::string>("u1")}) {
            (void)rules.value.CanRead(path, uid);
            (void)rules.value.CanWrite(path, uid);
        }
        for (const nlohmann::json& value : values) {
            std::vector<server::rules::UniqueClaim> claims;
            (void)rules.value.Validate(path, value, claims);
            rules.value.ForEachIndexedList(path, value, [](const DbPath&, const nlohmann::json&, const std::vector<std::string>&) {});
        }
        (void)rules.value.IndexesAt(path);
        (void)rules.value.MayIndexBelow(path);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    if (size == 0) return 0;
    const std::string_view text = fuzz::Text(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0: Path(text); break;
        case 1: Query(text); break;
        case 2: Body(text); break;
        default: RulesFile(text); break;
    }
    return 0;
}
