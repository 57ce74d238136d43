# The two set-up commands: `make run` and `make test`. Both install what is
# missing first, then build; `make run` first makes sure there is a display.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run display test test-sanitized fuzz fuzz-build deps build bench bench-long manual-shots clean

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The display is checked before anything is installed or built (also under
# -j), so a machine without one hears so at once; then only the program
# itself is built.
run: display
	@$(MAKE) --no-print-directory deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target velmo
	$(BUILD)/velmo

display:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "VELMO is a desktop program and needs a graphical session: no DISPLAY or WAYLAND_DISPLAY is set."; \
	  echo "Start it from a desktop session (or under xvfb-run for a headless check)."; \
	  exit 1; \
	fi

# Every test layer: C++ core, front-end logic, pages in a browser, and the
# program itself under Xvfb.
test: build
	scripts/run-tests $(BUILD)

# The core tests under the address and undefined-behaviour sanitizers.
SANITIZED ?= build-sanitized
test-sanitized: deps
	cmake -S . -B $(SANITIZED) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMO_SANITIZE=ON
	cmake --build $(SANITIZED) -j $(JOBS) --target core_tests
	cd $(SANITIZED) && ctest -L core --output-on-failure -j $(JOBS)

# Every libFuzzer target for FUZZ_SECONDS each, FUZZ_JOBS at once, in a
# clang build folder of its own; prints target, runs, coverage, crashes.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(JOBS)
fuzz-build: deps
	CXX=clang++-19 CC=clang-19 cmake -S . -B $(FUZZ_BUILD) -G Ninja -DVELMO_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The benchmarks: builds the program and what they need (not the tests), runs
# each and prints its figures. The program's start-up and playback run with
# fewer repetitions than bench/startup/run's own defaults, so the whole set
# takes about ten minutes.
bench: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	$(BUILD)/bench/bench_own_scan
	$(BUILD)/bench/bench_dj_library
	$(BUILD)/bench/bench_song_cache
	$(BUILD)/bench/bench_server_listing
	$(BUILD)/bench/bench_watcher
	bench/startup/run $(BUILD) 3 1 20
	cd web && node build.mjs --out $(abspath $(BUILD))/web
	for b in bench/web/*.mjs; do VELMO_WEB_OUT=$(abspath $(BUILD))/web node $$b || exit 1; done
	bench/tags/run $(BUILD)
	bench/settings-save/run $(BUILD) 30

# Half an hour of playback with a new user's layout: the web process's memory
# at 5 and at 30 minutes (not part of bench: it takes the half hour).
bench-long: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target velmo
	bench/long/run $(BUILD) 30

# The user manual's pictures, taken again from the built page (committed,
# not part of the tests).
manual-shots: build
	VELMO_WEB_OUT=$(abspath $(BUILD))/web node tools/manual-shots/shots.mjs

clean:
	rm -rf $(BUILD) $(SANITIZED) $(FUZZ_BUILD)
