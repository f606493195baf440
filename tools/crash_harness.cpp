// crash_harness: plays the real game headless on one data folder and kills it with SIGKILL at
// random moments, again and again, so that progress accumulates across the kills; after each kill
// `myriad check` reads the save as the game would. It counts what a crash may do to a save:
//
//   corrupt        the store is not intact after a kill
//   fallbacks      the game would go on from the backup
//   resets         the game would start a new record
//   steps_back     the stored kills are fewer than after the kill before
//   damaged_copies texts the game had to keep aside (more of them than at the start)
//   lost           kills in memory at the kill (the sim's heartbeat) minus the kills stored: the
//                  progress each kill lost, median and worst
//
//   crash_harness --myriad build/app/myriad [--kills N] [--seed S] [--save-delay SECONDS]
//                 [--longest SECONDS] [--data-dir DIR]
//
// Each round starts `myriad sim --hours 1000 --data-dir DIR --heartbeat FILE`, waits for its first
// heartbeat and then a random time up to --longest wall seconds (1.5), kills it, and checks. The summary is `key: value` lines; the
// exit status is 1 when anything was corrupted, fell back, reset, stepped back or kept aside.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

int WaitFor(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The value of a `key: value` line, if there is one.
std::optional<std::string> Value(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + ": ", 0) == 0) return line.substr(key.size() + 2);
    }
    return std::nullopt;
}

long long Number(const std::optional<std::string>& v, long long otherwise = -1) {
    if (!v) return otherwise;
    char* end = nullptr;
    const long long n = std::strtoll(v->c_str(), &end, 10);
    return end == v->c_str() ? otherwise : n;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: crash_harness --myriad PATH [--kills N] [--seed S] [--save-delay SECONDS] [--longest SECONDS] "
                 "[--data-dir DIR]\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string myriad;
    int kills = 20;
    unsigned seed = 1;
    std::string saveDelay;
    double longest = 1.5;
    std::string dataDir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage();
                std::exit(1);
            }
            return argv[++i];
        };
        if (a == "--myriad") myriad = next();
        else if (a == "--kills") kills = std::atoi(next().c_str());
        else if (a == "--seed") seed = static_cast<unsigned>(std::strtoul(next().c_str(), nullptr, 10));
        else if (a == "--save-delay") saveDelay = next();
        else if (a == "--longest") longest = std::atof(next().c_str());
        else if (a == "--data-dir") dataDir = next();
        else {
            Usage();
            return 1;
        }
    }
    if (myriad.empty() || kills < 1 || longest <= 0) {
        Usage();
        return 1;
    }

    // A work folder of its own: the data folder (unless given) and the outputs of each round.
    std::string pattern = (fs::temp_directory_path() / "myriad-crash-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "crash_harness: cannot make a temporary folder: %s\n", std::strerror(errno));
        return 1;
    }
    const fs::path work = pattern;
    const fs::path data = dataDir.empty() ? work / "data" : fs::path(dataDir);
    const fs::path beat = work / "heartbeat";

    std::mt19937 random(seed);
    std::uniform_real_distribution<double> wait(0.0, longest);

    long long corrupt = 0, fallbacks = 0, resets = 0, stepsBack = 0, measured = 0;
    long long storedBefore = 0, damagedAtStart = -1, damagedLast = 0, sumLost = 0;
    std::vector<long long> lost;
    double delay = 10;
    for (int round = 1; round <= kills; ++round) {
        std::error_code ec;
        fs::remove(beat, ec);
        std::vector<std::string> args = {myriad, "sim", "--hours", "1000", "--seed", std::to_string(seed + round),
                                          "--data-dir", data.string(), "--heartbeat", beat.string()};
        if (!saveDelay.empty()) {
            args.push_back("--save-delay");
            args.push_back(saveDelay);
        }
        const pid_t sim = Spawn(args, work / "sim.out", work / "sim.err");
        // The random moment is counted from the run's first heartbeat (the game is playing), not from
        // the start of the process: on a loaded machine the start alone can take longer than --longest,
        // and every kill would then hit a game that has not played yet. Two minutes at most.
        for (int i = 0; i < 12000 && ReadFile(beat).empty(); ++i) {
            int status = 0;
            if (::waitpid(sim, &status, WNOHANG) == sim) {
                std::fprintf(stderr, "crash_harness: round %d: the sim ended before it played: %s\n", round,
                             ReadFile(work / "sim.err").c_str());
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(wait(random)));
        // The progress in memory just before the kill.
        const std::string heartbeat = ReadFile(beat);
        ::kill(sim, SIGKILL);
        const int simStatus = WaitFor(sim);
        if (simStatus != 128 + SIGKILL) {
            std::fprintf(stderr, "crash_harness: round %d: the sim ended by itself (status %d): %s\n", round, simStatus,
                         ReadFile(work / "sim.err").c_str());
        }

        const pid_t check = Spawn({myriad, "check", "--data-dir", data.string()}, work / "check.out", work / "check.err");
        WaitFor(check);
        const std::string report = ReadFile(work / "check.out");
        const std::string store = Value(report, "store").value_or("?");
        const std::string record = Value(report, "record").value_or("?");
        const long long stored = Number(Value(report, "kills"), 0);
        const long long damaged = Number(Value(report, "damaged_copies"), 0);
        if (damagedAtStart < 0) damagedAtStart = damaged;
        damagedLast = damaged;

        if (store.rfind("not intact", 0) == 0) ++corrupt;
        if (record == "backup") ++fallbacks;
        if (record == "new" && storedBefore > 0) ++resets;
        if (stored < storedBefore) ++stepsBack;

        long long inMemory = -1;
        double gameSeconds = 0;
        if (std::istringstream in(heartbeat); in >> gameSeconds >> inMemory >> delay) {
            const long long l = std::max(0LL, inMemory - stored);
            lost.push_back(l);
            sumLost += l;
            ++measured;
        }
        std::fprintf(stderr, "round %d: store %s, record %s, kills stored %lld, in memory %lld\n", round, store.c_str(),
                     record.c_str(), stored, inMemory);
        storedBefore = std::max(storedBefore, stored);
        if (record == "new" || record == "backup") storedBefore = stored;
    }

    std::sort(lost.begin(), lost.end());
    const long long median = lost.empty() ? 0 : lost[lost.size() / 2];
    const long long worst = lost.empty() ? 0 : lost.back();
    const long long damagedNew = damagedLast - std::max(0LL, damagedAtStart);
    std::printf("kills: %d\n", kills);
    std::printf("save_delay: %g\n", delay);
    std::printf("corrupt: %lld\n", corrupt);
    std::printf("fallbacks: %lld\n", fallbacks);
    std::printf("resets: %lld\n", resets);
    std::printf("steps_back: %lld\n", stepsBack);
    std::printf("damaged_copies: %lld\n", damagedNew);
    std::printf("survived: %lld\n", static_cast<long long>(kills) - corrupt - fallbacks - resets - stepsBack);
    std::printf("measured: %lld\n", measured);
    std::printf("lost_median: %lld\n", median);
    std::printf("lost_worst: %lld\n", worst);
    std::printf("lost_mean: %.2f\n", measured > 0 ? static_cast<double>(sumLost) / static_cast<double>(measured) : 0.0);
    std::printf("stored_kills: %lld\n", storedBefore);

    std::error_code ec;
    fs::remove_all(work, ec);
    return corrupt + fallbacks + resets + stepsBack + damagedNew == 0 ? 0 : 1;
}
