# The two set-up commands: `make run` and `make test`. Both install what is
# missing first, then build.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test test-sanitized deps build bench clean

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "VELMO is a desktop program and needs a graphical session: no DISPLAY or WAYLAND_DISPLAY is set."; \
	  echo "Start it from a desktop session (or under xvfb-run for a headless check)."; \
	  exit 1; \
	fi
	$(BUILD)/velmo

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

bench: build
	cmake --build $(BUILD) --target benchmarks

clean:
	rm -rf $(BUILD) $(SANITIZED)
