# The two commands: `make run` and `make test`. Both install what is missing first.
NATIVE := build/native
WASM   := build/wasm
export NODE_PATH := /usr/share/nodejs

.PHONY: all setup native web host test run bench bench-server sim unit

all: native web

setup:
	@bash scripts/setup

native: setup
	@cmake --preset native >/dev/null
	@cmake --build --preset native

web: setup
	@cmake --preset web >/dev/null
	@cmake --build --preset web

# The desktop program, with the web game compiled in: build/native/host/zephlark
host: web
	@cmake --preset native >/dev/null
	@cmake --build --preset native --target zephlark

# The web game first: the desktop host (in the native build) embeds it.
test: web native
	@ctest --preset native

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
