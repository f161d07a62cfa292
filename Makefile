# Wraps CMake so that a fresh machine needs two commands: `make run`, `make test`.
BUILD_DIR ?= build
JENDO_WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 4)

.PHONY: all build program run test fuzz clean

all: build

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DJENDO_WERROR=$(JENDO_WERROR)

build: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The program alone: the example needs nothing else.
program: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) --target jendo -j $(JOBS)

# The bundled example (examples/README.md), run into a fresh output folder.
EXAMPLE := examples/falling_river/falling_river
EXAMPLE_OUT := $(BUILD_DIR)/example-run/

run: program
	rm -rf $(EXAMPLE_OUT) && mkdir -p $(EXAMPLE_OUT)
	$(BUILD_DIR)/jendo $(EXAMPLE) -o $(EXAMPLE_OUT) < /dev/null
	@echo
	@echo "Outputs of the example are in $(EXAMPLE_OUT)"
	@echo "Last rows of $(EXAMPLE_OUT)FallingRiver_WatershedStorage.csv:"
	@tail -n 3 $(EXAMPLE_OUT)FallingRiver_WatershedStorage.csv

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Each reader's fuzz harness, far longer than the bounded runs of `make test`.
# In a sanitizer build, leaks of what a stopped reader had not yet handed
# over are the throwing exit's, not the product's (as under ctest).
FUZZ_RUNS ?= 20000
FUZZ_SEED ?= 1
fuzz: build
	for ext in jdi jdp jdh jdc jdt; do ASAN_OPTIONS=detect_leaks=0 $(BUILD_DIR)/fuzz/fuzz_$$ext --runs $(FUZZ_RUNS) --seed $(FUZZ_SEED) --crash-dir $(BUILD_DIR)/fuzz/crashes || exit 1; done

clean:
	rm -rf $(BUILD_DIR)
