// Where the game's shipped assets live in this build tree. Kept in one source file so that the
// absolute path reaches only that file's compile line (every other object stays the same across
// checkouts of the tree, which keeps the compiler cache warm).
#pragma once

const char* BuiltInAssetsDir();
