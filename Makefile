# Thin wrapper over CMake. `make` builds, `make test` builds and runs every
# test, `make asan` does the same under AddressSanitizer and UBSan.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

.PHONY: all build test asan clean demo bench damage fuzz fuzz-smoke

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE damage

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPV_SANITIZE=ON

asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE damage

# Both programs, built with the sanitizers, on inputs cut short and changed
# at every byte (a few minutes; `make test` and `make asan` leave it out).
damage: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L damage

# libFuzzer targets of every reader of outside bytes (clang); `make
# fuzz-smoke` runs each for FUZZ_SECONDS and fails on any finding.
$(FUZZ_BUILD)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_FUZZ=ON

fuzz: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) --target fuzz_all -j $(JOBS)

fuzz-smoke: fuzz
	bash fuzz/smoke.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The demo needs only the programs and rda, not the test binaries.
demo: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target PV120 PV150 rda
	bash examples/demo.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

# Benchmarks: the programs on synthetic months (bench/run_bench.sh) and the
# microbenchmarks of the hot units, in a build of their own. Google
# Benchmark and GNU time are installed when missing.
BENCH_BUILD ?= build-bench
BENCH_RUNS ?= 5
bench:
	@dpkg -s libbenchmark-dev time >/dev/null 2>&1 || \
	  (apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libbenchmark-dev time)
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target PV120 PV150 pv_bench_gen pv_micro_bench
	bash bench/run_bench.sh $(BENCH_BUILD) $(BENCH_RUNS)
	$(BENCH_BUILD)/pv_micro_bench
