# Thin wrapper over CMake. Each kind of build has a tree of its own:
#
#   make               build/        PV120, PV150 and rda, -O3 and optimised
#                                    across units; no tests
#   make demo          build/        the sample month through those programs
#   make test          build-test/   every test, on an unoptimised build
#   make asan          build-asan/   every test under ASan and UBSan
#   make damage        build-asan/   the damage tests (minutes)
#   make fuzz          build-fuzz/   the libFuzzer targets (clang)
#   make bench         build-bench/  the benchmark, with the flags of `make`
#   make install       build/        into $(DESTDIR)$(PREFIX)
#   make deb           build/        build/pvsuite_VERSION_amd64.deb
#
# Nothing here installs packages: a target whose tools are missing says
# which Debian packages it needs (README.md, "Set-up").
BUILD ?= build
TEST_BUILD ?= build-test
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
FUZZ_SECONDS ?= 60
BENCH_RUNS ?= 5
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=

# What `make` builds and `make install` installs.
PROGRAMS = PV120 PV150 rda rda_completion pv_docs

.PHONY: all build test asan clean demo bench damage fuzz fuzz-smoke install deb

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_BUILD_TESTS=OFF

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

# The tests run on their own tree, built without optimisation (the Debug
# flags): the same sources, compiled in a fraction of the time of -O3 with
# optimisation across units.
$(TEST_BUILD)/CMakeCache.txt:
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug

test: $(TEST_BUILD)/CMakeCache.txt
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) -LE damage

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
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DPV_FUZZ=ON -DPV_BUILD_TESTS=OFF

fuzz: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) --target fuzz_all -j $(JOBS)

fuzz-smoke: fuzz
	bash fuzz/smoke.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The demo needs only the programs and rda, not the test binaries.
demo: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target PV120 PV150 rda
	bash examples/demo.sh $(BUILD)

# The programs (with pv120 and pv150), stripped as in the package, the
# manual pages, the completion of rda and the documentation under
# $(DESTDIR)$(PREFIX).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# A Debian package of what `make install` installs, under /usr, with the
# dependencies dpkg-shlibdeps finds. It only builds the package.
deb: build
	@command -v dpkg-shlibdeps >/dev/null || \
	  { echo "make deb needs dpkg-shlibdeps: apt-get install dpkg-dev" >&2; exit 1; }
	@command -v file >/dev/null || \
	  { echo "make deb needs file: apt-get install file" >&2; exit 1; }
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/pvsuite_*.deb

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

# Benchmarks: the programs on synthetic months (bench/run_bench.sh) and the
# microbenchmarks of the hot units, in a tree of their own with the flags
# of `make`. Google Benchmark and GNU time must be installed.
bench:
	@missing=""; \
	  [ -x /usr/bin/time ] || missing="$$missing time"; \
	  [ -f /usr/include/benchmark/benchmark.h ] || missing="$$missing libbenchmark-dev"; \
	  if [ -n "$$missing" ]; then \
	    echo "make bench needs Google Benchmark (libbenchmark-dev) and GNU time (time)." >&2; \
	    echo "Missing:$$missing; install with: apt-get install$$missing" >&2; \
	    exit 1; \
	  fi
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_BUILD_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target PV120 PV150 pv_bench_gen pv_micro_bench
	bash bench/run_bench.sh $(BENCH_BUILD) $(BENCH_RUNS)
	$(BENCH_BUILD)/pv_micro_bench
