// bench_word_replace [corpus-folder] [word]
//
// For every readable document of the corpus (copied to a temporary folder):
//   stand-in: Documents.Open, Find.Execute(Replace:=2) of the word in every
//             story (StoryRanges 1-5 with NextStoryRange, every header and
//             footer of its own), Close(SaveChanges:=-1);
//   floor:    libzip alone reads the package, inflates the parts the
//             stand-in changed, deflates them again at level 6, copies the
//             other entries raw and writes the new package.
// Prints per-document times, documents per second for both, the ratio, and
// the peak resident memory after each phase.

#include "platform/ole/progid.h"
#include "platform/rtl/exception.h"
#include "platform/word/word_registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <set>
#include <vector>

namespace {

using scribane::ole::OleObject;

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void replaceIn(const OleObject& range, const QString& word)
{
    range.getObject(QStringLiteral("Find"))
        .call(QStringLiteral("Execute"), {},
              {{QStringLiteral("FindText"), word}, {QStringLiteral("MatchWholeWord"), true}, {QStringLiteral("ReplaceWith"), QStringLiteral("zqx")},
               {QStringLiteral("Replace"), std::int32_t(2)}});
}

void standIn(const OleObject& word, const QString& file, const QString& text)
{
    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    OleObject stories = doc.getObject(QStringLiteral("StoryRanges"));
    for (int type = 1; type <= 5; ++type) {
        OleObject range;
        try {
            range = stories.call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
        } catch (const scribane::Exception&) {
            continue;
        }
        for (; range; range = range.getObject(QStringLiteral("NextStoryRange")))
            replaceIn(range, text);
    }
    OleObject sections = doc.getObject(QStringLiteral("Sections"));
    for (int s = 1; s <= sections.get(QStringLiteral("Count")).toInt(); ++s) {
        OleObject section = sections.call(QStringLiteral("Item"), {std::int32_t(s)}).toObject();
        for (const QString& which : {QStringLiteral("Headers"), QStringLiteral("Footers")})
            for (int k = 1; k <= 3; ++k) {
                OleObject item = section.getObject(which).call(QStringLiteral("Item"), {std::int32_t(k)}).toObject();
                if (!item.get(QStringLiteral("LinkToPrevious")).toBool())
                    replaceIn(item.getObject(QStringLiteral("Range")), text);
            }
    }
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
}

// Entry names whose CRC differs between two packages.
std::set<std::string> changedEntries(const QString& before, const QString& after)
{
    std::set<std::string> out;
    int code = 0;
    zip_t* a = zip_open(QFile::encodeName(before).constData(), ZIP_RDONLY, &code);
    zip_t* b = zip_open(QFile::encodeName(after).constData(), ZIP_RDONLY, &code);
    if (a && b) {
        for (zip_int64_t i = 0; i < zip_get_num_entries(a, 0); ++i) {
            zip_stat_t sa;
            zip_stat_t sb;
            zip_stat_index(a, static_cast<zip_uint64_t>(i), 0, &sa);
            if (zip_stat(b, sa.name, 0, &sb) == 0 && sb.crc != sa.crc)
                out.insert(sa.name);
        }
    }
    if (a)
        zip_discard(a);
    if (b)
        zip_discard(b);
    return out;
}

// The floor: the same rewrite with libzip alone.
bool floorRewrite(const QString& file, const std::set<std::string>& changed, const QString& target)
{
    int code = 0;
    zip_t* source = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &code);
    if (!source)
        return false;
    zip_t* out = zip_open(QFile::encodeName(target).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    std::deque<QByteArray> keep;
    for (zip_int64_t i = 0; i < zip_get_num_entries(source, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(source, static_cast<zip_uint64_t>(i), 0, &st);
        zip_source_t* data = nullptr;
        if (changed.count(st.name)) {
            QByteArray bytes(static_cast<qsizetype>(st.size), '\0');
            zip_file_t* f = zip_fopen_index(source, static_cast<zip_uint64_t>(i), 0);
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
            keep.push_back(bytes);
            data = zip_source_buffer(out, keep.back().constData(), static_cast<zip_uint64_t>(keep.back().size()), 0);
        } else {
            data = zip_source_zip(out, source, static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED, 0, -1);
        }
        const zip_int64_t index = zip_file_add(out, st.name, data, 0);
        zip_set_file_compression(out, static_cast<zip_uint64_t>(index), changed.count(st.name) ? ZIP_CM_DEFLATE : st.comp_method,
                                 changed.count(st.name) ? 6 : 0);
    }
    const bool ok = zip_close(out) == 0;
    zip_discard(source);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString corpus = args.value(1, QStringLiteral("/work/shared/corpus/docx"));
    const QString text = args.value(2, QStringLiteral("the"));
    QTemporaryDir work;
    QDir(work.path()).mkdir(QStringLiteral("standin"));
    QDir(work.path()).mkdir(QStringLiteral("floor"));
    QDir(work.path()).mkdir(QStringLiteral("original"));

    scribane::word::registerWordStandIn();
    OleObject word = scribane::ole::createOleObject(QStringLiteral("Word.Application"));
    struct Row {
        QString name;
        qint64 standInNs = 0;
        qint64 floorNs = 0;
    };
    std::vector<Row> rows;
    const long baseline = peakKiB();
    for (const QString& name : QDir(corpus).entryList(QDir::Files, QDir::Name)) {
        const QString original = work.filePath(QStringLiteral("original/") + name);
        const QString edited = work.filePath(QStringLiteral("standin/") + name);
        QFile::copy(QDir(corpus).filePath(name), original);
        QFile::copy(original, edited);
        QFile::setPermissions(edited, QFile::ReadOwner | QFile::WriteOwner);
        Row row{name};
        QElapsedTimer timer;
        timer.start();
        try {
            standIn(word, edited, text);
        } catch (const scribane::Exception& error) {
            std::printf("skipped %s: %s\n", qPrintable(name), qPrintable(error.message()));
            continue;
        }
        row.standInNs = timer.nsecsElapsed();
        rows.push_back(row);
    }
    const long standInPeak = peakKiB();
    for (Row& row : rows) {
        const QString original = work.filePath(QStringLiteral("original/") + row.name);
        const auto changed = changedEntries(original, work.filePath(QStringLiteral("standin/") + row.name));
        QElapsedTimer timer;
        timer.start();
        floorRewrite(original, changed, work.filePath(QStringLiteral("floor/") + row.name));
        row.floorNs = timer.nsecsElapsed();
    }
    qint64 standInTotal = 0;
    qint64 floorTotal = 0;
    std::vector<double> ratios;
    std::printf("%-72s %12s %12s %8s\n", "document", "stand-in ms", "floor ms", "ratio");
    for (const Row& row : rows) {
        standInTotal += row.standInNs;
        floorTotal += row.floorNs;
        const double ratio = row.floorNs > 0 ? double(row.standInNs) / double(row.floorNs) : 0;
        ratios.push_back(ratio);
        std::printf("%-72s %12.2f %12.2f %8.1f\n", qPrintable(row.name.left(72)), row.standInNs / 1e6, row.floorNs / 1e6, ratio);
    }
    std::sort(ratios.begin(), ratios.end());
    const double n = double(rows.size());
    std::printf("\nword \"%s\", %zu documents\n", qPrintable(text), rows.size());
    std::printf("stand-in: %.1f documents/s (%.1f ms total)\n", n / (standInTotal / 1e9), standInTotal / 1e6);
    std::printf("floor:    %.1f documents/s (%.1f ms total)\n", n / (floorTotal / 1e9), floorTotal / 1e6);
    std::printf("median ratio stand-in/floor: %.1f\n", ratios.empty() ? 0.0 : ratios[ratios.size() / 2]);
    std::printf("peak resident memory: %ld KiB at start, %ld KiB after the stand-in runs\n", baseline, standInPeak);
    return 0;
}
