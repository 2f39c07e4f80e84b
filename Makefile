# Quick start: `make run` (installs what is missing, builds, writes the demo
# content and starts the game) and `make test` (builds and runs the tests).
JOBS  ?= $(shell nproc)
BUILD ?= build
ASAN  ?= build-asan
DEMO  ?= $(BUILD)/demo
ARGS  ?=

FUZZERS := $(addprefix fuzz_,$(basename $(notdir $(wildcard tests/fuzz/*.cpp))))

.PHONY: run deps configure build build-all demo test test-release test-asan bench fuzz fuzz-smoke clean

run: deps build demo
	$(BUILD)/zorvane2 --root $(DEMO) $(ARGS)

deps:
	scripts/install-deps

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The game, the tools and the content writer only; tests and benchmarks are built by build-all.
build: configure
	cmake --build $(BUILD) -j$(JOBS) --target zorvane2 respack zv2content

build-all: configure
	cmake --build $(BUILD) -j$(JOBS)

demo: build
	$(BUILD)/zv2content $(DEMO)

test: test-release test-asan

test-release: build-all
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-asan:
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DZV2_SANITIZE=ON -DZV2_BENCH=OFF
	cmake --build $(ASAN) -j$(JOBS)
	cd $(ASAN) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp ctest --output-on-failure -j$(JOBS)

bench: build-all
	for b in $(BUILD)/bench/bench_*; do $$b; done

# libFuzzer targets (clang): build-fuzz/tests/fuzz_* CORPUS_DIR
fuzz:
	cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZV2_FUZZ=ON -DZV2_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz -j$(JOBS) --target $(FUZZERS)

# A short, seeded run of every fuzzer from an empty corpus.
fuzz-smoke: fuzz
	set -e; for f in $(FUZZERS); do d=$$(mktemp -d); \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp build-fuzz/tests/$$f -seed=1 -runs=30000 $$d 2>&1 | tail -1; \
	  rm -rf $$d; done

clean:
	rm -rf $(BUILD) $(ASAN)
