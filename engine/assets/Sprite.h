// Sprite: a picture the interface draws, loaded by resource path ("stage_thumb/1-1", an item icon).
//
//   Resources::Acquire<Sprite>("icons/sword_1")   shared ownership (what an Image holds), or
//   Resources::Load<Sprite>(path)                 a pointer valid until the picture is unloaded
// The built-in loader finds path + ".png" under the resource folder and reads its size from the
// file's header; the pixels are decoded by whoever draws (the renderer). Pictures made in code
// (drawn from recipes) fill `rgba` themselves and are registered with Resources::RegisterLoader.
//
//   width, height   in pixels
//   file            the picture file ("" for pictures made in code)
//   rgba            width * height * 4 bytes when the picture was made in code, else empty
//   ReadPngSize(file) -> {width, height}, nothing when the file is not a readable PNG
#pragma once

#include "engine/assets/Resources.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

class Sprite : public Asset {
public:
    Sprite() = default;
    Sprite(std::string spriteName, int w, int h) : Asset(std::move(spriteName)), width(w), height(h) {}

    int width = 0;
    int height = 0;
    std::filesystem::path file;
    std::vector<std::uint8_t> rgba;
};

std::optional<std::pair<int, int>> ReadPngSize(const std::filesystem::path& file);

namespace detail {
// The built-in kind loader of Sprite (installed by Resources).
std::unique_ptr<Asset> LoadSpriteFile(const std::string& path);
}  // namespace detail

}  // namespace engine
