# The doors a newcomer knows; CMake does the real work behind them.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPINTUNNEL_WERROR=ON

# The fuzz targets have a folder of their own, configured for clang++ with libFuzzer.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := input_script game_options game

# The browser build has a folder of its own, configured for em++.
WEB_BUILD_DIR ?= build-web
WEB_PORT ?= 8642

.PHONY: all deps deps-play deps-web deps-fuzz deps-check build game play check test tests-on clean \
	screenshots bench bench-web package web play-web fuzz fuzz-build fresh-test deps-crosscheck \
	crosscheck

all: build

# Each door installs the package set its purpose needs (scripts/install-deps.sh says what is in
# each); only `deps`, for the tests, installs everything.
deps:
	@scripts/install-deps.sh test
deps-play:
	@scripts/install-deps.sh play
deps-web:
	@scripts/install-deps.sh web
deps-fuzz:
	@scripts/install-deps.sh fuzz
deps-check:
	@scripts/install-deps.sh check
deps-crosscheck:
	@scripts/install-deps.sh crosscheck

# A new tree builds the game and the capture tool alone; the test doors switch the tests on.
$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DSPINTUNNEL_TESTS=OFF

tests-on: $(BUILD_DIR)/CMakeCache.txt
	cmake -S . -B $(BUILD_DIR) -DSPINTUNNEL_TESTS=ON >/dev/null

build: deps-play $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the program, even in a tree whose tests are switched on.
game: deps-play $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS) --target spintunnel

# The game reads its textures from its working directory, which the build fills. The quit key's 42
# is the game's normal end, not a failure; any other status is still passed on.
play: game
	@cd $(BUILD_DIR) && status=0 && ./spintunnel --sound || status=$$?; \
	if [ $$status -ne 0 ] && [ $$status -ne 42 ]; then \
		echo "spintunnel ended with status $$status" >&2; exit $$status; fi

# The quick door: the native tree, its unit tests against the recording GL and the layout check.
check: deps-check tests-on
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L '^(unit|layout)$$'

# The web tests run in build/ too; they load the site that `web` builds.
test: deps tests-on web fuzz-build
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(FUZZ_BUILD_DIR) && ctest --output-on-failure

# The whole of `make test` in a freshly made minimal root of a Debian release (bookworm or trixie),
# as root, from the committed HEAD; the base root and the packages it fetched are kept in
# $(BUILD_DIR)/fresh for the next time.
FRESH_SUITE ?= bookworm
fresh-test:
	JOBS=$(JOBS) bash tests/fresh/doors.sh . $(BUILD_DIR)/fresh $(FRESH_SUITE) test

# The same recordings (the repo's scripted games and 200 seeded random ones) through the windowless
# door built by g++ -O2 and -O0, clang++, with the sanitizers, by em++ for node and for 64-bit ARM
# under qemu, each in a tree of its own under $(BUILD_DIR)/crosscheck: every frame's game state and
# every sound must be the same as g++ -O2's. CROSSCHECK_INPUTS=DIR plays DIR/*.txt instead;
# CROSSCHECK_ARGS passes options on (tests/crosscheck/crosscheck.py --help).
crosscheck: deps-crosscheck
	python3 tests/crosscheck/crosscheck.py --build-root $(BUILD_DIR)/crosscheck --jobs $(JOBS) \
		$(CROSSCHECK_ARGS)

$(FUZZ_BUILD_DIR)/CMakeCache.txt:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DSPINTUNNEL_WERROR=ON -DSPINTUNNEL_TESTS=OFF -DSPINTUNNEL_FUZZ=ON

fuzz-build: deps-fuzz $(FUZZ_BUILD_DIR)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzz-targets

# Each fuzz target for FUZZ_SECONDS from its seeds in tests/fuzz/corpus; says how many inputs each
# tried, and stops at the first finding.
fuzz: fuzz-build
	@for target in $(FUZZ_TARGETS); do \
		tests/fuzz/run_fuzzer.sh $(FUZZ_BUILD_DIR)/tests/fuzz/spintunnel-fuzz-$$target \
			tests/fuzz/corpus/$$target $(FUZZ_BUILD_DIR)/fuzz-runs/$$target $(FUZZ_SECONDS) || exit 1; \
	done

$(WEB_BUILD_DIR)/CMakeCache.txt:
	emcmake cmake -S . -B $(WEB_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DSPINTUNNEL_WERROR=ON \
		-DSPINTUNNEL_TESTS=OFF

# A static site in $(WEB_BUILD_DIR)/site: index.html, index.js, index.wasm and index.data.
web: deps-web $(WEB_BUILD_DIR)/CMakeCache.txt
	cmake --build $(WEB_BUILD_DIR) -j $(JOBS)

play-web: web
	@echo "spintunnel: open http://localhost:$(WEB_PORT)/ (Ctrl-C stops the server)"
	cd $(WEB_BUILD_DIR)/site && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

clean:
	rm -rf $(BUILD_DIR) $(WEB_BUILD_DIR) $(FUZZ_BUILD_DIR)

# The README's pictures, the animation and the icon, from the scripted games in docs/screenshots.
screenshots: deps build
	scripts/screenshots.sh $(BUILD_DIR)

# Frame times with texturing on and off, the ratio to a replay of the same GL calls, and where a
# steady-state frame's instructions go. Takes a while; BENCH_RUNS=N sets the runs per figure.
# It profiles through the capture tool's callgrind hooks, so it asks for them outright.
bench: deps tests-on
	cmake -S . -B $(BUILD_DIR) -DSPINTUNNEL_CALLGRIND=ON >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)
	bench/bench.sh $(BUILD_DIR)

# The web page's own main-thread milliseconds per frame and its frames per second at full load, in
# each browser engine (BENCH_WEB_ENGINES=chromium,...; BENCH_WEB_RUNS=N runs per figure), the whole
# main thread's script and task milliseconds per frame where the browser accounts for them
# (Chromium), and the site's size.
bench-web: deps web
	xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 bench/bench_web.py --site $(WEB_BUILD_DIR)/site

# The Debian package, laid out like Debian's own games and with its library dependencies worked out
# from the program: $(BUILD_DIR)/spintunnel_<version>_<arch>.deb.
package: deps build
	cd $(BUILD_DIR) && cpack -G DEB
