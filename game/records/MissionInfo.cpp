/*
 * Converts missions to one-line JSON and back through the shared row templates, driven by
 * MissionInfo::Fields().
 */
#include "records/MissionInfo.h"

#include "records/TableJson.h"

std::string MissionInfo::ListToJson(const std::vector<MissionInfo>& missions) { return WriteRowsCompact(missions); }

bool MissionInfo::ListFromJson(std::string_view text, std::vector<MissionInfo>& missions, std::string* error) {
    TableRows<MissionInfo> parsed = Parsing<MissionInfo>(text, "missions");
    if (!parsed.ok()) {
        if (error) *error = parsed.error;
        return false;
    }
    // Replaced only once every row has decoded; "[]" also decodes, and empties the list.
    missions = std::move(parsed.rows);
    return true;
}
