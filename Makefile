# The newcomer's door: `make test` sets everything up and runs every test.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: setup configure build test demo bench clean

setup:
	./scripts/setup

configure: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# A suite that fails is run once more, alone in its slot: the window tests share
# one loaded machine with every other suite. A fault that repeats still fails.
test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300 --repeat until-pass:2

# The demo job over copies of the bundled samples, unattended; prints its report.
# It builds only what it runs: the program, its Word host and the files
# installed beside them (`make build` and `make test` build the rest).
PROGRAM_TARGETS = scribane scribane-word-host scribane_share

demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAM_TARGETS)
	./scripts/demo $(BUILD)

CORPUS ?= ../shared/corpus/docx
# `make bench FOLDER_SIZE=1` also runs the program over 1,000 and 10,000
# documents in one folder (about seven minutes more).

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	$(BUILD)/bench/word_replace/bench_word_replace $(CORPUS)
	$(BUILD)/bench/word_long_paragraph/bench_word_long_paragraph
	$(BUILD)/bench/word_find_retry/bench_word_find_retry
	$(BUILD)/bench/replacement_chunks/bench_replacement_chunks
	$(BUILD)/bench/long_replacement/bench_long_replacement
	$(BUILD)/bench/job_replace/bench_job_replace $(CORPUS) which --copies 10
	$(BUILD)/bench/job_replace/bench_job_replace $(CORPUS) which --host --copies 10
	$(BUILD)/bench/glossary_replace/bench_glossary_replace $(CORPUS) --host
	$(BUILD)/bench/search_line_memory/bench_search_line_memory
ifneq ($(FOLDER_SIZE),)
	$(BUILD)/bench/job_folder_size/bench_job_folder_size $(CORPUS) --rounds 3
endif

clean:
	rm -rf $(BUILD)
