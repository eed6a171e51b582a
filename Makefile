# Drives the set-up and CMake; the build itself is described in CMakeLists.txt.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build content play test test-sanitize fuzz bench clean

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
run_tests = if [ -n "$$DISPLAY" ]; then \
	  cd $(1) && ctest --output-on-failure -j $(JOBS); \
	else \
	  xvfb-run -a -s "-screen 0 1280x1024x24" sh -c 'cd $(1) && ctest --output-on-failure -j $(JOBS)'; \
	fi

test: build
	@echo "test: running the test suite"
	@$(call run_tests,$(BUILD_DIR))

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_DIR ?= build-sanitize
test-sanitize: build
	@echo "test-sanitize: configuring $(SANITIZE_DIR)"
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DKESTRUNEL_SANITIZE=ON >/dev/null
	@echo "test-sanitize: compiling"
	@cmake --build $(SANITIZE_DIR) -j $(JOBS) -- --no-print-directory
	@echo "test-sanitize: running the test suite"
	@$(call run_tests,$(SANITIZE_DIR))

# The libFuzzer targets (clang), FUZZ_SECONDS each; seeds come from the built content.
FUZZ_SECONDS ?= 600
fuzz: build
	@FUZZ_SECONDS=$(FUZZ_SECONDS) BUILD_DIR=$(BUILD_DIR) bash tools/fuzz.sh

# Speed goals, measured side by side with their references.
bench: build
	@echo "bench: measuring"
	@$(BUILD_DIR)/kestrunel_bench

clean:
	rm -rf $(BUILD_DIR)
