// The settings file (myriad.toml, shipped and the player's own): Settings::Parse on any text, then
// the getters the game calls, of every type, on the keys the game reads and on keys the text
// itself names. A text is either read or refused with a message naming the file, line and column.
#include "fuzz/FuzzCheck.h"

#include "engine/config/Settings.h"

#include <cctype>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const std::string_view text = fuzz::Text(data, size);

    engine::Settings settings;
    if (auto error = settings.Parse(text, "fuzz.toml")) {
        FUZZ_CHECK(error->find("fuzz.toml") != std::string::npos, "the message does not name the file: {}", *error);
        FUZZ_CHECK(!settings.Has("game.version"), "a refused file left a value");
        return 0;
    }
    // Keys of the game, and a dotted key made of the text's first bare word, if any.
    std::string own = "game.";
    for (char c : text.substr(0, 32)) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') own += c;
        else if (own.size() > 5) break;
    }
    for (const std::string key : {"game.version", "game.updateURL", "window.width", "a", "a.b", "a.b.c", own.c_str()}) {
        (void)settings.Has(key);
        (void)settings.GetString(key, "default");
        (void)settings.GetInt(key, 7);
        (void)settings.GetBool(key, true);
        (void)settings.GetDouble(key, 0.5);
    }
    // A value set on top wins over the file.
    settings.Set("game.version", 3);
    FUZZ_CHECK(settings.GetInt("game.version", 0) == 3, "an override lost to the file");
    return 0;
}
