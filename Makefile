# The two ways in: `make run` builds and starts Frostelle, `make test` builds and runs every test.
# Both install what is missing first (Debian packages, through sudo when not root): `make run`
# only what building and starting the program need, `make test` the tests' packages as well.
PRESET ?= default
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc)
# The package sets scripts/install-deps installs, and whether the tests are configured and built.
SETS    ?= run test cross browsers
TESTING ?= ON
# The builds make test runs, in this order, each to the end whatever the others gave. A build is
# a configure, build and test preset of the same name in CMakePresets.json. The page's (web)
# comes first: the default build's browser tests open the page it builds.
TEST_PRESETS := web default portable asan tsan fuzz
# Qt's uic and rcc warn at every run when the locale is not UTF-8, as on a fresh machine or in a
# container, where there is no locale at all; the build gives them C.UTF-8 then. The tests run
# in the caller's locale.
BUILD_ENV := $(if $(filter UTF-8,$(shell locale charmap 2>/dev/null)),,LC_ALL=C.UTF-8)

.PHONY: all deps configure build run check test format format-check fuzz bench bench-portable package web run-web clean

all: build

# The program alone: no test packages, no tests built.
run: SETS = run
run: TESTING = OFF

deps:
	@scripts/install-deps $(SETS)

configure: deps
	@$(BUILD_ENV) cmake --preset $(PRESET) -DBUILD_TESTING=$(TESTING)

build: configure
	@$(BUILD_ENV) cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	@scripts/run-frostelle $(BUILD)

# The edit-and-test loop: the unit and window tests of the optimised build, the manual pages
# against --help (label docs) and the format check, in about a minute on two cores. Both parts
# run; either failing fails it.
check: build
	@status=0; ctest --preset $(PRESET) -j $(JOBS) -L '^(unit|window|docs)$$' || status=1; \
	bash scripts/format-sources --check . || status=1; exit $$status

# The format check, then the page's build with its tests under node, every test in the optimised
# build, the unit, window and drawing e2e
# tests again with the software extended arithmetic that processors without x87 use, the whole
# suite under
# AddressSanitizer and UndefinedBehaviorSanitizer with leak checking, the drawing's threads
# under ThreadSanitizer (the window's tests left out: Qt's own threads meet in ways it cannot
# see ordered), and the fuzz targets in a clang build. Each runs whatever the others gave; a
# summary at the end counts each build's passes, skips and failures, names the skips (with their
# reasons) and the failures, and gives the whole run's time.
test: deps
	@MAKE='$(MAKE)' scripts/test-builds -j $(JOBS) --format-check $(TEST_PRESETS)

# clang-format 19 over our C++ sources; format-check lists those it would change.
format: deps
	@bash scripts/format-sources .

format-check: deps
	@bash scripts/format-sources --check .

fuzz:
	@$(MAKE) --no-print-directory PRESET=fuzz build
	@ctest --preset fuzz -j $(JOBS)

# The benchmarks in an optimised build of their own (the bench preset), without the tests; then
# the start, Frostelle's first frame against a bare Qt window's under each installed desktop.
bench:
	@$(MAKE) --no-print-directory PRESET=bench TESTING=OFF build
	@build/bench/bench/frostelle-bench
	@bench/first-frame.sh build/bench

# The same benchmarks with the software extended arithmetic forced, to set beside make bench's.
bench-portable:
	@$(MAKE) --no-print-directory PRESET=bench-portable TESTING=OFF build
	@build/bench-portable/bench/frostelle-bench

# The page (docs/web.md): build/web/frostelle.html, one file that opens from a disk, and the same
# as a folder for a static host, build/web/web/site/. run-web serves the folder on 127.0.0.1 with
# the headers that give it threads, and opens a browser where there is a display.
web:
	@scripts/install-deps web
	@cmake --preset web
	@cmake --build --preset web -j $(JOBS)
	@echo "make web: build/web/frostelle.html (one file) and build/web/web/site/ (a folder)"

run-web: web
	@scripts/serve-web build/web/web/site

# The Debian package frostelle_<version>_<arch>.deb in the build folder.
package: build
	@cmake --build --preset $(PRESET) --target package
	@ls $(BUILD)/frostelle_*.deb

clean:
	rm -rf build
