# Two commands for a fresh Debian 12 or 13 machine (run as root or with sudo):
#   make run    installs what is missing, builds and starts the studio
#   make test   installs what is missing, builds and runs every test headless:
#               the suite, the suite again under AddressSanitizer and
#               UndefinedBehaviorSanitizer, and a 60-second fuzzing run
# Further targets: make build, make test-fast, make test-sanitize, make fuzz,
# make bench, make package, make deps, make random-events SECONDS=600 (random
# pointer and key events on the real window, new seed each run;
# BUILD_DIR=build-asan for the sanitizer build).

BUILD_DIR ?= build
SANITIZE_DIR ?= build-asan
FUZZ_SECONDS ?= 60
SECONDS ?= 600
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# Lets ccache share compiled objects between clones and build folders.
export CCACHE_BASEDIR := $(CURDIR)

# Debian packages the build and the tests need; tools/install-deps.sh installs the missing ones.
PACKAGES = cmake g++ make ccache python3 qtbase5-dev libqt5serialport5-dev libqt5svg5-dev \
           qttools5-dev qttools5-dev-tools qttranslations5-l10n fonts-liberation locales xvfb xauth \
           dpkg-dev file lintian desktop-file-utils appstream

.PHONY: all deps configure build run test test-fast test-sanitize fuzz random-events bench package clean

all: build

deps:
	@sh tools/install-deps.sh $(PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd $(BUILD_DIR) && ./KivoraStudio

test: test-fast test-sanitize fuzz

test-fast: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -DKIVORA_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 900

fuzz: deps
	sh tools/fuzz.sh $(FUZZ_SECONDS)

random-events: build
	sh tools/random-events.sh $(SECONDS) $(BUILD_DIR)

bench: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ./bench/kivora-bench

# The Debian package $(BUILD_DIR)/kivorastudio_<version>_<arch>.deb.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) build-fuzz
