// An object saved to its file (the per-user data, application.info and the
// other stores) is written whole: a write that fails raises and keeps the
// old file.

#include "format_classes.h"

#include "persistence/object_loader.h"
#include "persistence/object_saver.h"
#include "tests/support/failing_writes.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(WrittenWhole, ASaveThatCannotBeWrittenRaisesAndKeepsTheOldFile)
{
    QTemporaryDir temp;
    const QString file = temp.path() + QStringLiteral("/application.info");
    auto stored = create<TNote>();
    stored->SetTitle(QStringLiteral("stored"));
    SaveToFile(*stored, file, smXML, {});
    const QByteArray written = readAll(file);
    ASSERT_FALSE(written.isEmpty());

    auto bigger = create<TNote>();
    bigger->SetTitle(QString(3000, QLatin1Char('b')));
    {
        const FileSizeCap cap(written.size() + 100);
        EXPECT_THROW(SaveToFile(*bigger, file, smXML, {}), EWriteError);
    }
    EXPECT_EQ(readAll(file), written);
    auto reloaded = create<TNote>();
    LoadFromFile(*reloaded, file);
    EXPECT_EQ(reloaded->Title(), "stored");
}

} // namespace
} // namespace scribane::testing
