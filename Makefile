# Thin wrapper over CMake. `make run` builds and solves the bundled examples;
# `make test` builds and runs every test, in a Release build and in an
# AddressSanitizer + UndefinedBehaviorSanitizer build.
JOBS ?= 2

.PHONY: run build build-asan test test-release test-asan clean bench bench-parse \
        differential bench-answers check-long fuzz fuzz-long trace-crandelvox

run: build
	bash scripts/run-examples.sh build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build -j$(JOBS)

build-asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON >/dev/null
	cmake --build build-asan -j$(JOBS)

test-release: build
	ctest --test-dir build --output-on-failure -j$(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j$(JOBS)

test: test-release test-asan

# Benchmarks time the solvers and are never part of `make test`.
# BENCH_ARGS passes options, e.g. make bench BENCH_ARGS="-t 20 -c '0 1 2 3 4'".
bench: build
	bash bench/run.sh $(BENCH_ARGS)

bench-parse: build
	bash bench/parse.sh $(BENCH_ARGS)

# Answer checking by hand or for long runs (the short forms run in `make test`).
# Each prints its totals; a kept failing formula and its command are printed too.
SEEDS ?= 10000
LARGE_SEEDS ?= 500
LIMIT ?= 60
FUZZ_SECONDS ?= 60
BENCH_DIR ?= ../shared/bench/dev
MINISAT := $(shell command -v minisat)

differential: build
	@status=0; \
	build/tools/satdiff --velmora build/velmora/velmora --seeds 0:$(SEEDS) --keep build/satdiff-failures >build/satdiff-velmora.log & v=$$!; \
	build/tools/satdiff --crandelvox build/crandelvox/crandelvox --seeds 0:$(SEEDS) --keep build/satdiff-failures >build/satdiff-crandelvox.log & c=$$!; \
	wait $$v || status=1; wait $$c || status=1; \
	cat build/satdiff-velmora.log build/satdiff-crandelvox.log; \
	build/tools/satdiff --velmora build/velmora/velmora --crandelvox build/crandelvox/crandelvox \
	  $(if $(MINISAT),--minisat $(MINISAT)) --large --seeds 0:$(LARGE_SEEDS) --limit 10 \
	  --keep build/satdiff-failures || status=1; \
	exit $$status

bench-answers: build
	build/tools/satbench --velmora build/velmora/velmora --crandelvox build/crandelvox/crandelvox \
	  --bench $(BENCH_DIR) --limit $(LIMIT)

check-long:
	@status=0; \
	$(MAKE) --no-print-directory differential SEEDS=100000 LARGE_SEEDS=2000 || status=1; \
	$(MAKE) --no-print-directory bench-answers LIMIT=60 || status=1; \
	exit $$status

# crandelvox's search trace on the medium benchmark set: every run's statistics
# as recorded in bench/trace (BENCH_DIR given on the command line overrides).
TRACE_DIR := $(if $(filter command line,$(origin BENCH_DIR)),$(BENCH_DIR),../shared/bench/medium)
trace-crandelvox: build
	JOBS=$(JOBS) bash bench/crandelvox-trace.sh check bench/trace/crandelvox-medium.tsv $(TRACE_DIR)

fuzz:
	bash fuzz/run.sh $(FUZZ_SECONDS)

fuzz-long:
	bash fuzz/run.sh 3600

clean:
	rm -rf build build-asan build-fuzz
