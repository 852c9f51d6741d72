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

# Each fuzzer for a short while (FUZZ_SECONDS), from the shared ZIP fixtures where they are (and
# the data sources for the AUTOEXEC.BAT and key decoder targets); what they find new goes to a
# scratch corpus that is thrown away.
FUZZ_SECONDS ?= 60
FIXTURES ?= $(CURDIR)/../shared/fixtures
fuzz-smoke: fuzz
	@./tools/fuzz-smoke.sh build-fuzz/fuzz/archive/fuzz_archive $(FUZZ_SECONDS) $(FIXTURES)
	@for target in autoexec console; do \
	  ./tools/fuzz-smoke.sh build-fuzz/fuzz/$$target/fuzz_$$target $(FUZZ_SECONDS) $(FIXTURES) \
	    $(CURDIR)/data/menu $(CURDIR)/data/help || exit 1; \
	done

clean:
	rm -rf build build-asan build-fuzz
