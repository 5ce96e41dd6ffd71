# Tintorel: `make run` starts the program, `make test` runs every test, `make package` builds
# the Debian package. Each installs the Debian packages it needs first.

BUILD       ?= build
ASAN_BUILD  ?= build-asan
FUZZ_BUILD  ?= build-fuzz
PACKAGE_BUILD ?= build-package
JOBS        ?= $(shell nproc)
FUZZ_SECONDS ?= 120
CMAKE_FLAGS ?=
# The project's own builds fail on warnings; a packager's build does not.
OWN_FLAGS   = -DTINTOREL_WERROR=ON $(CMAKE_FLAGS)

.PHONY: all build run test test-deps test-release test-asan fuzz-build fuzz fuzz-smoke bench package clean

all: build

# Only the program: its build needs neither GoogleTest, giflib nor benchmark. A build folder
# that `make test` configured keeps its tests.
build:
	@scripts/install-deps.sh run
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DTINTOREL_BUILD_TESTS=OFF $(OWN_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target tintorel

run: build
	$(BUILD)/src/app/tintorel

# The release suite runs last, so its summary and the list of skipped tests close the output;
# it alone checks the formatting and runs clang-tidy.
test: fuzz-smoke test-asan test-release

test-deps:
	@scripts/install-deps.sh run test bench

test-release: test-deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTINTOREL_BUILD_TESTS=ON $(OWN_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	@rm -f $(BUILD)/junit.xml
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --output-junit junit.xml; \
		status=$$?; scripts/report-skipped.sh $(BUILD)/junit.xml; exit $$status

test-asan: test-deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTINTOREL_SANITIZE=ON \
		-DTINTOREL_BUILD_TESTS=ON -DTINTOREL_SOURCE_CHECKS=OFF $(OWN_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

fuzz-build: test-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTINTOREL_FUZZ=ON -DTINTOREL_BUILD_TESTS=ON $(OWN_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

# A short run of every fuzzer; any crash, leak or sanitizer report fails it.
fuzz-smoke: fuzz-build
	scripts/run-fuzzers.sh $(FUZZ_BUILD) 30

fuzz: fuzz-build
	scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench:
	@scripts/install-deps.sh run test bench
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTINTOREL_BUILD_TESTS=ON $(OWN_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	scripts/run-benchmarks.sh $(BUILD)

# The Debian package, built by dpkg-buildpackage from a copy of the tree in $(PACKAGE_BUILD)/;
# lintian must report no errors or warnings. scripts/check-reproducible.sh builds it twice.
package:
	@scripts/install-deps.sh run package
	JOBS=$(JOBS) scripts/build-package.sh $(PACKAGE_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD)
