# Quillo: `make run` builds and starts the messenger, `make test` builds and runs every test.
# Both install the Debian packages they need first (scripts/deps.sh).

SANITIZE ?= 0
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo
ifeq ($(SANITIZE),1)
BUILD ?= build-san
CMAKE_FLAGS += -DQUILLO_SANITIZE=ON
else
BUILD ?= build
endif
FUZZ_BUILD ?= build-fuzz
RELEASE_BUILD ?= build-release
FUZZ_SECONDS ?= 60
# make fuzz-long: every target at once for this many seconds.
FUZZ_LONG_SECONDS = $(if $(filter command line,$(origin FUZZ_SECONDS)),$(FUZZ_SECONDS),600)
PREFIX ?= $(HOME)/.local/opt/quillo
# make install INSTALL_LANGUAGE=it chooses the interface language without asking (eng, it, fr, rus, ger).
INSTALL_LANGUAGE ?=

.PHONY: all deps configure build run test bench fuzz fuzz-build fuzz-long format format-check release package clean install

all: build

deps:
	@scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@scripts/bench.sh $(BUILD)

fuzz-build: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DQUILLO_FUZZ=ON -DQUILLO_GUI=OFF -DQUILLO_TESTS=OFF -DQUILLO_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	@scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Every fuzz target in parallel for FUZZ_SECONDS (600 unless given on the command line).
fuzz-long: fuzz-build
	@scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_LONG_SECONDS)

# The build that is installed: optimised, without tests and benchmarks, stripped.
release: deps
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUILLO_TESTS=OFF -DQUILLO_BENCH=OFF >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)

# Installs the release package into $(PREFIX) with a menu entry; the installer asks for the
# language (a dialog when a display is available, otherwise on the terminal) unless
# INSTALL_LANGUAGE names one.
install: release
	@$(RELEASE_BUILD)/setup/package/quillo-install --prefix "$(PREFIX)" $(if $(INSTALL_LANGUAGE),--language $(INSTALL_LANGUAGE))

# A Debian package of the release build in $(RELEASE_BUILD)/, its desktop entry and metainfo checked.
package: release
	@cd $(RELEASE_BUILD) && cpack -G DEB >/dev/null && ls quillo_*.deb
	@desktop-file-validate packaging/org.quillo.Quillo.desktop
	@appstreamcli validate --no-net packaging/org.quillo.Quillo.metainfo.xml

# clang-format over every tracked C++ file: format rewrites them, format-check only reports.
format:
	@git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format -i

format-check:
	@git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

clean:
	rm -rf build build-san $(FUZZ_BUILD) $(RELEASE_BUILD)
