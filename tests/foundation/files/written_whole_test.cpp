// The program's text files (reports, list exports, settings kept as INI
// text) are written whole: a write that fails raises, naming the file and
// the reason, and leaves the old file as it was.

#include "foundation/text/ansi_text_file.h"
#include "foundation/text/mem_ini_file.h"
#include "platform/rtl/exception.h"
#include "tests/support/failing_writes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace scribane {
namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(WrittenWhole, AFailedWriteRaisesAndKeepsTheOldFile)
{
    const QString big(3000, QLatin1Char('w'));
    const struct {
        const char* what;
        const char* name;
        std::function<void(const QString&)> write;
    } writers[] = {
        {"report", "report é.xml", [&](const QString& path) { WriteAnsiTextFile(path, big); }},
        {"INI text", "options.ini",
         [&](const QString& path) {
             TQVMemIniFile ini(path);
             ini.WriteString(QStringLiteral("Section"), QStringLiteral("Value"), big);
             ini.UpdateFile();
         }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromUtf8(writer.name));
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the old file\r\n");
        }
        QString message;
        {
            const testing::FileSizeCap cap(1024);
            try {
                writer.write(path);
            } catch (const EFCreateError& e) {
                message = e.message();
            }
        }
        EXPECT_EQ(message, QStringLiteral("Cannot create file \"%1\". %2").arg(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
        EXPECT_EQ(contentOf(path), "the old file\r\n");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // With room, the same writer replaces it.
        writer.write(path);
        EXPECT_GE(contentOf(path).size(), 3000);
    }
}

} // namespace
} // namespace scribane
