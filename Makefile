# The two set-up commands: `make run` and `make test`. `make bench` for benchmarks.
JOBS ?= $(shell nproc)
RUN_DIR := run

.PHONY: run test bench build build-test deps deps-test deps-bench clean

deps:
	@bash tools/install-deps.sh

deps-test:
	@bash tools/install-deps.sh test

deps-bench:
	@bash tools/install-deps.sh bench

build: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKK_TESTS=OFF
	cmake --build build/release -j $(JOBS)

# The run folder: a working directory with "Main" assembled from data/.
run: build
	bash tools/assemble-run.sh build/release $(RUN_DIR)
	cd $(RUN_DIR) && ./kivkiv $(ARGS)

build-test: deps-test
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKK_SANITIZE=ON
	cmake --build build/test -j $(JOBS)

test: build-test
	cd build/test && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps-bench
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKK_TESTS=OFF -DKK_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	bash bench/run.sh build/bench

clean:
	rm -rf build $(RUN_DIR)
