# The two everyday commands: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = g++ cmake make libgtest-dev libgmock-dev
SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)
CLI = $(BUILD)/bin/quillary-cli
EXAMPLE = examples/first-night.alq
OUT = $(BUILD)/run

.PHONY: all deps build run test sanitize clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The example show: ALQ text to a CSV set, and the set back to ALQ text.
run: build
	@rm -rf $(OUT) && mkdir -p $(OUT) && cp $(EXAMPLE) $(OUT)/
	@echo "== quillary-cli -oc $(OUT)/first-night.alq"
	@$(CLI) -oc $(OUT)/first-night.alq
	@set=$$(ls -d $(OUT)/*.csv | head -n 1); \
	  echo "== quillary-cli -oa '$$set' $(OUT)/back.alq"; \
	  $(CLI) -oa "$$set" $(OUT)/back.alq
	@echo "== written: $$(cd $(OUT) && ls -d *)"

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: deps
	cmake -S . -B $(BUILD)-asan -DQUILLARY_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD)-asan
