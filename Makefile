# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
ARGS ?=

# One compiler cache for every checkout of the project on this machine: paths are made
# relative to the checkout, so a fresh clone in another folder still hits the cache.
export CCACHE_DIR ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/ccache
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# Room for the debug and the sanitizer trees at once (about 5 GB each), so one build does not
# evict the other's objects.
export CCACHE_MAXSIZE ?= 20G

.PHONY: run test format format-check deps build-release build-tests build-debug check-includes \
        build-asan test-asan build-tsan test-tsan test-order fuzz clean

deps:
	@scripts/install-deps

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	cmake --build --preset release -j $(JOBS) --target benchmarks

# The debug tree without its benchmarks: the program, its plug-ins and the tests.
build-tests: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

build-debug: build-tests
	cmake --build --preset debug -j $(JOBS) --target benchmarks

# The other trees compile their files in batches, after precompiled headers, where a file can
# lean on a header that a batch neighbour or the precompiled header included: here each file
# compiles on its own, without them, as an editor's checker and a file taken out of a batch do.
check-includes: deps
	cmake --preset single >/dev/null
	cmake --build --preset single -j $(JOBS)

# ASAN_SUITES (folder names, as the ctest labels) limits the asan tree to those suites'
# programs and their tests; empty, the whole tree is built and every test runs.
ASAN_SUITES ?=
ASAN_LABELS = ^($(subst $(space),|,$(strip $(ASAN_SUITES))))$$

build-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS) $(if $(strip $(ASAN_SUITES)),--target $(patsubst %,%_tests,$(ASAN_SUITES)))

# The suites whose code starts threads, run under ThreadSanitizer: only their programs (and
# what they load) are built in the tsan tree.
TSAN_SUITES = xbase catalog model browse filelist viewer plugins batch panes properties trees print disc maintenance acquire share
space := $() $()
TSAN_LABELS = ^($(subst $(space),|,$(TSAN_SUITES)))$$

build-tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS) --target $(TSAN_SUITES:%=%_tests)

run: build-release
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  build/release/bin/picora $(ARGS); \
	else \
	  xvfb-run -a build/release/bin/picora $(ARGS); \
	fi

# The tests that scan with SANE's test device, in-process or whole: that device's reader thread
# can deadlock in the C library as it ends, outside any code of ours, so a test of theirs that
# fails or hangs is run once more; every other test runs once.
SANE_TESTS = ^(Scan(Connection|Wizard)Test\.|Order\.acquire_tests)

test: build-tests
	cd build/debug && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) \
	  -E '$(SANE_TESTS)'
	cd build/debug && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) \
	  -R '$(SANE_TESTS)' --repeat until-pass:2

test-asan: build-asan
	cd build/asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) \
	  $(if $(strip $(ASAN_SUITES)),-L '$(ASAN_LABELS)')

# Reports inside system libraries not built for the checker (Qt, glib, the X client, the sound
# and media libraries) are suppressed by tests/support/tsan.supp; every other report fails its test. A process forked in a test
# may start threads before it ends or runs another program: the checker lets it go on.
test-tsan: build-tsan
	cd build/tsan && QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS="suppressions=$(CURDIR)/tests/support/tsan.supp halt_on_error=1 second_deadlock_stack=1 die_after_fork=0" \
	  ctest --output-on-failure -j $(JOBS) -L '$(TSAN_LABELS)'

# Every test program of the debug tree run whole, in one process, in the shuffled orders of
# SEEDS: state one test leaves behind for the next shows here, not under ctest, which runs
# each test in a process of its own.
SEEDS ?= 1 2 3
test-order: build-tests
	@tests/support/run-whole-shuffled build/debug/bin $(SEEDS)

# The WAVE reader and ADPCM converter under libFuzzer (clang's) for a minute.
fuzz:
	@command -v clang++ >/dev/null || apt-get install -y clang libclang-rt-dev
	mkdir -p build/fuzz
	clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
	  -Isrc tests/properties/fuzz/wave_fuzz.cpp src/properties/audio/wave_stream.cpp \
	  src/properties/audio/adpcm_converter.cpp src/platform/regular_file.cpp -o build/fuzz/wave_fuzz
	build/fuzz/wave_fuzz -max_total_time=60 -max_len=4096

clean:
	rm -rf build

# The style of .clang-format, checked by CI before the tests and applied by `make format`
# (new files too, before their first commit).
FORMAT_FILES = $(shell git ls-files --cached --others --exclude-standard '*.cpp' '*.h' '*.c')

format: deps
	@clang-format -i $(FORMAT_FILES)

format-check: deps
	@clang-format --dry-run -Werror $(FORMAT_FILES)
