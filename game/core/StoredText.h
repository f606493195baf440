// Texts the game keeps in the key-value store for its own records (the player record, the buff
// state): what counts as an empty entry, and how an unreadable text is kept aside so that nothing
// a player had is lost when the game goes on from a good copy or from the defaults.
//
//   IsEmptyEntry(text)               nothing but white space, or the JSON literal null (white space
//                                    around and letter case ignored): the entry holds no state
//   KeepDamagedCopy(prefix, text)    stores `text` under prefix + N with the smallest N >= 1 not in
//                                    use; a copy that already holds the same text is reused, and an
//                                    earlier copy is never overwritten. Returns the key used, or
//                                    nothing when the store refused the write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace storedtext {

bool IsEmptyEntry(std::string_view text);
std::optional<std::string> KeepDamagedCopy(std::string_view keyPrefix, const std::string& text);

}  // namespace storedtext
