# The two commands: `make run` and `make test`. Both install what is missing first.
NATIVE := build/native
WASM   := build/wasm
export NODE_PATH := /usr/share/nodejs

# Each step of `make test` says how long it took.
TIMED := bash scripts/timed

.PHONY: all setup native web host test run bench bench-server bench-board sim unit sanitize fuzz chaos \
        build-native build-web build-sanitize

all: native web

setup:
	@bash scripts/setup

native: setup build-native
web: setup build-web
sanitize: setup build-sanitize

build-native:
	@cmake --preset native >/dev/null
	@$(TIMED) "native build" cmake --build --preset native

build-web:
	@cmake --preset web >/dev/null
	@$(TIMED) "web build" cmake --build --preset web

# The unit tests built with AddressSanitizer and UndefinedBehaviorSanitizer (build/sanitize).
build-sanitize:
	@cmake --preset sanitize >/dev/null
	@$(TIMED) "sanitizer build" cmake --build --preset sanitize

# The desktop program, with the web game compiled in: build/native/host/zephlark
host: web
	@cmake --preset native >/dev/null
	@cmake --build --preset native --target zephlark

# The web game and the sanitizer build side by side (the web game's last steps, the link and its
# optimiser, use one core); then the native build, whose desktop host embeds the web game. Then
# every suite, and the unit tests once more under the address and undefined-behaviour sanitizers
# (all but the layering check, which reads the sources and runs no code of ours).
test: setup
	@$(MAKE) --no-print-directory -j2 build-web build-sanitize
	@$(MAKE) --no-print-directory build-native
	@$(TIMED) "tests" ctest --preset native
	@$(TIMED) "sanitizer tests" ctest --preset sanitize

# Every fuzz target under libFuzzer (clang, with the address and undefined-behaviour sanitizers)
# for FUZZ_SECONDS each. Seeds come from tests/fuzz/corpus/<target>; what the fuzzer finds is kept
# in build/fuzz/corpus/<target>, a crashing input in build/fuzz/crash-*. (`make test` replays the
# seeds and a fixed set of mutations of them in the unit test test_fuzz instead.)
FUZZ_SECONDS ?= 60
fuzz: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@status=0; for t in $$(cat build/fuzz/fuzz-targets.txt); do mkdir -p build/fuzz/corpus/$$t; \
	  echo "fuzz_$$t: $(FUZZ_SECONDS) s"; \
	  build/fuzz/tests/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=build/fuzz/ \
	    build/fuzz/corpus/$$t tests/fuzz/corpus/$$t 2>build/fuzz/$$t.log || status=1; \
	  grep -E '^stat::number_of_executed_units|^SUMMARY|deadly signal' build/fuzz/$$t.log; done; exit $$status

# Unit tests only: a quick loop while working on logic.
unit: native
	@ctest --preset native -L unit

# Medians of five runs of each benchmark.
bench: native
	@$(NATIVE)/bench/zephlark-bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# The server's figures on loopback: abuse probes, then syncs and hellos per second with 64 clients
# on SQLite and on a throwaway PostgreSQL cluster. BENCH_SECONDS sets each load's length.
BENCH_SECONDS ?= 5
bench-server: setup
	@cmake --preset native >/dev/null
	@cmake --build --preset native --target zephlark-server zephlark-server-bench
	@$(NATIVE)/bench/zephlark-server-bench $(NATIVE)/server/zephlark-server --probe
	@$(NATIVE)/bench/zephlark-server-bench $(NATIVE)/server/zephlark-server --seconds $(BENCH_SECONDS)
	@pg_virtualenv $(NATIVE)/bench/zephlark-server-bench $(NATIVE)/server/zephlark-server --seconds $(BENCH_SECONDS) \
	  --db postgresql:/// 2>/dev/null

# The daily board's latency with BOARD_RUNS runs in one day on a throwaway PostgreSQL cluster, the
# day filled in bulk: through the storage, then through the route of a server on loopback.
BOARD_RUNS ?= 1000000
bench-board: setup
	@cmake --preset native >/dev/null
	@cmake --build --preset native --target zephlark-server zephlark-daily-bench
	@pg_virtualenv $(NATIVE)/bench/zephlark-daily-bench --board $(BOARD_RUNS) --db postgresql:/// \
	  --server $(NATIVE)/server/zephlark-server

# The sync's chaos test with many schedules: on SQLite, then on two servers sharing a throwaway
# PostgreSQL cluster (`make test` runs a few of each).
CHAOS_SEEDS ?= 1000
chaos: setup
	@cmake --preset native >/dev/null
	@cmake --build --preset native --target test_online
	@ZL_CHAOS_SEEDS=$(CHAOS_SEEDS) $(NATIVE)/tests/test_online --gtest_filter=Chaos.* | grep -E '^chaos:|FAILED|seed'
	@pg_virtualenv env ZL_TEST_DB=postgresql:/// ZL_CHAOS_SEEDS=$(CHAOS_SEEDS) $(NATIVE)/tests/test_online \
	  --gtest_filter=Chaos.* 2>/dev/null | grep -E '^chaos:|FAILED|seed'

sim: native
	@$(NATIVE)/tools/zephlark-sim race 0

# Opens the game in its own window when there is a display; otherwise serves the web game and the
# game server's API on this machine and prints its address (PORT=0 picks a free port; accounts,
# the seasons document and update manifests live in build/server-data). Builds only those two programs.
PORT ?= 8080
run: web
	@cmake --preset native >/dev/null
	@cmake --build --preset native --target zephlark zephlark-server
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then $(NATIVE)/host/zephlark; \
	else $(NATIVE)/server/zephlark-server --root build/web --data build/server-data \
	  --host 127.0.0.1 --port $(PORT); fi
