# Iconara: `make run` sets up, builds and starts the menu; `make test` sets up, builds and tests.
JOBS ?= $(shell nproc)
BUILD ?= build
PACKAGES := build-essential cmake pkg-config libsdl2-dev libpng-dev libncurses-dev \
            libgtest-dev libgmock-dev googletest libbenchmark-dev clang libclang-rt-14-dev \
            xvfb xauth tmux unzip 7zip console-setup-linux

.PHONY: all setup build run test test-asan fuzz fuzz-smoke clean

all: build

setup:
	@./tools/setup.sh $(PACKAGES)

build: setup
	cmake --preset release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@./tools/run-menu.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

test-asan: setup
	cmake --preset debug-asan >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp ctest --output-on-failure -j $(JOBS) --timeout 900

fuzz: setup
	cmake --preset fuzz >/dev/null
	cmake --build build-fuzz -j $(JOBS)

# Every fuzz target for a short while each (FUZZ_SECONDS), seeded from the stage, data/ and the
# shared fixtures where they are, then their regression inputs replayed; what they find new goes
# to a scratch corpus that is thrown away. FUZZ_TARGETS picks some by name.
FUZZ_SECONDS ?= 30
FUZZ_TARGETS ?=
FIXTURES ?= $(CURDIR)/../shared/fixtures
fuzz-smoke: fuzz
	@./tools/fuzz-smoke.sh build-fuzz $(FUZZ_SECONDS) $(FIXTURES) $(FUZZ_TARGETS)

clean:
	rm -rf build build-asan build-fuzz
