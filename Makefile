# Myriad: the commands of the README.
#   make play   install what is missing, build, open the game window
#   make test   install what is missing, build, run every test (CTest)
#   make build  build only
#   make bench  build and run the benchmarks
#   make bench-crash  the crash harness: 1,000 SIGKILLs of the game on one save (about 20 minutes)
# Under CI=true warnings are errors and the tests also run in an ASan + UBSan build.

JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
BUILD  ?= build
ASAN   ?= build-asan
CMAKE_FLAGS ?=

ifeq ($(CI),true)
  CMAKE_FLAGS += -DMYRIAD_WERROR=ON
endif

.PHONY: deps configure build play test test-asan bench bench-crash clean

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
	@$(MAKE) --no-print-directory test-asan
endif

test-asan: deps
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DMYRIAD_SANITIZE=ON -DMYRIAD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	@cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

bench-crash: build
	@bench/crash_kills.sh $(BUILD) 1000

clean:
	rm -rf $(BUILD) $(ASAN)
