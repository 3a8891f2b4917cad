# make run  - install what is missing, build, lay out build/run/ and play the sample world
# make test - the same build, then the whole test suite (under Xvfb when there is no display)

BUILD := build
JOBS  ?= $(shell nproc)

.PHONY: all deps configure build run test clean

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

clean:
	rm -rf $(BUILD)
