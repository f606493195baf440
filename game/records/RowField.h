// The columns of a table row: each row type lists its JSON keys, in the order the tables write
// them, with the member each key fills. The JSON reader and writer (TableJson.h) walk this list,
// so a row's key names and key order live in exactly one place, next to its fields.
#pragma once

#include <tuple>

template <class Row, class T>
struct RowField {
    const char* name;
    T Row::*member;
};

template <class Row, class T>
constexpr RowField<Row, T> Field(const char* name, T Row::*member) {
    return {name, member};
}
