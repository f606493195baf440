// Reading and writing the game's JSON tables: a JSON array of objects, one object per row, whose
// keys are the row's field names (Row::Fields(), in that order).
//
// Reading, as the game does it at run time:
//   - a key that a row leaves out keeps the field's default (0, false, empty text);
//   - a key that names no field is ignored;
//   - a value of the wrong JSON type (text for a whole number, 1.5 for a whole number, ...) makes
//     the whole table undecodable, with a message naming the table, the row and the field.
// The start-up check (TableCheck.h) reads with `strictKeys`, which also refuses missing and
// unknown keys, so that a misspelt key in a shipped table cannot silently read as 0.
//
// Writing is deterministic: keys in field order, whole numbers in decimal, decimals in the shortest
// form that reads back to the same single-precision value, texts as UTF-8 JSON strings.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

struct TableReadOptions {
    bool strictKeys = false;
};

template <class Row>
struct TableRows {
    std::vector<Row> rows;
    std::string error;   // empty when the text decoded
    bool ok() const { return error.empty(); }
};

namespace tablejson {

// Decimal text of a float: the shortest form that reads back as the same float ("1.05", "10", "0.5").
std::string FormatFloat(float v);
// A JSON string literal (quotes, escapes; UTF-8 kept as is).
std::string Quote(std::string_view text);
// The same literal appended to `out`.
void AppendQuoted(std::string& out, std::string_view text);
// A value as it is written in the tables, for messages (an array or object only as "[...]", "{...}").
std::string ValueText(const nlohmann::json& value);

// Reads one value into a field; on a type mismatch returns false and fills `problem`.
bool Read(const nlohmann::json& v, int& out, std::string& problem);
bool Read(const nlohmann::json& v, float& out, std::string& problem);
bool Read(const nlohmann::json& v, bool& out, std::string& problem);
bool Read(const nlohmann::json& v, std::string& out, std::string& problem);

void Write(std::string& out, int v);
void Write(std::string& out, float v);
void Write(std::string& out, bool v);
void Write(std::string& out, const std::string& v);

// Parses `text` as JSON; on failure fills `error` with "<table>: not valid JSON (...position...)".
bool ParseDocument(std::string_view text, std::string_view table, nlohmann::json& doc, std::string& error);

// "monsterDB row 12 (level 12)": rows are counted from 1; the key is the row's first field.
template <class Row>
std::string RowLabel(std::string_view table, size_t index, const Row& row) {
    constexpr auto fields = Row::Fields();
    const auto& key = std::get<0>(fields);
    std::string keyText;
    Write(keyText, row.*(key.member));
    return std::string(table) + " row " + std::to_string(index + 1) + " (" + key.name + " " + keyText + ")";
}

}  // namespace tablejson

namespace tablejson {

// Reads the members of one JSON object (`obj` must be an object) into `row` by field name, with the
// rules at the top of this file. On a problem returns false and fills `error` as
//   <label>: field "<name>": <problem>
// (`row` may then be partly filled).
template <class Row>
bool ReadFields(const nlohmann::json& obj, Row& row, const std::string& label, std::string& error,
                TableReadOptions options = {}) {
    constexpr auto fields = Row::Fields();
    constexpr size_t fieldCount = std::tuple_size_v<decltype(fields)>;
    size_t matched = 0;
    error.clear();
    for (auto it = obj.begin(); it != obj.end() && error.empty(); ++it) {
        bool known = false;
        std::apply(
            [&](const auto&... f) {
                auto one = [&](const auto& field) {
                    if (known || it.key() != field.name) return;
                    known = true;
                    std::string problem;
                    if (!Read(it.value(), row.*(field.member), problem)) {
                        error = label + ": field \"" + field.name + "\": " + problem;
                    }
                };
                (one(f), ...);
            },
            fields);
        if (known) {
            ++matched;
        } else if (options.strictKeys) {
            error = label + ": unknown field \"" + it.key() + "\"";
        }
    }
    if (error.empty() && options.strictKeys && matched < fieldCount) {
        std::apply(
            [&](const auto&... f) {
                auto one = [&](const auto& field) {
                    if (error.empty() && !obj.contains(field.name)) {
                        error = label + ": field \"" + field.name + "\" is missing";
                    }
                };
                (one(f), ...);
            },
            fields);
    }
    return error.empty();
}

}  // namespace tablejson

// Decodes a table text into rows. `table` names the table in the error message.
template <class Row>
TableRows<Row> Parsing(std::string_view text, std::string_view table, TableReadOptions options = {}) {
    TableRows<Row> result;
    nlohmann::json doc;
    if (!tablejson::ParseDocument(text, table, doc, result.error)) return result;
    if (!doc.is_array()) {
        result.error = std::string(table) + ": expected a JSON array of rows";
        return result;
    }
    constexpr auto fields = Row::Fields();
    result.rows.reserve(doc.size());
    for (size_t i = 0; i < doc.size(); ++i) {
        const nlohmann::json& obj = doc[i];
        if (!obj.is_object()) {
            result.error = std::string(table) + " row " + std::to_string(i + 1) + ": expected a JSON object";
            result.rows.clear();
            return result;
        }
        Row row{};
        // The key field first, so that later messages can name the row by it.
        std::string keyLabel = std::string(table) + " row " + std::to_string(i + 1);
        {
            const auto& key = std::get<0>(fields);
            auto it = obj.find(key.name);
            std::string problem;
            if (it != obj.end() && tablejson::Read(*it, row.*(key.member), problem)) {
                keyLabel = tablejson::RowLabel(table, i, row);
            }
        }
        std::string error;
        if (!tablejson::ReadFields(obj, row, keyLabel, error, options)) {
            result.error = std::move(error);
            result.rows.clear();
            return result;
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

// One row as one JSON object on one line, keys in field order; `writeValue(out, member)` appends each
// member's value (records with lists of their own bring their own writer). AppendRow writes it at
// the end of `out`, WriteRow returns it.
template <class Row, class WriteValue>
void AppendRow(std::string& out, const Row& row, WriteValue&& writeValue) {
    out += '{';
    bool first = true;
    std::apply(
        [&](const auto&... f) {
            auto one = [&](const auto& field) {
                if (!first) out += ',';
                first = false;
                tablejson::AppendQuoted(out, field.name);
                out += ':';
                writeValue(out, row.*(field.member));
            };
            (one(f), ...);
        },
        Row::Fields());
    out += '}';
}

template <class Row>
void AppendRow(std::string& out, const Row& row) {
    AppendRow(out, row, [](std::string& text, const auto& value) { tablejson::Write(text, value); });
}

template <class Row, class WriteValue>
std::string WriteRow(const Row& row, WriteValue&& writeValue) {
    std::string out;
    AppendRow(out, row, std::forward<WriteValue>(writeValue));
    return out;
}

template <class Row>
std::string WriteRow(const Row& row) {
    std::string out;
    AppendRow(out, row);
    return out;
}

// A table file: one row per line, so that a change to a row is one changed line.
template <class Row>
std::string WriteTable(const std::vector<Row>& rows) {
    std::string out = "[\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        out += "  ";
        AppendRow(out, rows[i]);
        out += i + 1 < rows.size() ? ",\n" : "\n";
    }
    out += "]\n";
    return out;
}

// The same rows on one line (stored state, e.g. the missions under "MissionKey").
template <class Row>
std::string WriteRowsCompact(const std::vector<Row>& rows) {
    std::string out = "[";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i) out += ',';
        AppendRow(out, rows[i]);
    }
    out += ']';
    return out;
}
