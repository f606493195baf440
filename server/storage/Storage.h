// The one small interface the JSON database stands on. A backend keeps two things:
//   - leaves: the scalar values of the tree by their full path ("d/rank/UID/score" -> "120"), the
//     value as JSON text; a subtree is every leaf at or below a path;
//   - indexes: for a named index ("d/rank/|score"), one entry per child key with the sort key of
//     that child's value, read back as key ranges in sort order.
// What a path means, how objects are split into leaves, which index a write touches and what the
// rules allow all live above this, in server/db/. A backend only stores and reads back, and makes
// each Write one atomic transaction.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace server::storage {

// How an index orders values: by kind first (missing < false < true < numbers < texts < objects),
// then by number or text; entries with equal values follow their keys.
struct SortKey {
    enum Kind : int { Missing = 0, False = 1, True = 2, Number = 3, Text = 4, Object = 5 };
    int kind = Missing;
    double number = 0;
    std::string text;
};

struct Leaf {
    std::string path;
    std::string value;   // JSON text of a scalar
};

struct IndexRange {
    std::optional<SortKey> from;   // inclusive; none: from the first entry
    std::optional<SortKey> to;     // inclusive; none: to the last entry
    std::size_t limit = 0;         // 0: no limit
    bool fromEnd = false;          // the limit counts from the last entry (the keys still come ascending)
};

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write this store cannot make whole (a Redis Cluster: one write across several slots). Nothing
// of it is stored; the request was possible in itself, and made one entry at a time it works.
class StorageRefusal : public StorageError {
public:
    using StorageError::StorageError;
};

// A consistent view of the store.
class Reader {
public:
    virtual ~Reader() = default;
    // The leaf at `path` and every leaf below it, in path order.
    virtual std::vector<Leaf> Subtree(std::string_view path) = 0;
    // The keys of `index` whose sort keys fall in the range, ascending.
    virtual std::vector<std::string> Range(std::string_view index, const IndexRange& range) = 0;
    // Subtree of each path, in the order given (a backend over the network asks in one go).
    virtual std::vector<std::vector<Leaf>> Subtrees(const std::vector<std::string>& paths) {
        std::vector<std::vector<Leaf>> out;
        out.reserve(paths.size());
        for (const std::string& p : paths) out.push_back(Subtree(p));
        return out;
    }
};

// Reads inside a write see the write's own changes.
class Writer : public Reader {
public:
    virtual void DeleteSubtree(std::string_view path) = 0;
    // Only the leaves at these paths, not what lies below them.
    virtual void DeleteLeaves(const std::vector<std::string>& paths) = 0;
    virtual void SetLeaf(std::string_view path, std::string_view value) = 0;
    virtual void IndexPut(std::string_view index, std::string_view key, const SortKey& sort) = 0;
    virtual void IndexDelete(std::string_view index, std::string_view key) = 0;
    // Removes every index whose name starts with `path` + "/" (the indexes of lists at or below it).
    virtual void IndexClearBelow(std::string_view path) = 0;
};

class Storage {
public:
    virtual ~Storage() = default;
    // Runs `body` on a consistent view; safe from any number of threads at once.
    virtual void Read(const std::function<void(Reader&)>& body) = 0;
    // Runs `body` as one transaction: all of it is stored, or (when it throws) none of it, and
    // the exception reaches the caller. A body may be run more than once (a backend may retry
    // it); only its last run counts, so it sets what it reports afresh on every run.
    virtual void Write(const std::function<void(Writer&)>& body) = 0;
    // For a store that other processes write too: a text that changes whenever an ordered read of
    // `index` may answer differently (a cache keeps its answer while the text stays). None for a
    // store only this process writes.
    virtual std::optional<std::string> Stamp(std::string_view index) {
        (void)index;
        return std::nullopt;
    }
    // A value one entry of a list alone may hold (a unique child). A store whose writes cannot see
    // every entry of the list at once (a cluster: the entries lie in other slots) holds the value
    // for `key` while the write that claims it runs, and says false when another entry holds it
    // now; the write still checks the index itself. Release lets go of it after the write.
    virtual bool Reserve(std::string_view index, const SortKey& value, std::string_view key) {
        (void)index, (void)value, (void)key;
        return true;
    }
    virtual void Release(std::string_view index, const SortKey& value, std::string_view key) {
        (void)index, (void)value, (void)key;
    }
};

}  // namespace server::storage
