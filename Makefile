# Drives the set-up and CMake; the build itself is described in CMakeLists.txt.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build content play test bench clean

all: build

setup:
	@bash tools/setup.sh

configure: setup
	@echo "build: configuring $(BUILD_DIR)"
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@echo "build: compiling"
	@cmake --build $(BUILD_DIR) -j $(JOBS) -- --no-print-directory
	@$(MAKE) --no-print-directory content

# Generated content (sounds, levels) goes next to the committed scripts.
content:
	@bash tools/make-content.sh $(BUILD_DIR)

play: build
	@echo "play: starting the game in content/"
	@cd content && ../$(BUILD_DIR)/kestrunel

# Windowed tests need a display; without one they run under a private Xvfb.
test: build
	@echo "test: running the test suite"
	@if [ -n "$$DISPLAY" ]; then \
	  cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS); \
	else \
	  xvfb-run -a -s "-screen 0 1280x1024x24" sh -c 'cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)'; \
	fi

# Speed goals, measured side by side with their references.
bench: build
	@echo "bench: measuring"
	@$(BUILD_DIR)/kestrunel_bench

clean:
	rm -rf $(BUILD_DIR)
