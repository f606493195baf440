// The shipped table texts, read from the source tree, for the tests of the tables themselves.
#pragma once

#include "data/GameDataBase.h"

#include <fstream>
#include <sstream>
#include <string>

namespace testdata {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string Asset(const std::string& relative) { return ReadFile(std::string(MYRIAD_SOURCE_DIR "/assets/") + relative); }

inline std::string Table(const std::string& name) { return Asset("tables/" + name + ".json"); }

inline void LoadShipped(GameDataBase& db) {
    db.monsterDB = Table("monsterDB");
    db.upgradeDB = Table("upgradeDB");
    db.itemDB = Table("itemDB");
    db.itemUpgaradeTable = Table("itemUpgaradeTable");
    db.artifactDB = Table("artifactDB");
}

}  // namespace testdata
