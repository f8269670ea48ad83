// bench_long_replacement [size in MiB ...]
//
// A replace job through the engine and the Word stand-in in this process,
// over a one-paragraph document "before X after", with one line that
// replaces X with a replacement of the given size (words, "^p", "^0151" and
// "^^"; 1, 2 and 10 MiB unless sizes are given). Word takes at most 254
// characters in a pass, so the replacement goes in chained passes of 115
// characters. Prints, per size, the job's seconds, the seconds per MiB, the
// ratio to the first size's time per MiB, and the SHA-256 of the saved main
// part (the same replacement must give the same bytes whatever the passes
// cost). Goal: 2 MiB within 2.2 times the time of 1 MiB.

#include "bench/job_support/job_support.h"
#include "foundation/files/environment.h"
#include "jobmodel/settings.h"
#include "platform/ole/progid.h"
#include "platform/word/package/package.h"
#include "platform/word/word_registration.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace scribane;
using namespace scribane::bench;

namespace {

QString replacement(qsizetype size)
{
    QString text;
    text.reserve(size + 64);
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral("word%1 ^p ^0151 ^^ ").arg(i);
    text.truncate(size);
    // Never ends inside a code.
    while (text.endsWith(u'^'))
        text.chop(1);
    return text;
}

QString makeDocument(const QString& file)
{
    ole::OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    ole::OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Add")).toObject();
    doc.getObject(QStringLiteral("Content")).put(QStringLiteral("Text"), QStringLiteral("before X after"));
    doc.call(QStringLiteral("SaveAs"), {file});
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    word.call(QStringLiteral("Quit"));
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (const int mib = std::atoi(argv[i]); mib > 0)
            sizes << mib;
    if (sizes.isEmpty())
        sizes = {1, 2, 10};
    setEnvironment(std::make_shared<BenchEnvironment>());
    RegisterJobModelClasses();
    word::registerWordStandIn();

    double firstPerMiB = 0;
    for (const int mib : sizes) {
        QTemporaryDir folder;
        const QString file = makeDocument(folder.filePath(QStringLiteral("long.docx")));
        CountingWindow window;
        const double seconds = runJob({file}, {{QStringLiteral("X"), replacement(qsizetype(mib) << 20)}}, window);
        const QByteArray digest =
            QCryptographicHash::hash(word::Package::open(file)->partBytes(QStringLiteral("word/document.xml")),
                                     QCryptographicHash::Sha256)
                .toHex()
                .left(16);
        const double perMiB = seconds / mib;
        if (firstPerMiB == 0)
            firstPerMiB = perMiB;
        std::printf("%3d MiB: %8.2f s  %6.2f s/MiB  x%.2f per MiB  changed %d  main part %s\n", mib, seconds, perMiB,
                    perMiB / firstPerMiB, window.changed, digest.constData());
        std::fflush(stdout);
    }
    return 0;
}
