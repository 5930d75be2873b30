# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test deps build test-main test-asan test-tsan bench package check-package clean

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

clean:
	rm -rf build build-asan build-tsan build-package
