# Iconara: `make run` sets up, builds and starts the menu; `make test` sets up, builds and tests.
JOBS ?= $(shell nproc)
BUILD ?= build
# The last line holds programs that the demo menu starts and a minimal Debian lacks.
PACKAGES := build-essential cmake pkg-config libsdl2-dev libpng-dev libncurses-dev \
            libgtest-dev libgmock-dev googletest libbenchmark-dev clang libclang-rt-14-dev \
            xvfb xauth tmux unzip zip 7zip zlib1g-dev console-setup-linux bsdutils \
            libgdk-pixbuf-2.0-dev librsvg2-common \
            xdotool \
            nano w3m mpg123 ncal xterm x11-apps feh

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

# The archive fuzzer for a short while (FUZZ_SECONDS), from the shared ZIP fixtures where they
# are; what it finds new goes to a scratch corpus that is thrown away.
FUZZ_SECONDS ?= 60
FIXTURES ?= $(CURDIR)/../shared/fixtures
fuzz-smoke: fuzz
	@./tools/fuzz-smoke.sh build-fuzz/fuzz/archive/fuzz_archive $(FUZZ_SECONDS) $(FIXTURES)

clean:
	rm -rf build build-asan build-fuzz
