// The rich text of the interface's labels: ParseRichText on any markup. The runs must cover the
// shown text in order without gaps, adjacent runs must differ in style, and the shown text is
// never longer than the markup; parsing the same markup again into used buffers gives the same.
#include "fuzz/FuzzCheck.h"

#include "engine/ui/RichText.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const std::string_view markup = fuzz::Text(data, size);

    std::string plain;
    std::vector<engine::TextRun> runs;
    engine::ParseRichText(markup, plain, runs);
    FUZZ_CHECK(plain.size() <= markup.size(), "the shown text ({} bytes) is longer than the markup ({})", plain.size(),
               markup.size());
    FUZZ_CHECK(plain.empty() == runs.empty(), "{} runs for {} bytes", runs.size(), plain.size());
    std::uint32_t at = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        FUZZ_CHECK(runs[i].begin == at, "run {} begins at {}, not {}", i, runs[i].begin, at);
        FUZZ_CHECK(runs[i].length > 0, "run {} is empty", i);
        FUZZ_CHECK(i == 0 || !runs[i].SameStyle(runs[i - 1]), "runs {} and {} have one style", i - 1, i);
        FUZZ_CHECK(runs[i].size >= 0, "run {} has size {}", i, runs[i].size);
        at += runs[i].length;
    }
    FUZZ_CHECK(at == plain.size(), "the runs cover {} of {} bytes", at, plain.size());

    // The label reuses its buffers: a second parse over a different text, then this one again.
    std::string reused = plain;
    std::vector<engine::TextRun> reusedRuns = runs;
    engine::ParseRichText("<color=red>x</color>", reused, reusedRuns);
    engine::ParseRichText(markup, reused, reusedRuns);
    FUZZ_CHECK(reused == plain && reusedRuns.size() == runs.size(), "a second parse differs");
    return 0;
}
