// libgsf's own warnings about a damaged compound file (a directory entry of
// an unknown type) reach the program's log, never stderr: through the sink
// the program sets, or, in a process without one (a Word host), appended to
// the log file the environment names.

#include "compound_fixture.h"

#include "platform/system/gsf_library.h"
#include "platform/word/package/compound_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace scribane::word {
namespace {

// A compound file whose streams' directory entries have the type 7, which
// no entry has.
QByteArray withUnknownStreamTypes()
{
    QByteArray bytes = test::compoundFile({"WordDocument", "Data"});
    const qsizetype sectorSize = qsizetype(1) << qFromLittleEndian<quint16>(bytes.constData() + 0x1E);
    const qsizetype directory = (qFromLittleEndian<quint32>(bytes.constData() + 0x30) + 1) * sectorSize;
    for (qsizetype entry = directory + 128; entry + 128 <= directory + sectorSize; entry += 128)
        if (bytes[entry + 66] == 2)
            bytes[entry + 66] = 7;
    return bytes;
}

// What the classification writes to stderr (descriptor 2).
QByteArray stderrOfClassifying(const QString& path, const QString& capture)
{
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(QFile::encodeName(capture).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    ::close(file);
    classifyCompoundFile(std::fopen(QFile::encodeName(path).constData(), "rb"));
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    QFile written(capture);
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray("(not captured)");
}

TEST(LibraryMessages, ADamagedCompoundFilesWarningGoesToTheLogNotToStderr)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("damaged.doc"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(withUnknownStreamTypes());
    }
    const QString warning = QStringLiteral("libgsf:msole: Unknown stream type 0x7");

    // The program's sink.
    QStringList messages;
    platform::SetLibraryMessageSink([&messages](const QString& message) { messages << message; });
    EXPECT_EQ(stderrOfClassifying(path, dir.filePath(QStringLiteral("stderr 1"))), QByteArray());
    platform::SetLibraryMessageSink(nullptr);
    EXPECT_TRUE(messages.contains(warning)) << qPrintable(messages.join(QLatin1Char('\n')));

    // A process without one: the log file of the environment.
    const QString log = dir.filePath(QStringLiteral("program.log"));
    qputenv(platform::LibraryLogVariable, QFile::encodeName(log));
    EXPECT_EQ(stderrOfClassifying(path, dir.filePath(QStringLiteral("stderr 2"))), QByteArray());
    qunsetenv(platform::LibraryLogVariable);
    QFile logged(log);
    ASSERT_TRUE(logged.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(logged.readAll());
    EXPECT_TRUE(lines.startsWith(QLatin1String("WARNING ["))) << qPrintable(lines);
    EXPECT_TRUE(lines.contains(warning + QStringLiteral("\r\n"))) << qPrintable(lines);
}

} // namespace
} // namespace scribane::word
