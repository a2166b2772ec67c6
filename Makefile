# Each target sets up a new Debian 12 machine from nothing.
JOBS ?= $(shell nproc)

.PHONY: run test bootstrap bench bench-check check-windows

bootstrap:
	bash scripts/bootstrap

run: bootstrap
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./build/release/zelk_talvenor

test: bootstrap
	cmake --preset ci
	cmake --build --preset ci -j $(JOBS)
	ctest --preset ci -j $(JOBS)

# The Windows layer of the program, compiled alone with MinGW.
check-windows: bootstrap
	bash scripts/check-windows-runner

bench: bootstrap
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./build/release/bench/zelk_bench

# Every benchmark read against the targets their headers state, as one
# table of met and missed; fails on a miss. For people, not CI.
bench-check:
	scripts/bench-check
