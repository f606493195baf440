// Renders every sound recipe to a WAV file, for listening, and prints what it measured.
//
//   render_sounds OUT_DIR [ASSETS_DIR]     ASSETS_DIR defaults to ./assets; reads ASSETS_DIR/Sounds/*.json
//
// One line per sound: name, length, channels, peak, RMS, the largest step between neighbouring
// samples, the step across the loop's join (loops), and the time the synthesis took.
#include "tools/ToolArgs.h"

#include "engine/audio/SoundRecipe.h"
#include "engine/audio/Wav.h"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Runs one pass per recipe: read the JSON, parse it, render it to a clip, measure the samples,
// print a row and write the WAV. A recipe that fails is reported and counted while the rest still
// run, so one bad file does not hide the others. Bad usage exits with 2, and a folder problem or a
// nonzero failure count with 1.
int main(int argc, char** argv) {
    HandleToolArgs(argc, argv, "usage: render_sounds OUT_DIR [ASSETS_DIR]\n  writes every sound recipe as a WAV file\n");
    if (argc < 2 || argc > 3) {
        fmt::print(stderr, "usage: render_sounds OUT_DIR [ASSETS_DIR]\n");
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path assets = argc == 3 ? fs::path(argv[2]) : fs::path("assets");
    const fs::path folder = assets / "Sounds";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fmt::print(stderr, "render_sounds: no folder {}\n", folder.string());
        return 1;
    }
    // The return value is false when the folder already exists, so only the error code tells a
    // real failure.
    fs::create_directories(out, ec);
    if (ec) {
        fmt::print(stderr, "render_sounds: cannot make {}: {}\n", out.string(), ec.message());
        return 1;
    }

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory iteration has no defined order; sorting keeps the rows in the same order from run
    // to run.
    std::sort(files.begin(), files.end());

    int failures = 0;
    fmt::print("{:<12} {:>8} {:>3} {:>6} {:>6} {:>8} {:>8} {:>8}\n", "sound", "seconds", "ch", "peak", "rms", "max step",
               "join", "ms");
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = file.stem().string();
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        auto recipe = engine::ParseSoundRecipe(text, &error);
        std::unique_ptr<engine::AudioClip> clip;
        if (recipe) clip = engine::RenderSoundRecipe(*recipe, name, &error);
        // The time spans parsing and rendering, but not reading the file.
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Catches both failures: without a recipe the render is skipped and the clip stays null,
        // with the reason in the shared error string.
        if (clip == nullptr) {
            fmt::print(stderr, "{}: {}\n", file.string(), error);
            ++failures;
            continue;
        }
        const auto& d = clip->data();
        const int ch = clip->channels();
        double sum = 0.0;
        float peak = 0.0f, step = 0.0f;
        for (std::size_t i = 0; i < d.size(); ++i) {
            sum += static_cast<double>(d[i]) * d[i];
            peak = std::max(peak, std::abs(d[i]));
            // Samples are interleaved, so the previous sample of the same channel lies ch back: in
            // stereo, d[2] is compared with d[0]. The first frame has no predecessor.
            if (i >= static_cast<std::size_t>(ch)) step = std::max(step, std::abs(d[i] - d[i - static_cast<std::size_t>(ch)]));
        }
        float join = 0.0f;
        // Compares the last frame with the first, channel by channel: with 8 stereo samples, d[6]
        // against d[0] and d[7] against d[1].
        for (int c = 0; c < ch; ++c)
            join = std::max(join, std::abs(d[d.size() - static_cast<std::size_t>(ch) + static_cast<std::size_t>(c)] - d[static_cast<std::size_t>(c)]));
        const double rms = std::sqrt(sum / static_cast<double>(d.size()));
        fmt::print("{:<12} {:>8.3f} {:>3} {:>6.3f} {:>6.3f} {:>8.4f} {:>8} {:>8.1f}\n", name, clip->length(), ch, peak, rms, step,
                   recipe->loop ? fmt::format("{:.4f}", join) : std::string("-"), ms);
        // The row is already printed by now, so a failed write shows only in the exit code.
        if (!engine::WriteWav(out / (name + ".wav"), *clip)) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
