# Thin wrapper over CMake. `make run` builds the user-facing programs and
# solves the bundled examples with each solver and satfolio; `make test`
# installs what the tests need when it is missing (scripts/install-deps.sh),
# then builds and runs every test, in a Release build and in an
# AddressSanitizer + UndefinedBehaviorSanitizer build.
JOBS ?= 2
MAKEFLAGS += --no-print-directory

.PHONY: run build build-asan install package deps test test-release test-asan clean bench bench-parse bench-set \
        differential bench-answers check-long fuzz fuzz-long trace-crandelvox

# Configures DIR with the given options when it has no CMake cache yet or a
# CMake file is newer than its cache (a target added since is then known);
# otherwise `cmake --build` alone, which configures again by itself when it
# must, so a run with nothing to do stays quick.
configure = if [ ! -f $(1)/CMakeCache.txt ] || \
              [ -n "$$(find CMakeLists.txt */CMakeLists.txt cmake -newer $(1)/CMakeCache.txt 2>/dev/null)" ]; then \
              cmake -S . -B $(1) $(2); fi

# The user-facing programs (the CMake target `programs`: velmora, crandelvox,
# satfolio, satcheck and their man pages), no tests, with the build's output
# kept in a log unless it fails; then the bundled examples.
run:
	@bash scripts/install-deps.sh --programs
	@mkdir -p build
	@echo "building the programs (Release, log in build/run-build.log)"
	@{ $(call configure,build,-DCMAKE_BUILD_TYPE=Release) && \
	   cmake --build build -j$(JOBS) --target programs; } >build/run-build.log 2>&1 || \
	  { cat build/run-build.log; exit 1; }
	@bash scripts/run-examples.sh build

build:
	@$(call configure,build,-DCMAKE_BUILD_TYPE=Release) >/dev/null
	cmake --build build -j$(JOBS)

build-asan:
	@$(call configure,build-asan,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON) >/dev/null
	cmake --build build-asan -j$(JOBS)

# Installs the programs and their manual pages under $(DESTDIR)$(PREFIX).
PREFIX ?= /usr/local
install:
	@$(call configure,build,-DCMAKE_BUILD_TYPE=Release) >/dev/null
	cmake --build build -j$(JOBS) --target programs
	DESTDIR=$(DESTDIR) cmake --install build --prefix $(PREFIX)

# A Debian package of the same files (installed under /usr), in build/.
package:
	@$(call configure,build,-DCMAKE_BUILD_TYPE=Release) >/dev/null
	cmake --build build -j$(JOBS) --target programs
	cd build && cpack --config CPackConfig.cmake

deps:
	@bash scripts/install-deps.sh

test-release: build
	ctest --test-dir build --output-on-failure -j$(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j$(JOBS)

# Both halves run even when the first fails.
test: deps
	@status=0; $(MAKE) test-release || status=1; $(MAKE) test-asan || status=1; exit $$status

# Benchmarks time the solvers and are never part of `make test`. They read
# BENCH_DIR, by default a set the project's generator writes, with answers
# from the reference solvers, the first time it is used:
# BENCH_SET=quick (mostly easy, like a development set) or medium (minisat
# needs 1 to 20 s per file). BENCH_DIR=FOLDER reads any folder with a manifest.tsv.
# BENCH_ARGS passes options, e.g. make bench BENCH_ARGS="-t 20 -c '0 1 2 3 4'".
BENCH_SET ?= quick
BENCH_DIR ?= out/bench-set/$(BENCH_SET)

define need_bench_dir
	@if [ ! -f "$(BENCH_DIR)/manifest.tsv" ]; then \
	  case "$(BENCH_DIR)" in \
	    out/bench-set/quick|out/bench-set/medium) bash bench/make-set.sh $(notdir $(BENCH_DIR)) ;; \
	    *) echo "no benchmark folder with a manifest.tsv at $(BENCH_DIR)"; \
	       echo "(BENCH_DIR names a folder of .cnf files with a manifest.tsv; unset, make writes out/bench-set/$(BENCH_SET))"; \
	       exit 1 ;; \
	  esac; \
	fi
endef

# Writes (again) the generated set BENCH_SET into out/bench-set/.
bench-set: build
	bash bench/make-set.sh $(BENCH_SET)

bench: build
	$(need_bench_dir)
	bash bench/run.sh -d $(BENCH_DIR) $(BENCH_ARGS)
	@if [ "$(BENCH_DIR)" = out/bench-set/quick ]; then \
	  echo "That was the quick tier (most files take minisat under 0.1 s). The medium tier, 18 files"; \
	  echo "of 1 to 20 s each for minisat, written the first time: make bench BENCH_SET=medium"; fi

bench-parse: build
	bash bench/parse.sh $(BENCH_ARGS)

# Answer checking by hand or for long runs (the short forms run in `make test`).
# Each prints its totals; a kept failing formula and its command are printed too.
SEEDS ?= 10000
LARGE_SEEDS ?= 500
LIMIT ?= 60
FUZZ_SECONDS ?= 60
MINISAT := $(shell command -v minisat)

differential: build
	@status=0; \
	build/tools/satdiff --velmora build/velmora/velmora --satprep build/satprep/satprep --seeds 0:$(SEEDS) --keep build/satdiff-failures >build/satdiff-velmora.log & v=$$!; \
	build/tools/satdiff --crandelvox build/crandelvox/crandelvox --satprep build/satprep/satprep --seeds 0:$(SEEDS) --keep build/satdiff-failures >build/satdiff-crandelvox.log & c=$$!; \
	wait $$v || status=1; wait $$c || status=1; \
	cat build/satdiff-velmora.log build/satdiff-crandelvox.log; \
	build/tools/satdiff --velmora build/velmora/velmora --crandelvox build/crandelvox/crandelvox --satprep build/satprep/satprep \
	  $(if $(MINISAT),--minisat $(MINISAT)) --large --seeds 0:$(LARGE_SEEDS) --limit 10 \
	  --keep build/satdiff-failures || status=1; \
	exit $$status

bench-answers: build
	$(need_bench_dir)
	build/tools/satbench --velmora build/velmora/velmora --crandelvox build/crandelvox/crandelvox \
	  --bench $(BENCH_DIR) --limit $(LIMIT)

check-long:
	@status=0; \
	$(MAKE) differential SEEDS=100000 LARGE_SEEDS=2000 || status=1; \
	$(MAKE) bench-answers BENCH_DIR=out/bench-set/quick LIMIT=60 || status=1; \
	$(MAKE) bench-answers BENCH_DIR=out/bench-set/medium LIMIT=60 || status=1; \
	exit $$status

# crandelvox's search trace on the benchmark files recorded in
# bench/trace/crandelvox-medium.tsv; BENCH_DIR names the folder that holds them:
#   make trace-crandelvox BENCH_DIR=FOLDER
trace-crandelvox: build
	@if [ "$(origin BENCH_DIR)" != "command line" ]; then \
	  echo "make trace-crandelvox BENCH_DIR=FOLDER: the folder of the files named in bench/trace/crandelvox-medium.tsv"; \
	  exit 1; fi
	JOBS=$(JOBS) bash bench/crandelvox-trace.sh check bench/trace/crandelvox-medium.tsv $(BENCH_DIR)

fuzz:
	bash fuzz/run.sh $(FUZZ_SECONDS)

fuzz-long:
	bash fuzz/run.sh 3600

clean:
	rm -rf build build-asan build-fuzz
