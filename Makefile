# Tarvek Passwords: `make run` starts the program, `make test` runs every test.
# Both install what they need first (Debian packages, npm packages).

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
BUILD ?= build
# The project's own builds stop on any warning; a plain `cmake` configure (a packager's) does not.
STRICT = -DTARVEK_WERROR=ON

.PHONY: deps configure build build-release test test-asan test-tsan test-webdriver fuzz bench bench-window run install clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(STRICT) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The Release configuration, what packagers build, without the tests and the benchmark program.
build-release: deps
	cmake -S . -B build-release -G Ninja $(STRICT) -DCMAKE_BUILD_TYPE=Release -DTARVEK_TESTS=OFF -DTARVEK_BENCH=OFF
	cmake --build build-release -j $(JOBS)

# Every test: the suites of the default build, then the real window driven by WebDriver.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-webdriver

# The same suites under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B build-asan -G Ninja $(STRICT) -DCMAKE_BUILD_TYPE=Debug -DTARVEK_SANITIZE=ON -DTARVEK_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The C++ suites under ThreadSanitizer (a race fails its test); the page's own suites (ui_*) are left
# to the other builds.
test-tsan: deps
	cmake -S . -B build-tsan -G Ninja $(STRICT) -DCMAKE_BUILD_TYPE=Debug -DTARVEK_TSAN=ON -DTARVEK_BENCH=OFF
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -E '^ui_'

# The real window driven by WebKitWebDriver: a test build with automation compiled in, which the default
# build never has.
test-webdriver: deps
	cmake -S . -B build-webdriver -G Ninja $(STRICT) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEK_WEBDRIVER=ON -DTARVEK_BENCH=OFF
	cmake --build build-webdriver -j $(JOBS) --target tarvek-passwords window_tests
	cd build-webdriver && ctest --output-on-failure -j $(JOBS) -L window

# libFuzzer targets (clang), each run for FUZZ_SECONDS from its seed corpus in a scratch copy.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja $(STRICT) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTARVEK_FUZZ=ON -DTARVEK_CORE_ONLY=ON -DTARVEK_TESTS=OFF -DTARVEK_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)
	bash scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

bench: build
	$(BUILD)/tarvek_bench

# The real window with 10,000 items, on a display large enough for a 1920×1080 window: its painting (click →
# first changed pixel), its processor time at rest on five screens, and keystroke → painted in every editor
# field; uses the WebDriver build.
bench-window: deps
	cmake -S . -B build-webdriver -G Ninja $(STRICT) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEK_WEBDRIVER=ON -DTARVEK_BENCH=OFF
	cmake --build build-webdriver -j $(JOBS) --target tarvek-passwords window_paint_probe
	cd apps/desktop/ui && for mode in --paint --rest --typing; do \
	  TARVEK_SCREEN=1920x1200x24 ../main/window_tests/with-display.sh npm run --silent bench -- $$mode || exit 1; done

# Only the program and what it needs (the page, the embedded assets); `make test` builds the rest.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target tarvek-passwords
	$(BUILD)/apps/desktop/main/tarvek-passwords

install: build
	cmake --install $(BUILD)

clean:
	rm -rf build build-release build-asan build-tsan build-fuzz build-webdriver
