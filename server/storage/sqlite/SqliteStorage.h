// The embedded default storage: one SQLite file in WAL mode, prepared statements only, one
// transaction per write. Readers take pooled connections of their own and run beside the writer.
#pragma once

#include "server/storage/Storage.h"

#include <memory>
#include <string>

namespace server::storage {

struct SqliteOptions {
    // FULL waits for the disk on every commit; NORMAL (WAL) keeps every commit through a crash of
    // the process and may lose the last ones on a power cut.
    bool syncEveryCommit = false;
};

std::unique_ptr<Storage> OpenSqlite(const std::string& file, SqliteOptions options = {});

}  // namespace server::storage
