# The project's entry points, each a thin wrapper over a preset of
# CMakePresets.json (`cmake --preset X`, `cmake --build --preset X`,
# `ctest --preset X`). Every target first installs what it misses, so that
# `make run`, `make test` and `make check` do all the set-up a fresh Debian 12
# machine needs; `make deps` does only that.
#
# `make check` is for everyday work: the unit and end-to-end tests of the
# test build, in a few minutes on a warm tree. `make test` is the whole gate
# that CI runs: those, the reliability tests, the build without SIMD, the
# fuzz targets over their corpora, lint, the Windows build under Wine and
# the Debian packages.

JOBS ?= $(shell nproc)
RELEASE_BUILD := build/release
RUN_DIR := build/run
FUZZ_SECONDS ?= 60
DEB_BUILD := build/deb
WINDOWS_BUILD := build/windows

.PHONY: all deps test check build-test release run run-cli install bench build-bench clean
.PHONY: build-fuzz fuzz-regression fuzz lint stress build-test-nosimd test-nosimd
.PHONY: deps-windows build-windows test-windows windows
.PHONY: deb deb-check deb-test

all: release

deps:
	@scripts/install-deps.sh

# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, warnings
# as errors, and every test.
build-test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

# The whole gate, every step of it named here and nowhere else: the tests
# of the test build (the recipe), and before them the same tests without
# SIMD, the fuzz targets over their seeds, lint, the Windows programs under
# Wine and the Debian packages.
test: build-test test-nosimd fuzz-regression lint test-windows deb-check
	ctest --preset test -j $(JOBS)

# The unit and end-to-end tests of the same build.
check: build-test
	ctest --preset check -j $(JOBS)

# The same tests on the plain paths: the SIMD fast paths left out, so that
# neither kind rots. No dialog, which has no fast path of its own.
build-test-nosimd: deps
	cmake --preset test-nosimd
	cmake --build --preset test-nosimd -j $(JOBS)

test-nosimd: build-test-nosimd
	ctest --preset test-nosimd -j $(JOBS)

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# The dialog, started in a copy of the sample folder so that its kelvane.ini
# is found: drop build/run/thread.txt on it and press 実行. Without a display
# to show it on, the sample goes through kelvane-cli instead.
run: release
	rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR) && cp samples/thread.txt samples/kelvane.ini $(RUN_DIR)/
	@if [ -n "$$DISPLAY" ] && xdpyinfo >/dev/null 2>&1; then \
	  echo "kelvane: drop $(RUN_DIR)/thread.txt on the dialog, type keywords, press 実行"; \
	  cd $(RUN_DIR) && $(CURDIR)/$(RELEASE_BUILD)/app/qt/kelvane; \
	else \
	  echo "kelvane: no display to show the dialog on (DISPLAY is unset or does not answer)."; \
	  echo "kelvane: running the sample through kelvane-cli instead; see README.md to try the dialog."; \
	  $(MAKE) --no-print-directory run-cli; \
	fi

# The main job on the sample thread log: its keyword file, a keyword typed
# on the command line, and the output beside the copy of the log.
run-cli: release
	rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR) && cp samples/thread.txt samples/kelvane.ini $(RUN_DIR)/
	cd $(RUN_DIR) && $(CURDIR)/$(RELEASE_BUILD)/kelvane-cli -y -k 宣伝 thread.txt
	@echo "出力: $(RUN_DIR)/threadJ.txt ($$(wc -l < $(RUN_DIR)/thread.txt) 行から $$(wc -l < $(RUN_DIR)/threadJ.txt) 行)"

# kelvane-cli timed against cat, grep, ripgrep and gawk on generated 10 MB
# and 200 MB thread logs (kept in build/bench/data), then the
# microbenchmarks of the pass. Not part of `make test`.
bench: build-bench
	cmake --build --preset bench --target run_bench

# The bench build: the thread-log generator and the microbenchmarks.
build-bench: deps
	@scripts/install-deps.sh scripts/debian-packages-bench.txt
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)

# The programs, the icon, the desktop entry and the metainfo, under PREFIX
# (default /usr/local).
PREFIX ?= /usr/local
install: release
	cmake --install $(RELEASE_BUILD) --prefix $(PREFIX)

clean:
	rm -rf build

# The fuzz targets, built with clang in their own build; the test command
# runs each over its seed corpus, `make fuzz` runs each for FUZZ_SECONDS.
build-fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

fuzz-regression: build-fuzz
	ctest --preset fuzz -j $(JOBS)

fuzz: build-fuzz
	fuzz/run_fuzzers.sh build/fuzz $(FUZZ_SECONDS)

# clang-tidy and cppcheck on the project's own sources, the Windows ones
# with the commands of the MinGW-w64 build.
lint: build-test build-windows
	scripts/lint.sh build/test $(WINDOWS_BUILD)

# The Windows programs, cross-built with MinGW-w64 (cmake/mingw-w64-x86_64.cmake),
# and their tests run under Wine in a prefix of the build's own, with one
# wineserver kept running for the whole of ctest. PCRE2 and utf8proc come
# from Debian's source packages, fetched here and cross-built as the build
# is configured (cmake/text_libraries_from_source.cmake).
deps-windows:
	@scripts/install-deps.sh scripts/debian-packages-windows.txt
	@scripts/ensure-locale.sh ja_JP.UTF-8
	@scripts/windows/fetch-debian-sources.sh build/debian-sources

build-windows: deps-windows
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

# A Wine program very rarely fails to start at all under load, with no
# output; a test that fails so is run once more. A real failure fails twice.
# The Windows dialog's end-to-end test compares its output with the Linux
# kelvane-cli's and drags from the Qt dialog test's drag source: both come
# from the Linux test build.
test-windows: build-windows build-test
	scripts/wine-session.sh $(WINDOWS_BUILD)/wine-prefix \
	  ctest --preset windows -j $(JOBS) --repeat until-pass:2

# Both Windows programs in a release build, then the two downloads:
# dist/kelvane-<version>-win64.zip and dist/kelvane-<version>-setup.exe.
windows: deps-windows
	cmake --preset windows-release
	cmake --build --preset windows-release -j $(JOBS)
	mkdir -p dist
	cp build/windows-release/dist/* dist/
	@ls -l dist

# Large inputs through the release build: peak memory stays small and flat.
# Needs about 7 GiB of free disk in build/ and a few minutes.
stress: release build-bench
	scripts/stress.sh $(RELEASE_BUILD) build/bench/bench/make_thread_log

# The Debian packages kelvane-cli and kelvane, built from a copy of the
# tree (a release build without tests) into $(DEB_BUILD).
deb: deps
	scripts/build-deb.sh $(DEB_BUILD) $(JOBS)

# The packages checked without touching the machine: lintian, file lists,
# dependencies, both programs run from an unpacked tree.
deb-check: deb
	tests/debian/check_packages.sh $(DEB_BUILD) .

# Installs both packages with apt, runs them from the installed paths and
# removes them again: this changes the machine it runs on.
deb-test: deb-check
	tests/debian/install_test.sh $(DEB_BUILD) .
