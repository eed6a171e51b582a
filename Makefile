# Drives the set-up and CMake; the build itself is described in CMakeLists.txt.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build game content api-docs play test test-sanitize format-check format fuzz bench \
  bench-large soak clean

all: build

# The package set-up runs once: its stamp keeps later builds from running it again;
# `make setup` runs it on demand.
SETUP_STAMP = $(BUILD_DIR)/.setup-done

setup:
	@bash tools/setup.sh
	@mkdir -p $(BUILD_DIR) && touch $(SETUP_STAMP)

$(SETUP_STAMP):
	@$(MAKE) --no-print-directory setup

configure: $(SETUP_STAMP)
	@echo "build: configuring $(BUILD_DIR)"
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@echo "build: compiling"
	@cmake --build $(BUILD_DIR) -j $(JOBS) -- --no-print-directory
	@$(MAKE) --no-print-directory content

# Generated content (sounds, levels, as.predefined) goes next to the committed scripts.
content:
	@bash tools/make-content.sh $(BUILD_DIR)

# docs/api.md from the game's own registrations (a test fails while it is out of date).
api-docs:
	@$(BUILD_DIR)/kestrunel --api-docs > docs/api.md.tmp && mv docs/api.md.tmp docs/api.md \
	  || { rm -f docs/api.md.tmp; exit 1; }
	@echo "api-docs: docs/api.md written"

# Only what the game needs: the game, the two tools that make its content, the content.
# The test suite and the benchmarks are left to `make test` and `make bench`.
GAME_TARGETS = kestrunel lvltool soundtool

game: configure
	@echo "game: compiling the game and its tools"
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(GAME_TARGETS) -- --no-print-directory
	@$(MAKE) --no-print-directory content

play: game
	@echo "play: starting the game in content/"
	@cd content && ../$(BUILD_DIR)/kestrunel

# Windowed unit tests need a display; without one they run under a private Xvfb. It must
# not reset when its last client leaves: a test connecting during the reset fails to open
# it. Each end-to-end test starts an X server of its own (tests/e2e/own_display.py).
run_tests = if [ -n "$$DISPLAY" ]; then \
	  cd $(1) && ctest --output-on-failure -j $(JOBS); \
	else \
	  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" sh -c 'cd $(1) && ctest --output-on-failure -j $(JOBS)'; \
	fi

test: build
	@echo "test: running the test suite"
	@$(call run_tests,$(BUILD_DIR))

# The C++ files git tracks, in the style of .clang-format: `format-check` fails on the
# first file out of it (CI runs it), `format` rewrites them in place.
FORMAT_FILES = git ls-files -z -- '*.cpp' '*.h' '*.c'

format-check: $(SETUP_STAMP)
	@echo "format-check: checking the C++ files against .clang-format"
	@$(FORMAT_FILES) | xargs -0 -r clang-format --dry-run -Werror

format: $(SETUP_STAMP)
	@$(FORMAT_FILES) | xargs -0 -r clang-format -i
	@echo "format: the C++ files follow .clang-format"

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

# Speed and memory goals, each measured beside its reference in the same run (some two and
# a half minutes); the window sections get a private Xvfb when there is no display.
bench: build
	@echo "bench: measuring"
	@if [ -n "$$DISPLAY" ]; then \
	  $(BUILD_DIR)/kestrunel_bench --content content; \
	else \
	  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" $(BUILD_DIR)/kestrunel_bench --content content; \
	fi

# Only the rows of states of a million objects (list, tree, graph): reload, quit and the
# resident size a reload takes against the state's (under a minute; `bench` has them too).
bench-large: build
	@echo "bench-large: measuring"
	@$(BUILD_DIR)/kestrunel_bench --content content large

# The real game in a copy of content/ under its own Xvfb for SOAK_SECONDS, typed at and
# with a script saved every two seconds: no crash, no stray error line, flat memory.
SOAK_SECONDS ?= 600
soak: build
	@SOAK_SECONDS=$(SOAK_SECONDS) /usr/bin/python3 tools/soak.py $(BUILD_DIR)/kestrunel content

clean:
	rm -rf $(BUILD_DIR)
