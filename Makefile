# make run  - install what is missing, build, lay out build/run/ and play the sample world
# make test - the same build, then the whole test suite (under Xvfb when there is no display)
# make fuzz - every loader's fuzz target for FUZZ_SECONDS each (Fuzz/README.md)
# make bench - a Release build of its own, then the script VM against Lua 5.4 (Bench/)

BUILD := build
JOBS  ?= $(shell nproc)

.PHONY: all deps configure build run test fuzz bench clean

all: build

deps:
	@Tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DQUILLON_SANITIZE=ON >/dev/null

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

test: build
	@if [ -n "$$DISPLAY" ]; then \
	    $(TEST_ENV) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS); \
	else \
	    $(TEST_ENV) xvfb-run -a -s "-screen 0 1280x1024x24" \
	        ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS); \
	fi

# The fuzz build is clang's, in a folder of its own; FUZZ_JOBS targets run
# side by side. The first fault stops the run with its input saved.
FUZZ_BUILD   := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS    ?= 1

fuzz: deps
	@Tools/install-deps.sh fuzz
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DQUILLON_FUZZ=ON -DQUILLON_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) --target quillon_fuzzers -j $(JOBS)
	@FUZZ_JOBS=$(FUZZ_JOBS) Fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The bench build is Release, in a folder of its own; each line of its
# output is a program's median of five runs on the VM and on Lua 5.4, with
# its compile and link time apart.
RELEASE_BUILD := build-release

bench: deps
	@Tools/install-deps.sh bench
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DQUILLON_SANITIZE=OFF -DQUILLON_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE_BUILD) --target quillon_bench -j $(JOBS)
	@$(RELEASE_BUILD)/bin/quillon-bench --repeat 5 Bench

clean:
	rm -rf $(BUILD)
