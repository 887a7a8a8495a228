# Thin wrapper over CMake. `make run` builds and solves the bundled examples;
# `make test` builds and runs every test, in a Release build and in an
# AddressSanitizer + UndefinedBehaviorSanitizer build.
JOBS ?= 2

.PHONY: run build build-asan test test-release test-asan clean bench bench-parse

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

clean:
	rm -rf build build-asan
