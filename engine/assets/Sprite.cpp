/*
 * Reads a picture's pixel size from its PNG header and builds a sprite holding that size and the
 * file path, without decoding any pixels. The loader turns a missing or unparsable file into
 * nullptr, and logs only the unparsable one.
 */
#include "engine/assets/Sprite.h"

#include "engine/log/Log.h"

#include <array>
#include <fstream>

namespace engine {

std::optional<std::pair<int, int>> ReadPngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // 24 bytes reach exactly to the end of the height: 8 of signature, then 4 each of length,
    // type, width and height. A shorter file fails the gcount check.
    std::array<unsigned char, 24> head{};
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    if (in.gcount() != static_cast<std::streamsize>(head.size())) return std::nullopt;
    static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (std::size_t i = 0; i < kSignature.size(); ++i)
        if (head[i] != kSignature[i]) return std::nullopt;
    // The first chunk is IHDR: length (4), type (4), width (4), height (4), big-endian.
    if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return std::nullopt;
    const auto be32 = [&](std::size_t at) {
        // Widening each byte before its shift keeps a top byte of 0x80 or more from overflowing
        // int. Bytes 00 00 01 40 give 320.
        return (std::uint32_t(head[at]) << 24) | (std::uint32_t(head[at + 1]) << 16) | (std::uint32_t(head[at + 2]) << 8) |
               std::uint32_t(head[at + 3]);
    };
    const std::uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
    return std::pair<int, int>(static_cast<int>(w), static_cast<int>(h));
}

namespace detail {
std::unique_ptr<Asset> LoadSpriteFile(const std::string& path) {
    auto file = Resources::FindFile(path, {".png"});
    if (!file) return nullptr;
    auto size = ReadPngSize(*file);
    if (!size) {
        Log::Error("Picture '{}': '{}' is not a readable PNG file", path, file->string());
        return nullptr;
    }
    auto sprite = std::make_unique<Sprite>();
    sprite->width = size->first;
    sprite->height = size->second;
    sprite->file = *file;
    return sprite;
}
}  // namespace detail

}  // namespace engine
