// A settings file that another process holds locked is neither read half
// written nor replaced under it: loading and saving wait a moment and then
// give up with the usual file errors, leaving object and file alone.

#include "format_classes.h"

#include "persistence/object_loader.h"
#include "persistence/object_saver.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace scribane::testing {
namespace {

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(HeldFile, LoadingAndSavingAHeldFileFailAndChangeNothing)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString file = temp.path() + QStringLiteral("/note.xml");
    auto stored = create<TNote>();
    stored->SetTitle(QStringLiteral("stored"));
    SaveToFile(*stored, file, smXML, {});
    const QByteArray written = readAll(file);

    const int holder = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    auto target = create<TNote>();
    target->SetTitle(QStringLiteral("mine"));
    try {
        LoadFromFile(*target, file);
        ADD_FAILURE() << "loaded";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.message(), "Cannot open file \"" + file + "\". The file is locked by another process.");
    }
    EXPECT_EQ(target->Title(), "mine");

    try {
        SaveToFile(*target, file, smXML, {});
        ADD_FAILURE() << "saved";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.message(), "Cannot create file \"" + file + "\". The file is locked by another process.");
    }
    EXPECT_EQ(readAll(file), written);

    ::close(holder);
    SaveToFile(*target, file, smXML, {});
    auto reloaded = create<TNote>();
    LoadFromFile(*reloaded, file);
    EXPECT_EQ(reloaded->Title(), "mine");
}

} // namespace
} // namespace scribane::testing
