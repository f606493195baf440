/*
 * Writes the two buff records as JSON and reads them back through one template, driven by each
 * record's Fields() list.
 */
#include "records/BuffInfo.h"

#include "records/TableJson.h"

namespace {

template <class Record>
bool ReadRecord(const nlohmann::json& obj, Record& out, std::string& error, std::string_view label) {
    if (!obj.is_object()) {
        error = std::string(label) + ": expected a JSON object, found " + tablejson::ValueText(obj);
        return false;
    }
    // Starts from the defaults, so a member left out gets its default and not what `out` held
    // before; `out` changes only after every field has read.
    Record read{};
    if (!tablejson::ReadFields(obj, read, std::string(label), error)) return false;
    out = read;
    return true;
}

}  // namespace

std::string ActiveBuffInfo::ToJson() const { return WriteRow(*this); }

bool ActiveBuffInfo::FromJson(const nlohmann::json& obj, ActiveBuffInfo& out, std::string& error, std::string_view label) {
    return ReadRecord(obj, out, error, label);
}

std::string CoolTimeInfo::ToJson() const { return WriteRow(*this); }

bool CoolTimeInfo::FromJson(const nlohmann::json& obj, CoolTimeInfo& out, std::string& error, std::string_view label) {
    return ReadRecord(obj, out, error, label);
}
