# Myriad: the commands of the README.
#   make play   install what is missing, build, open the game window
#   make test   install what is missing, build, run every test (CTest)
#   make build  build only
#   make bench  build and run the benchmarks
#   make bench-crash  the crash harness: 1,000 SIGKILLs of the game on one save (about 20 minutes)
#   make soak-rebirth  the long game: 48 game hours of the sim held to the rebirth goals (under a minute)
#   make fuzz   build the fuzz targets (clang, libFuzzer, ASan, UBSan) and run each FUZZ_SECONDS
#   make test-tsan   the tests in a ThreadSanitizer build
#   make plot   the sim's timeline (PLOT_HOURS game hours, seed PLOT_SEED) as docs/timeline.png
# Under CI=true warnings are errors, the optimised build (-O3) is compiled and run once, and the
# tests also run in an ASan + UBSan build.

JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
BUILD  ?= build
ASAN   ?= build-asan
TSAN   ?= build-tsan
OPT    ?= build-opt
FUZZ_SECONDS ?= 60
PLOT_HOURS ?= 48
PLOT_SEED ?= 1
CMAKE_FLAGS ?=

ifeq ($(CI),true)
  CMAKE_FLAGS += -DMYRIAD_WERROR=ON
endif

.PHONY: deps configure build play test test-asan test-tsan build-opt fuzz bench bench-crash soak-rebirth clean

deps:
	@scripts/deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	@$(BUILD)/app/myriad play

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
ifeq ($(CI),true)
	@$(MAKE) --no-print-directory build-opt
	@$(MAKE) --no-print-directory test-asan
endif

# The optimised build as it ships: -O3, warnings as errors, the game and its libraries only (no
# tests), then one short headless run of it.
build-opt: deps
	@cmake -S . -B $(OPT) -DCMAKE_BUILD_TYPE=Release -DMYRIAD_WERROR=ON -DMYRIAD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(OPT) -j $(JOBS) --target myriad
	@$(OPT)/app/myriad sim --seconds 120 --seed 1 >/dev/null

test-asan: deps
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DMYRIAD_SANITIZE=ON -DMYRIAD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	@cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# ThreadSanitizer: the audio thread, the main-thread queue, the online workers, the server. Mesa's
# software GL is not instrumented (scripts/tsan-suppressions.txt). The crash harness is left out: it
# kills the game at moments timed for a normal build, which a ThreadSanitizer build has not reached.
test-tsan: deps
	@cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMYRIAD_TSAN=ON -DMYRIAD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN) -j $(JOBS)
	@cd $(TSAN) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/scripts/tsan-suppressions.txt" \
	  ctest --output-on-failure -j $(JOBS) -E '^App\.CrashHarness$$'

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) scripts/fuzz

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# The sim's csv as a picture (scripts/plot, gnuplot's PNG terminal: no display needed): the stage
# played, the rebirths and the gold over game time. The csv and the summary stay in the build folder.
plot: build
	@$(BUILD)/app/myriad sim --hours $(PLOT_HOURS) --seed $(PLOT_SEED) --csv $(BUILD)/timeline.csv >$(BUILD)/timeline-summary.txt
	@scripts/plot $(BUILD)/timeline.csv docs/timeline.png \
	  "Myriad: $(PLOT_HOURS) game hours of the autoplay (myriad sim --hours $(PLOT_HOURS) --seed $(PLOT_SEED))"

bench-crash: build
	@bench/crash_kills.sh $(BUILD) 1000

soak-rebirth: build
	@cmake -DMYRIAD=$(BUILD)/app/myriad -DWORK=$(BUILD)/soak-rebirth -DHOURS=48 -P tests/app/SimRebirth.cmake

clean:
	rm -rf $(BUILD) $(ASAN) $(TSAN) $(OPT) build-fuzz
