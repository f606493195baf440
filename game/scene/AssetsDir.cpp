/*
 * Returns the assets path that the build sets through MYRIAD_ASSETS_DIR.
 */
#include "scene/AssetsDir.h"

const char* BuiltInAssetsDir() { return MYRIAD_ASSETS_DIR; }

