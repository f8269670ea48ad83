// Files dropped on the main window: the base opens settings files only; the
// Office window opens settings files and lists documents and folders on the
// Files page.
#include "tests/shell/default_form_fixture.h"
#include "tests/shell/job_start_fixture.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QUrl>

namespace scribane::testing {
namespace {

// ---------------------------------------------------------------- the base window

using BaseWindowDrops = DefaultFormTest;

TEST_F(BaseWindowDrops, SettingsFilesInAnyCaseOpenOthersAreIgnored)
{
    TTestMainWindow& form = start();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(documents.path());
    form.handleDroppedFiles({QStringLiteral("/jobs/a.sbj"), QStringLiteral("/jobs/notes.txt"),
                             QStringLiteral("/jobs/b.SbJ"), QStringLiteral("/jobs/sbj"), QStringLiteral("c.SBJ")});
    QDir::setCurrent(previous);
    EXPECT_EQ(form.opened, QStringList({"/jobs/a.sbj", "/jobs/b.SbJ", documents.path() + "/c.SBJ"}));
}

TEST_F(BaseWindowDrops, WindowTakesDroppedFiles)
{
    TTestMainWindow& form = start();
    EXPECT_TRUE(form.acceptDrops());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/jobs/first.sbj")), QUrl(QStringLiteral("https://example.com/x.sbj")),
                  QUrl::fromLocalFile(QStringLiteral("/jobs/second.sbj"))});
    const QPointF middle(form.width() / 2.0, form.height() / 2.0);
    QDragEnterEvent enter(middle.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(form.opened, QStringList({"/jobs/first.sbj", "/jobs/second.sbj"}));

    // Text without files is not taken.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent textEnter(middle.toPoint(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    textEnter.setAccepted(false);
    QCoreApplication::sendEvent(&form, &textEnter);
    EXPECT_FALSE(textEnter.isAccepted());
}

// ---------------------------------------------------------------- the Office window

class OfficeWindowDrops : public JobStartTest {
protected:
    QStringList listed() const { return form->ListOfFiles->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    QString writeJob(const QString& name)
    {
        const QString path = root + name;
        create<TSettings>()->saveToFile(path);
        return path;
    }
};

TEST_F(OfficeWindowDrops, SettingsFileOpensDocumentsAndFoldersAreListed)
{
    const QString job = writeJob(QStringLiteral("job.sbj"));
    const QString folder = root + QStringLiteral("letters");
    ASSERT_TRUE(QDir().mkpath(folder));
    form->PageControl->setCurrentWidget(form->sheetReplacements);
    form->handleDroppedFiles({job, root + QStringLiteral("report.docx"), folder});
    EXPECT_EQ(form->GetSettings()->CurrentFileName(), job);
    EXPECT_EQ(listed(), QStringList({root + "report.docx", folder + "/"}));
    EXPECT_TRUE(form->useListOfFiles->isChecked());
    EXPECT_EQ(form->PageControl->currentWidget(), form->sheetFiles);
    EXPECT_TRUE(form->hasChanged());
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(OfficeWindowDrops, OnlySettingsFilesLeaveThePageAndTheList)
{
    const QString job = writeJob(QStringLiteral("other.KVL"));
    form->PageControl->setCurrentWidget(form->sheetReplacements);
    // A settings file of the maker's other products goes to the base too.
    form->handleDroppedFiles({job});
    EXPECT_EQ(form->GetSettings()->CurrentFileName(), job);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(form->PageControl->currentWidget(), form->sheetReplacements);
}

TEST_F(OfficeWindowDrops, LongNamesAreKeptWhole)
{
    const QString name = root + QString(200, QLatin1Char('f')) + QStringLiteral("/") + QString(200, QLatin1Char('d')) +
                         QStringLiteral(".docx");
    ASSERT_GT(name.size(), 400);
    form->handleDroppedFiles({name});
    EXPECT_EQ(listed(), QStringList{name});
}

TEST_F(OfficeWindowDrops, SettingsFileThatFailsKeepsTheDocumentsDroppedWithIt)
{
    const QString missing = root + QStringLiteral("missing.sbj");
    EXPECT_THROW(form->handleDroppedFiles({missing, root + QStringLiteral("a.docx")}), EFOpenError);
    EXPECT_EQ(listed(), QStringList{root + "a.docx"});
    EXPECT_EQ(form->PageControl->currentWidget(), form->sheetFiles);
    EXPECT_FALSE(QFile::exists(missing));
}

} // namespace
} // namespace scribane::testing
