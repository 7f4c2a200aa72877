# The two commands: `make run` and `make test`. Both install what is missing first.
NATIVE := build/native
WASM   := build/wasm
export NODE_PATH := /usr/share/nodejs

.PHONY: all setup native web test run bench sim unit

all: native web

setup:
	@bash scripts/setup

native: setup
	@cmake --preset native >/dev/null
	@cmake --build --preset native

web: setup
	@cmake --preset web >/dev/null
	@cmake --build --preset web

test: native web
	@ctest --preset native

# Unit tests only: a quick loop while working on logic.
unit: native
	@ctest --preset native -L unit

# Medians of five runs of each benchmark.
bench: native
	@$(NATIVE)/bench/zephlark-bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

sim: native
	@$(NATIVE)/tools/zephlark-sim race 0

# Serves the web game on this machine and prints its address (PORT=0 picks a free port).
PORT ?= 8080
run: native web
	@$(NATIVE)/server/zephlark-server --root build/web --host 127.0.0.1 --port $(PORT)
