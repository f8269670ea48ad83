// bench_word_long_paragraph [--hits N] [--timeout SECONDS]
//
// Replace-all must be linear in hits wherever they stand. Each case builds a
// document whose main story holds N hits (default 10,000) in about 1 MB of
// text, opens it through the stand-in, runs one Find.Execute(Replace:=2) over
// the main story and saves:
//   one paragraph, short runs   the hits in one paragraph of N runs
//   one paragraph, one run      the hits in one paragraph of a single run
//   spread                      the same text as N paragraphs
// each untracked and with w:trackRevisions on, and
//   table cells                 `[!^13]@` -> "x" over N table cells: every
//                               first match runs across the cell ends, cannot
//                               be replaced and is retried shorter
//   cells' text as paragraphs   the same text and search over N paragraphs.
// Each case runs in a child process with a time limit, so a case that does
// not finish is reported rather than waited for. Prints the replace and the
// whole-session times, what the replacement left behind (0 when every hit was
// replaced), and each case's ratio to its spread counterpart (goal: within 3x).

#include "docx_fixture.h"

#include "platform/ole/progid.h"
#include "platform/rtl/exception.h"
#include "platform/word/word_registration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using scribane::ole::OleObject;
using scribane::word::test::DocxBuilder;

// About 100 characters holding one hit ("alpha").
std::string segment(int k)
{
    return "lorem ipsum dolor sit amet " + std::to_string(k) +
           " consectetur adipiscing elit sed do eiusmod tempor alpha incididunt ut labore ";
}

const char* const kRunStart = "<w:r w:rsidRPr=\"00A1B2C3\"><w:rPr><w:lang w:val=\"en-GB\"/></w:rPr><w:t xml:space=\"preserve\">";
const char* const kRunEnd = "</w:t></w:r>";
const char* const kParagraphStart = "<w:p w:rsidR=\"00C1D2E3\" w:rsidRDefault=\"00C1D2E3\">";

enum class Layout { Runs, OneRun, Paragraphs, Cells };

std::string bodyOf(Layout layout, int hits)
{
    std::string body;
    body.reserve(static_cast<size_t>(hits) * 200);
    switch (layout) {
    case Layout::Runs:
        body += kParagraphStart;
        for (int k = 0; k < hits; ++k)
            body += kRunStart + segment(k) + kRunEnd;
        body += "</w:p>";
        break;
    case Layout::OneRun:
        body += kParagraphStart;
        body += kRunStart;
        for (int k = 0; k < hits; ++k)
            body += segment(k);
        body += kRunEnd;
        body += "</w:p>";
        break;
    case Layout::Paragraphs:
        for (int k = 0; k < hits; ++k)
            body += kParagraphStart + (kRunStart + segment(k) + kRunEnd) + "</w:p>";
        break;
    case Layout::Cells: {
        const int columns = 5;
        body += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>";
        for (int c = 0; c < columns; ++c)
            body += "<w:gridCol w:w=\"1800\"/>";
        body += "</w:tblGrid>";
        for (int k = 0; k < hits; k += columns) {
            body += "<w:tr>";
            for (int c = 0; c < columns; ++c)
                body += "<w:tc><w:tcPr><w:tcW w:w=\"1800\" w:type=\"dxa\"/></w:tcPr>" + (kParagraphStart + (kRunStart + segment(k + c) + kRunEnd)) +
                        "</w:p></w:tc>";
            body += "</w:tr>";
        }
        body += "</w:tbl><w:p/>";
        break;
    }
    }
    return body;
}

struct Case {
    const char* name;
    const char* title;
    Layout layout;
    bool tracked;
    bool wildcard;
    const char* spread; // the case this one is compared with ("" for a spread case)
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"runs", "untracked, one paragraph, short runs", Layout::Runs, false, false, "spread"},
        {"one-run", "untracked, one paragraph, one run", Layout::OneRun, false, false, "spread"},
        {"spread", "untracked, spread over paragraphs", Layout::Paragraphs, false, false, ""},
        {"tracked-runs", "tracked, one paragraph, short runs", Layout::Runs, true, false, "tracked-spread"},
        {"tracked-one-run", "tracked, one paragraph, one run", Layout::OneRun, true, false, "tracked-spread"},
        {"tracked-spread", "tracked, spread over paragraphs", Layout::Paragraphs, true, false, ""},
        {"cells", "[!^13]@ over table cells (retried shorter)", Layout::Cells, false, true, "cells-spread"},
        {"cells-spread", "[!^13]@ over the cells' text as paragraphs", Layout::Paragraphs, false, true, ""},
    };
    return all;
}

// Runs one case in this process; prints "<replace ms> <session ms> <left>".
int runCase(const Case& which, int hits)
{
    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("long.docx"));
    DocxBuilder builder(bodyOf(which.layout, hits));
    if (which.tracked)
        builder.settingsXml("<w:trackRevisions/><w:defaultTabStop w:val=\"720\"/>");
    builder.write(file);

    scribane::word::registerWordStandIn();
    OleObject word = scribane::ole::createOleObject(QStringLiteral("Word.Application"));
    QElapsedTimer session;
    session.start();
    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    const QString findText = which.wildcard ? QStringLiteral("[!^13]@") : QStringLiteral("alpha");
    const QString replaceWith = which.wildcard ? QStringLiteral("x") : QStringLiteral("beta");
    QElapsedTimer replace;
    replace.start();
    range.getObject(QStringLiteral("Find"))
        .call(QStringLiteral("Execute"), {},
              {{QStringLiteral("FindText"), findText},
               {QStringLiteral("MatchWildcards"), which.wildcard},
               {QStringLiteral("ReplaceWith"), replaceWith},
               {QStringLiteral("Replace"), std::int32_t(2)}});
    const qint64 replaceNs = replace.nsecsElapsed();
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    const qint64 sessionNs = session.nsecsElapsed();

    // What is left of the hits after the saved document is read again.
    OleObject reopened = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    const QString text = reopened.getObject(QStringLiteral("StoryRanges"))
                             .call(QStringLiteral("Item"), {std::int32_t(1)})
                             .toObject()
                             .get(QStringLiteral("Text"))
                             .toString();
    reopened.call(QStringLiteral("Close"), {std::int32_t(0)});
    const qsizetype left = text.count(which.wildcard ? QStringLiteral("lorem") : QStringLiteral("alpha"));
    std::printf("%.1f %.1f %lld\n", replaceNs / 1e6, sessionNs / 1e6, static_cast<long long>(left));
    return 0;
}

struct Figures {
    bool finished = false;
    double replaceMs = 0;
    double sessionMs = 0;
    long long left = 0;
    QString failure;
};

Figures measure(const QString& self, const Case& which, int hits, int timeoutSeconds)
{
    Figures figures;
    QProcess child;
    child.start(self, {QStringLiteral("--case"), QString::fromLatin1(which.name), QStringLiteral("--hits"), QString::number(hits)});
    if (!child.waitForFinished(timeoutSeconds * 1000)) {
        child.kill();
        child.waitForFinished();
        figures.failure = QStringLiteral("did not finish within %1 s").arg(timeoutSeconds);
        return figures;
    }
    const QStringList fields = QString::fromLocal8Bit(child.readAllStandardOutput()).simplified().split(u' ');
    if (child.exitCode() != 0 || fields.size() != 3) {
        figures.failure = QStringLiteral("failed: ") + QString::fromLocal8Bit(child.readAllStandardError()).simplified();
        return figures;
    }
    figures.finished = true;
    figures.replaceMs = fields[0].toDouble();
    figures.sessionMs = fields[1].toDouble();
    figures.left = fields[2].toLongLong();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int hits = 10000;
    int timeoutSeconds = 120;
    QString only;
    for (int k = 1; k + 1 < args.size(); k += 2) {
        if (args[k] == QStringLiteral("--hits"))
            hits = args[k + 1].toInt();
        else if (args[k] == QStringLiteral("--timeout"))
            timeoutSeconds = args[k + 1].toInt();
        else if (args[k] == QStringLiteral("--case"))
            only = args[k + 1];
    }
    if (!only.isEmpty()) {
        for (const Case& which : cases())
            if (only == QLatin1String(which.name)) {
                try {
                    return runCase(which, hits);
                } catch (const scribane::Exception& error) {
                    std::fprintf(stderr, "%s\n", qPrintable(error.message()));
                    return 1;
                }
            }
        std::fprintf(stderr, "unknown case %s\n", qPrintable(only));
        return 2;
    }

    std::printf("%d hits in about %d KB of text per case; time limit %d s per case\n\n", hits, hits * 100 / 1000, timeoutSeconds);
    std::printf("%-46s %12s %12s %6s\n", "case", "replace ms", "session ms", "left");
    std::map<std::string, Figures> results;
    for (const Case& which : cases()) {
        const Figures figures = measure(app.applicationFilePath(), which, hits, timeoutSeconds);
        results[which.name] = figures;
        if (figures.finished)
            std::printf("%-46s %12.1f %12.1f %6lld\n", which.title, figures.replaceMs, figures.sessionMs, figures.left);
        else
            std::printf("%-46s %s\n", which.title, qPrintable(figures.failure));
        std::fflush(stdout);
    }
    std::printf("\nratio to the same hits spread over paragraphs (goal: at most 3):\n");
    for (const Case& which : cases()) {
        if (!*which.spread)
            continue;
        const Figures& one = results[which.name];
        const Figures& spread = results[which.spread];
        if (!one.finished || !spread.finished || spread.replaceMs <= 0) {
            std::printf("%-46s n/a\n", which.title);
            continue;
        }
        std::printf("%-46s replace %6.2f   session %6.2f\n", which.title, one.replaceMs / spread.replaceMs,
                    one.sessionMs / spread.sessionMs);
    }
    return 0;
}
