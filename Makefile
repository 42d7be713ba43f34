# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
WINDOWS_BUILD ?= build-windows
CMAKE_FLAGS ?=

.PHONY: all deps build windows run test demo bench package fuzz clean

all: build

deps:
	@tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)

run: build
	@tools/run.sh $(BUILD)

# The Windows program, cross-built with mingw-w64, as a zip and as a Windows Installer package:
# $(WINDOWS_BUILD)/verdanta-*-windows-x64.zip and $(WINDOWS_BUILD)/verdanta-*-x64.msi
windows: deps
	@cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(WINDOWS_BUILD)

# The Linux suite, then the Windows suite under Wine.
test: build windows
	@tools/run-tests.sh $(BUILD)
	@tools/run-tests.sh $(WINDOWS_BUILD)

demo: build
	@tools/demo.sh $(BUILD)

# Whole-program figures against a bare WebKit window, then the core paths; one table at the end,
# also in $(BUILD)/bench/results.md. BENCH_RUNS runs per figure.
BENCH_RUNS ?= 7
bench: build
	@rm -rf $(BUILD)/bench/raw && mkdir -p $(BUILD)/bench/raw
	@RESULTS=$(BUILD)/bench/raw/startup.tsv bench/startup.sh $(BUILD) $(BENCH_RUNS)
	@bench/whole_program.py $(BUILD) $(BENCH_RUNS) $(BUILD)/bench/raw/whole_program.tsv
	@$(BUILD)/bench/core_bench --benchmark_repetitions=$(BENCH_RUNS) --benchmark_min_time=0.1 \
	  --benchmark_out=$(BUILD)/bench/raw/core.json --benchmark_out_format=json
	@bench/report.py $(BUILD)/bench/raw $(BUILD)/bench/results.md

# A Debian package of the build: $(BUILD)/verdanta_<version>_<arch>.deb
package: build
	@cmake --build $(BUILD) --target package

# Each fuzz target explores for FUZZ_SECONDS in a clang tree of its own; findings fail the run.
FUZZ_SECONDS ?= 60
fuzz: deps
	@tools/fuzz.sh $(BUILD)/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD)
