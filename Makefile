# The README's commands. Every target first makes sure the Debian packages it
# needs are there (scripts/install-deps.sh and its groups), so each works on
# a fresh machine: make run installs only what the window needs, make web
# only what the page needs, make test everything.

# The builds that cmake starts are makes too; they need not announce folders.
MAKEFLAGS += --no-print-directory

BUILD_DIR   ?= build
RELEASE_DIR ?= build-release
# Parallel jobs of every build and of the tests (make test JOBS=4).
JOBS        ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX      ?= /usr/local
ASAN_DIR    ?= build-asan
FUZZ_DIR    ?= build-fuzz
WEB_DIR     ?= build-web
# Seconds each fuzz target runs: make fuzz, and the short runs of make test.
FUZZ_SECONDS       ?= 600
FUZZ_SHORT_SECONDS ?= 30

# A sanitizer report ends the program and so fails its test. LeakSanitizer
# passes over what Qt keeps until exit (tests/sanitizers/lsan.supp), nothing
# else. The build needs these too: test discovery runs the test programs.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all deps configure configure-window build test test-memcheck run bench codes test-asan fuzz \
  install package web web-tests soak

DEPS = scripts/install-deps.sh

all: build

deps:
	@$(DEPS) all

# The build knows where make web puts the page, for the page's tests (run by
# Node.js in Chromium). The window alone (make run, make codes) is
# configured without the tests and benchmarks, so it needs none of their
# packages and builds only itself.
CONFIGURE = cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRIN_WEB_DIR=$(CURDIR)/$(WEB_DIR) $(CMAKE_FLAGS)

configure:
	@$(DEPS) window tests node browser
	@$(CONFIGURE) -DKESTRIN_BUILD_TESTS=ON -DKESTRIN_BUILD_BENCH=ON >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The tests (the page's among them, and the window's under Valgrind's
# memcheck), the same tests under ASan and UBSan, then a short fuzz run.
test: deps build web-tests
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-asan
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_SHORT_SECONDS)

# The window's tests under Valgrind's memcheck alone (make test runs them
# with the rest): any invalid read, write or free fails them.
test-memcheck: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -L memcheck

test-asan:
	@$(DEPS) window tests
	@cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DKESTRIN_SANITIZE=ON \
	  -DKESTRIN_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@$(SANITIZER_ENV) cmake --build $(ASAN_DIR) -j $(JOBS)
	@$(SANITIZER_ENV) ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

# The window under random actions at length (make test runs one seed of
# 300): SOAK_SEEDS seeds from SOAK_FIRST, SOAK_ACTIONS actions each. A
# failure names its seed; KESTRIN_RANDOM_VERBOSE=1 lists each action.
SOAK_FIRST   ?= 1
SOAK_SEEDS   ?= 20
SOAK_ACTIONS ?= 2000
soak: build
	@KESTRIN_RANDOM_SEEDS=$(SOAK_FIRST):$(SOAK_SEEDS) KESTRIN_RANDOM_ACTIONS=$(SOAK_ACTIONS) \
	  QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tests/ui/random_actions_test \
	  --gtest_filter='*UnderRandomActions'

# Each libFuzzer target for FUZZ_SECONDS; crashes land in
# $(FUZZ_DIR)/fuzz/work/<target>/artifacts.
fuzz:
	@$(DEPS) fuzz
	@CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKESTRIN_BUILD_FUZZ=ON -DKESTRIN_BUILD_UI=OFF -DKESTRIN_BUILD_TESTS=OFF \
	  -DKESTRIN_BUILD_BENCH=OFF -DKESTRIN_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_program_text fuzz_machine
	@ctest --test-dir $(FUZZ_DIR) --output-on-failure -j $(JOBS)

# The browser page, one self-contained kestrin.html. Emscripten keeps the
# system libraries it builds in a cache, here inside the build folder (the
# installed one is read-only); its helpers need Debian's Node modules.
EMSCRIPTEN_ENV = EM_CACHE=$(CURDIR)/$(WEB_DIR)/emcache EM_FROZEN_CACHE= NODE_PATH=/usr/share/nodejs

# make web builds the page alone; the tests build it with the core's tests
# for Node beside it.
WEB_CONFIGURE = $(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=MinSizeRel

web:
	@$(DEPS) web
	@$(WEB_CONFIGURE) -DKESTRIN_BUILD_TESTS=OFF >/dev/null
	@$(EMSCRIPTEN_ENV) cmake --build $(WEB_DIR) -j $(JOBS)
	@echo "$(CURDIR)/$(WEB_DIR)/web/kestrin.html"

web-tests:
	@$(DEPS) web tests
	@$(WEB_CONFIGURE) -DKESTRIN_BUILD_TESTS=ON >/dev/null
	@$(EMSCRIPTEN_ENV) cmake --build $(WEB_DIR) -j $(JOBS)

configure-window:
	@$(DEPS) window
	@$(CONFIGURE) -DKESTRIN_BUILD_TESTS=OFF -DKESTRIN_BUILD_BENCH=OFF >/dev/null

run: configure-window
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target Kestrin
	@$(BUILD_DIR)/ui/Kestrin

codes: configure-window
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target codes
	@$(BUILD_DIR)/codes/codes

# Each configures the build for the prefix it installs into, since the window
# looks for the installed samples there; the package goes under /usr.
install: CMAKE_FLAGS += -DCMAKE_INSTALL_PREFIX=$(PREFIX)
install: build web
	@cmake --install $(BUILD_DIR)

package: CMAKE_FLAGS += -DCMAKE_INSTALL_PREFIX=/usr
package: build web
	@cd $(BUILD_DIR) && cpack -G DEB

# The native benchmarks, then the page's in headless Chromium.
bench: web
	@$(DEPS) window tests browser
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DKESTRIN_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)
	@for b in $(RELEASE_DIR)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done
	@echo "== $(WEB_DIR)/web/kestrin.html in Chromium"
	@NODE_PATH=$(CURDIR)/$(WEB_DIR)/web/npm/node_modules KESTRIN_PAGE=$(CURDIR)/$(WEB_DIR)/web/kestrin.html \
	  KESTRIN_SESSION_BENCH=$(CURDIR)/$(RELEASE_DIR)/bench/bench_session KESTRIN_UI_BENCH=$(CURDIR)/$(RELEASE_DIR)/bench/bench_ui \
	  CHROMIUM=$$(command -v chromium) node bench/web_bench.cjs
