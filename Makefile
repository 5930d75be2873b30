# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test deps build test-main test-asan test-tsan bench package check-package fuzz clean

run: build
	@scripts/run.sh build/bin

test: test-main test-asan test-tsan

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B build $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

test-main: build
	ctest --test-dir build --output-on-failure --no-tests=error -j $(JOBS)

# The library's unit tests again, with address, leak and undefined-behaviour checks.
test-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKELVRML_LIBRARY_ONLY=ON \
	  -DKELVRML_SANITIZE=address,undefined
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure --no-tests=error -j $(JOBS)

# Writing documents on several threads at once, under the thread checker.
test-tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVRML_LIBRARY_ONLY=ON \
	  -DKELVRML_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS) --target kelvrml_thread_tests
	ctest --test-dir build-tsan --output-on-failure --no-tests=error -L threads

bench: build
	@scripts/install-deps.sh --bench
	cmake -S . -B build $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS) --target kelvrml_gltf_write
	scripts/bench.sh

# The Debian packages, installed under /usr: build-package/libkelvrmla-dev_*.deb
# and build-package/kel-vrml-examples_*.deb. Their own build builds only what
# ships, with Debian's build flags.
package: deps
	cmake -S . -B build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) \
	  -DCMAKE_INSTALL_PREFIX=/usr -DKELVRML_DEBIAN_BUILD_FLAGS=ON \
	  -DKELVRML_BUILD_TESTS=OFF -DKELVRML_BUILD_BENCHMARKS=OFF
	cmake --build build-package -j $(JOBS)
	rm -f build-package/*.deb
	cmake --build build-package --target package

# The packages checked: lintian, then the library and the programs as the
# packages hold them. Not part of `make test`.
check-package: package
	@scripts/install-deps.sh --package-checks
	tests/package/deb_test.sh build-package

# The document check and the encoders under libFuzzer for FUZZ_SECONDS, with
# the address and undefined-behaviour checks. The corpus grows in
# build-fuzz/corpus; an input that fails is kept in build-fuzz/findings.
# Not part of `make test`.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps.sh --fuzz
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DKELVRML_LIBRARY_ONLY=ON -DKELVRML_BUILD_FUZZ=ON -DKELVRML_SANITIZE=address,undefined,fuzzer-no-link
	cmake --build build-fuzz -j $(JOBS) --target kelvrml_fuzz_document
	mkdir -p build-fuzz/corpus build-fuzz/findings
	ASAN_OPTIONS=detect_leaks=1 build-fuzz/bin/kelvrml_fuzz_document -max_total_time=$(FUZZ_SECONDS) \
	  -print_final_stats=1 -artifact_prefix=build-fuzz/findings/ build-fuzz/corpus

clean:
	rm -rf build build-asan build-tsan build-package build-fuzz
