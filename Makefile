# Quick start: `make run` (installs what is missing, builds, writes the demo
# content and starts the game) and `make test` (builds and runs the tests).
JOBS  ?= $(shell nproc)
BUILD ?= build
ASAN  ?= build-asan
DEMO  ?= $(BUILD)/demo
ARGS  ?=

FUZZERS := $(addprefix fuzz_,$(basename $(notdir $(wildcard tests/fuzz/*.cpp))))

.PHONY: run deps configure build build-all demo test test-release test-asan bench fuzz fuzz-seeds fuzz-smoke clean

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

# Seeds for every fuzzer from the demo content's own files.
fuzz-seeds: build
	$(BUILD)/zv2content build-fuzz/demo >/dev/null
	scripts/fuzz-seeds build-fuzz/demo build-fuzz/seeds

# Undefined behaviour halts a sanitizer run like any other finding.
export UBSAN_OPTIONS := halt_on_error=1:print_stacktrace=1

# A short, seeded run of every fuzzer from its demo seeds; findings land in
# the build folder, and the career buffer is fuzzed whole (the fields it
# checks lie past libFuzzer's default 4 KB).
fuzz-smoke: fuzz fuzz-seeds
	mkdir -p build-fuzz/artifacts
	set -e; for f in $(FUZZERS); do d=$$(mktemp -d); log=$$(mktemp); \
	  if ! LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp build-fuzz/tests/$$f -seed=1 -runs=30000 -max_total_time=30 \
	    $$( [ $$f = fuzz_career_fuzz -o $$f = fuzz_cresel_fuzz ] && echo -max_len=7680 ) -artifact_prefix=$(CURDIR)/build-fuzz/artifacts/ \
	    $$d build-fuzz/seeds/$${f#fuzz_} >$$log 2>&1; then \
	    echo "$$f FAILED:"; tail -40 $$log; rm -rf $$d $$log; exit 1; fi; \
	  tail -1 $$log; rm -rf $$d $$log; done

clean:
	rm -rf $(BUILD) $(ASAN)
