// bench_replacement_chunks
//
// Cuts replacements of 128 KiB to 2 MiB characters (words, Word codes, "@"
// macros and "\" escapes) into all their chunks, as the chained passes of a
// long replacement take them. The time per character must stay flat as the
// length grows (goal: 2 MiB within 3x of 16 times the 128 KiB time).

#include "engine/replace/replacement_chunks.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

QString replacement(qsizetype size)
{
    QString text;
    text.reserve(size + 64);
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral("word%1 ^p ^0151 @INPUTFILE@ \\1 ").arg(i);
    text.truncate(size);
    return text;
}

void CutIntoChunks(benchmark::State& state)
{
    const QString text = replacement(state.range(0));
    for (auto _ : state) {
        qsizetype at = 0;
        int chunks = 0;
        while (at < text.size()) {
            // The rest of the text, as the passes hand it on.
            const QString remainder = QString::fromRawData(text.constData() + at, text.size() - at);
            at += scribane::nextChunkLength(remainder);
            ++chunks;
        }
        benchmark::DoNotOptimize(chunks);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(CutIntoChunks)->RangeMultiplier(2)->Range(128 << 10, 2 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
