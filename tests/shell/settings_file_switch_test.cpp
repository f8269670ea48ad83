// "/F=" on the command line: the settings file opens; one that is not there
// is told, is not made, and the parameters after it are still handled.
#include "tests/shell/default_form_fixture.h"

#include <QFile>

namespace scribane::testing {
namespace {

using SettingsFileSwitch = DefaultFormTest;

TEST_F(SettingsFileSwitch, MissingFileIsToldAndTheCommandLineGoesOn)
{
    const QString missing = documents.path() + QStringLiteral("/missing.sbj");
    const QString job = documents.path() + QStringLiteral("/job.sbj");
    create<TSettings>()->saveToFile(job);
    env->setParameters({QStringLiteral("/F=") + missing, QStringLiteral("/F=") + job});
    window = createForm<TTestMainWindow>();
    window->openForReal = true;
    QCoreApplication::processEvents();

    EXPECT_EQ(window->opened, QStringList({missing, job}));
    EXPECT_EQ(texts(), std::vector<QString>{
                           QStringLiteral("Cannot open file \"%1\". No such file or not readable").arg(missing)});
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(window->GetSettings()->CurrentFileName(), job);
}

} // namespace
} // namespace scribane::testing
