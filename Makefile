# Iconara: `make run` sets up, builds the menu and starts it; `make test` sets up, builds
# everything and tests.
JOBS ?= $(shell nproc)
BUILD ?= build
# The menu of `make run` lives here, made from the stage the first time and kept across builds;
# ARGS are its switches (for example ARGS=/CDEMO.MAC).
RUN_DIR ?= $(CURDIR)/run
ARGS ?=
# The last line holds programs that the demo menu starts and a minimal Debian lacks, DOSBox,
# which runs the DOS programs of menu items, and two window managers the window tests run under.
PACKAGES := build-essential cmake pkg-config libsdl2-dev libpng-dev libncurses-dev \
            libgtest-dev libgmock-dev googletest libbenchmark-dev clang libclang-rt-14-dev \
            xvfb xauth xdotool xclip x11-xserver-utils x11-utils tmux unzip zip 7zip zlib1g-dev libdeflate-dev time console-setup-linux bsdutils \
            desktop-file-utils libgdk-pixbuf-2.0-dev librsvg2-common appstream dpkg-dev lintian \
            nano w3m mpg123 ncal xterm x11-apps feh dosbox openbox metacity

.PHONY: all setup configure build run test test-asan fuzz fuzz-smoke deb clean

all: build

setup:
	@./tools/setup.sh $(PACKAGES)

configure: setup
	cmake --preset release >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only what the menu needs (the stage) and the distribution (build/dist: install and ZK.ZIP), no
# tests or benchmarks; without a display it says so before building.
run: setup
	@./tools/run-menu.sh --display-check
	cmake --preset release >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target zk_stage zk_dist
	@./tools/run-menu.sh $(BUILD) $(RUN_DIR) $(ARGS)

# The tests never read the terminal, also when started from one: standard input is /dev/null.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600 </dev/null

# The Debian package iconara_<version>_<arch>.deb in $(BUILD), from the install rules.
deb: build
	cd $(BUILD) && cpack -G DEB

test-asan: setup
	cmake --preset debug-asan >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp ctest --output-on-failure -j $(JOBS) --timeout 900 </dev/null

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
