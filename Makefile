# The two everyday commands: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = g++ cmake make libgtest-dev libgmock-dev
# The desktop program and its tests; `make run` builds without them.
GUI_PACKAGES = qt6-base-dev
SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)
CLI = $(BUILD)/bin/quillary-cli
EXAMPLE = examples/first-night.alq
OUT = $(BUILD)/run

RELEASE_BUILD ?= build-release
BENCH_BUILD ?= build-bench
BENCH_REPEATS ?= 5
BENCH_PACKAGES = g++ cmake make python3 strace time

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = alq csv headers tokens store ksf messages args
FUZZ_PACKAGES = clang libclang-rt-14-dev cmake make

.PHONY: all deps deps-cli configure build run test sanitize release package fuzz fuzz-coverage bench clean

all: build

# Installs the Debian packages of its argument that are missing.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES) $(GUI_PACKAGES))

deps-cli:
	$(call install_missing,$(PACKAGES))

# Configuring also copies the message file (and the help file) beside the
# programs. The desktop program is required here, so its tests never go
# missing silently.
configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLARY_GUI=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The example show: ALQ text to a show file, the show file to a CSV set, and
# the set back to ALQ text.
# Builds only the command-line program, so it is quick on a fresh checkout.
run: deps-cli
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLARY_GUI=OFF
	cmake --build $(BUILD) -j $(JOBS) --target quillary-cli
	@rm -rf $(OUT) && mkdir -p $(OUT) && cp $(EXAMPLE) $(OUT)/
	@echo "== quillary-cli -os $(OUT)/first-night.alq"
	@$(CLI) -os $(OUT)/first-night.alq
	@echo "== quillary-cli -oc $(OUT)/first-night.ksf"
	@$(CLI) -oc $(OUT)/first-night.ksf
	@set=$$(ls -d $(OUT)/*.csv | head -n 1); \
	  echo "== quillary-cli -oa '$$set' $(OUT)/back.alq"; \
	  $(CLI) -oa "$$set" $(OUT)/back.alq
	@echo "== written in $(OUT): $$(cd $(OUT) && ls -d * | tr "\n" " ")"

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: deps
	cmake -S . -B $(BUILD)-asan -DQUILLARY_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DQUILLARY_GUI=ON
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)

# Release programs (make release, make package, make bench): optimised
# across the whole program when linked, and tuned by a profile of their own
# conversions. The command-line program is first built to record where its
# time goes and converts a generated show every way
# (bench/train_profile.py); the programs are then built again from that
# record. $(1): the build folder, $(2): more cmake arguments, $(3): what to
# build (everything when empty).
define release_build
	rm -rf $(1)/profile
	cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON \
	  -DBUILD_TESTING=OFF -DQUILLARY_PROFILE=generate $(2)
	cmake --build $(1) -j $(JOBS) --target quillary-cli
	python3 bench/train_profile.py $(1)/bin/quillary-cli $(1)/training
	cmake -S . -B $(1) -DQUILLARY_PROFILE=use
	cmake --build $(1) -j $(JOBS) $(3)
endef

release: deps
	$(call install_missing,python3)
	$(call release_build,$(RELEASE_BUILD),-DQUILLARY_GUI=ON,)

# A Debian package of both release programs (installs under /usr), in
# $(RELEASE_BUILD).
package: release
	cd $(RELEASE_BUILD) && cpack -G DEB

# Times every conversion on generated shows (bench/run_bench.py) with a
# release build; run it on an otherwise idle machine. Not part of the tests.
# BENCH_BASELINE=path/to/another/quillary-cli times that build in turn with
# this one on every conversion.
bench:
	$(call install_missing,$(BENCH_PACKAGES))
	$(call release_build,$(BENCH_BUILD),,--target quillary-cli io_floor no_op)
	python3 bench/run_bench.py $(BENCH_BUILD)/bin/quillary-cli $(BENCH_BUILD)/bin/io_floor \
	  $(BENCH_BUILD)/work --repeats $(BENCH_REPEATS) \
	  $(if $(BENCH_BASELINE),--baseline $(BENCH_BASELINE))

# Builds the fuzz targets with clang and runs each for FUZZ_SECONDS on its
# seeds (fuzz/seeds/<target>); new inputs collect in $(FUZZ_BUILD)/corpus and
# crashes in $(FUZZ_BUILD)/crashes. Fails when a target finds a crash.
fuzz:
	$(call install_missing,$(FUZZ_PACKAGES))
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DQUILLARY_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/crashes/$$t; \
	  echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_BUILD)/bin/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -artifact_prefix=$(FUZZ_BUILD)/crashes/$$t/ -print_final_stats=1 \
	    $(FUZZ_BUILD)/corpus/$$t fuzz/seeds/$$t || exit 1; \
	done

# How much of each reader the fuzz corpora reach: the targets built with
# clang's source coverage, each run once over its seeds and the inputs
# collected in $(FUZZ_BUILD)/corpus, then one line per source file of the
# engine and a total (fuzz/coverage.sh).
COVERAGE_BUILD ?= build-fuzz-cov
fuzz-coverage:
	$(call install_missing,$(FUZZ_PACKAGES) llvm)
	CXX=clang++ cmake -S . -B $(COVERAGE_BUILD) -DQUILLARY_FUZZ=ON -DQUILLARY_FUZZ_COVERAGE=ON \
	  -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(COVERAGE_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	fuzz/coverage.sh $(COVERAGE_BUILD) $(FUZZ_BUILD)/corpus $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(RELEASE_BUILD) $(FUZZ_BUILD) $(COVERAGE_BUILD)
