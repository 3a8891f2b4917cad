# make run  - install what is missing, build, lay out build/run/ and play the sample world
# make test - the same build, then the whole test suite (under Xvfb when there is no display)
# make fuzz - every loader's fuzz target for FUZZ_SECONDS each (Fuzz/README.md)
# make bench - a Release build of its own, then the script VM against Lua 5.4, the
#              CPU skinning and the particle system against plain loops, the
#              collision frame, and a 3D world's frames against a bare OpenGL
#              program (Bench/)

BUILD := build
JOBS  ?= $(shell nproc)

.PHONY: all deps configure build run release-configure release-suites test fuzz bench clean

all: build

deps:
	@Tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DQUILLON_SANITIZE=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)
	@mkdir -p $(BUILD)/run/PakFiles

run: build
	cd $(BUILD)/run && ../bin/quillon-player

# Leaks found at exit count as failures, like every other sanitizer report.
# No test needs a sound card: sound tests render through OpenAL's loopback.
TEST_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0 \
            UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
            SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null

# The optimised build is where the fast path's compiler flags matter: make
# test builds it too and runs the script suites on it. It shares its folder
# with make bench.
RELEASE_BUILD  := build-release
RELEASE_SUITES := script_tests compiler_tests script_execution_tests

release-configure: deps
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DQUILLON_SANITIZE=OFF -DQUILLON_TESTS=ON >/dev/null

release-suites: release-configure
	@cmake --build $(RELEASE_BUILD) -j $(JOBS) --target $(RELEASE_SUITES)

# Each step's time is printed at the end, so that a slow one shows; the
# first failing step still fails the run.
XVFB  = $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x1024x24")
CTEST = $(TEST_ENV) $(XVFB) ctest --output-on-failure -j $(JOBS)

test: deps
	@t0=$$(date +%s); \
	$(MAKE) --no-print-directory build || exit 1; t1=$$(date +%s); \
	$(MAKE) --no-print-directory release-suites || exit 1; t2=$$(date +%s); \
	$(CTEST) --test-dir $(BUILD); status=$$?; t3=$$(date +%s); \
	if [ $$status -eq 0 ]; then \
	    $(CTEST) --test-dir $(RELEASE_BUILD) \
	        -L '^($(subst $() ,|,$(RELEASE_SUITES)))$$'; status=$$?; \
	fi; t4=$$(date +%s); \
	printf 'make test: build %ss, release build %ss, tests %ss, release tests %ss, in all %ss\n' \
	    $$((t1 - t0)) $$((t2 - t1)) $$((t3 - t2)) $$((t4 - t3)) $$((t4 - t0)); \
	exit $$status

# The fuzz build is clang's, in a folder of its own; FUZZ_JOBS targets run
# side by side. The first fault stops the run with its input saved.
FUZZ_BUILD   := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS    ?= 1

fuzz: deps
	@Tools/install-deps.sh fuzz
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DQUILLON_FUZZ=ON -DQUILLON_TESTS=OFF -DQUILLON_WERROR=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) --target quillon_fuzzers -j $(JOBS)
	@FUZZ_JOBS=$(FUZZ_JOBS) Fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The bench build is the release build of make test; each line of its
# output is a program's median of five runs on the VM and on Lua 5.4, with
# its compile and link time apart; then the CPU skinning's time and the
# particle system's time per frame against their plain-loop floors; the
# collision frame's time per frame for 10, 100 and 1000 actors and its
# growth from 100 to 1000; last the frame benchmark (under Xvfb when there
# is no display), whose run log is shown only when it fails.
bench: release-configure
	@Tools/install-deps.sh bench
	@cmake --build $(RELEASE_BUILD) --target quillon_bench quillon_skinning_bench quillon_particle_bench \
	    quillon_collision_bench quillon_frame_bench -j $(JOBS)
	@$(RELEASE_BUILD)/bin/quillon-bench --repeat 5 Bench
	@$(RELEASE_BUILD)/bin/quillon-skinning-bench
	@$(RELEASE_BUILD)/bin/quillon-particle-bench
	@$(RELEASE_BUILD)/bin/quillon-collision-bench
	@$(XVFB) $(RELEASE_BUILD)/bin/quillon-frame-bench 2>$(RELEASE_BUILD)/frame-bench.log || \
	    { cat $(RELEASE_BUILD)/frame-bench.log; exit 1; }

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD)
