// A read-only view of a dictionary: every reading member forwards to the wrapped dictionary, every
// writing member throws NotSupportedException and leaves it untouched. The view follows later changes
// made to the dictionary by its owner, and must not outlive it.
#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// An operation the object does not support (writing through a read-only view).
class NotSupportedException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

template <typename TKey, typename TValue, typename Map = std::map<TKey, TValue>>
class ReadOnlyDictionary {
public:
    using KeyValuePair = std::pair<TKey, TValue>;
    using const_iterator = typename Map::const_iterator;

    explicit ReadOnlyDictionary(const Map& dictionary) : _dictionary(&dictionary) {}
    ReadOnlyDictionary(Map&&) = delete;  // a view of a temporary would dangle at once

    // Reading.
    bool ContainsKey(const TKey& key) const { return _dictionary->find(key) != _dictionary->end(); }
    bool TryGetValue(const TKey& key, TValue& value) const {
        auto it = _dictionary->find(key);
        if (it == _dictionary->end()) return false;
        value = it->second;
        return true;
    }
    // A missing key throws std::out_of_range.
    const TValue& operator[](const TKey& key) const { return _dictionary->at(key); }
    const TValue& at(const TKey& key) const { return _dictionary->at(key); }
    std::vector<TKey> Keys() const {
        std::vector<TKey> keys;
        keys.reserve(_dictionary->size());
        for (const auto& entry : *_dictionary) keys.push_back(entry.first);
        return keys;
    }
    std::vector<TValue> Values() const {
        std::vector<TValue> values;
        values.reserve(_dictionary->size());
        for (const auto& entry : *_dictionary) values.push_back(entry.second);
        return values;
    }
    // True when the key is present with an equal value.
    bool Contains(const KeyValuePair& item) const {
        auto it = _dictionary->find(item.first);
        return it != _dictionary->end() && it->second == item.second;
    }
    // Copies every entry into `array` from `arrayIndex` on; std::out_of_range when they do not fit.
    void CopyTo(std::span<KeyValuePair> array, size_t arrayIndex) const {
        if (arrayIndex > array.size() || array.size() - arrayIndex < _dictionary->size()) {
            throw std::out_of_range("CopyTo: the array is too small for the dictionary");
        }
        for (const auto& entry : *_dictionary) array[arrayIndex++] = KeyValuePair(entry.first, entry.second);
    }
    size_t Count() const { return _dictionary->size(); }
    const_iterator begin() const { return _dictionary->cbegin(); }
    const_iterator end() const { return _dictionary->cend(); }
    static constexpr bool IsReadOnly() { return true; }

    // Writing: always refused.
    void Add(const TKey&, const TValue&) { throw ReadOnlyException(); }
    void Add(const KeyValuePair&) { throw ReadOnlyException(); }
    bool Remove(const TKey&) { throw ReadOnlyException(); }
    bool Remove(const KeyValuePair&) { throw ReadOnlyException(); }
    void Set(const TKey&, const TValue&) { throw ReadOnlyException(); }  // the indexer's write
    void Clear() { throw ReadOnlyException(); }

    static NotSupportedException ReadOnlyException() { return NotSupportedException("This dictionary is read-only"); }

private:
    const Map* _dictionary;
};
