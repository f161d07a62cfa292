# Wraps CMake so that a fresh machine needs two commands: `make run`, `make test`.
BUILD_DIR ?= build
JENDO_WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 4)

.PHONY: all build run test fuzz clean

all: build

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DJENDO_WERROR=$(JENDO_WERROR)

build: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The bundled run: the tiny model of the test fixtures, until the example
# model of the output files takes its place.
run: build
	rm -rf $(BUILD_DIR)/example-run && mkdir -p $(BUILD_DIR)/example-run
	cp tests/fixtures/tiny/tiny.* $(BUILD_DIR)/example-run/
	cd $(BUILD_DIR)/example-run && ../jendo tiny < /dev/null

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Each reader's fuzz harness, far longer than the bounded runs of `make test`.
FUZZ_RUNS ?= 20000
FUZZ_SEED ?= 1
fuzz: build
	for ext in jdi jdp jdh jdc jdt; do $(BUILD_DIR)/fuzz/fuzz_$$ext --runs $(FUZZ_RUNS) --seed $(FUZZ_SEED) --crash-dir $(BUILD_DIR)/fuzz/crashes || exit 1; done

clean:
	rm -rf $(BUILD_DIR)
