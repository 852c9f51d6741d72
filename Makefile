# Iconara: `make run` sets up, builds the menu and starts it; `make test` sets up, builds
# everything and tests.
JOBS ?= $(shell nproc)
BUILD ?= build
# The menu of `make run` lives here, made from the stage the first time and kept across builds;
# ARGS are its switches (for example ARGS=/CDEMO.MAC).
RUN_DIR ?= $(CURDIR)/run
ARGS ?=
PACKAGES := build-essential cmake pkg-config libsdl2-dev libpng-dev libncurses-dev \
            libgtest-dev libgmock-dev googletest libbenchmark-dev clang libclang-rt-14-dev \
            xvfb xauth tmux unzip 7zip console-setup-linux bsdutils

.PHONY: all setup configure build run test test-asan fuzz fuzz-smoke clean

all: build

setup:
	@./tools/setup.sh $(PACKAGES)

configure: setup
	cmake --preset release >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only what the menu needs (the stage), no tests or benchmarks; without a display it says so
# before building.
run: setup
	@./tools/run-menu.sh --display-check
	cmake --preset release >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target zk_stage
	@./tools/run-menu.sh $(BUILD) $(RUN_DIR) $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

test-asan: setup
	cmake --preset debug-asan >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp ctest --output-on-failure -j $(JOBS) --timeout 900

fuzz: setup
	cmake --preset fuzz >/dev/null
	cmake --build build-fuzz -j $(JOBS)

# The archive fuzzer for a short while (FUZZ_SECONDS), from the shared ZIP fixtures where they
# are; what it finds new goes to a scratch corpus that is thrown away.
FUZZ_SECONDS ?= 60
FIXTURES ?= $(CURDIR)/../shared/fixtures
fuzz-smoke: fuzz
	@./tools/fuzz-smoke.sh build-fuzz/fuzz/archive/fuzz_archive $(FUZZ_SECONDS) $(FIXTURES)

clean:
	rm -rf build build-asan build-fuzz
