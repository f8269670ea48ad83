// Names that reach the Office window from outside the Files page: the report
// switch, documents and folders on the command line, a document given to the
// open command, and the support information.
#include "tests/shell/job_start_fixture.h"

#include "foundation/context/registration.h"
#include "jobmodel/settings_with_list.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace scribane::testing {
namespace {

using CommandLineFiles = JobStartTest;

// Splits the list-of-files box into one entry per line. Empty lines are dropped, so a trailing
// newline or a blank line never counts as an entry.
QStringList listedFiles(const TForm1& form)
{
    return form.ListOfFiles->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(CommandLineFiles, TheReportSwitchInAnyCaseNamesTheReportFile)
{
    // The lowercase switch is accepted. The path after "=" becomes the report file exactly as
    // written.
    form->eachCommandLineParam(QStringLiteral("/report=/srv/reports/run.xml"));
    EXPECT_EQ(form->officeSettings()->reportFilename, QStringLiteral("/srv/reports/run.xml"));
    // A path past 255 characters is taken whole; one past the system's
    // limit is refused, and the report named before stays.
    const QString deep = QStringLiteral("/srv/") + QString(200, QLatin1Char('r')) + QStringLiteral("/") +
                         QString(200, QLatin1Char('s')) + QStringLiteral("/run.xml");
    // This path is 5 + 200 + 1 + 200 + 8 = 414 characters. The uppercase switch is used here, so
    // the pair of calls covers both cases of the switch name.
    form->eachCommandLineParam(QStringLiteral("/REPORT=") + deep);
    EXPECT_EQ(form->officeSettings()->reportFilename, deep);
    EXPECT_TRUE(messages->shown().empty());
    // This name has a single 300-character component. The test expects it to be refused with one
    // message while the 414-character report stays set.
    form->eachCommandLineParam(QStringLiteral("/REPORT=/srv/") + QString(300, QLatin1Char('r')));
    EXPECT_EQ(form->officeSettings()->reportFilename, deep);
    // ASSERT rather than EXPECT, so back() below is never called on an empty list.
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(messages->shown().back().text.startsWith(QStringLiteral("The path given to /REPORT= cannot be used: the name")))
        << messages->shown().back().text.toStdString();
    // A refused report path must not be added to the list of files as a document either.
    EXPECT_TRUE(listedFiles(*form).isEmpty());
}

TEST_F(CommandLineFiles, DocumentsAndFoldersBecomeEntriesAndShowTheActionsPage)
{
    // The working directory is saved and switched to the fixture's root so the relative names
    // below resolve there. It is restored before any expectation runs.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(root);
    QDir().mkpath(QStringLiteral("letters"));
    // "letters" exists as a folder, so it is expected to be listed with a trailing "/".
    // "missing.docx" does not exist but is still listed under its given name.
    form->eachCommandLineParam(QStringLiteral("letters"));
    form->eachCommandLineParam(QStringLiteral("missing.docx"));
    QDir::setCurrent(previous);
    // The entries keep the order in which the parameters were given.
    EXPECT_EQ(listedFiles(*form), (QStringList{QStringLiteral("letters/"), QStringLiteral("missing.docx")}));
    EXPECT_TRUE(form->useListOfFiles->isChecked());
    // Names from the command line switch to the replacements page. A document given to openFile
    // (next test) leaves the Files page showing instead.
    EXPECT_EQ(form->PageControl->currentWidget(), form->sheetReplacements);
}

TEST_F(CommandLineFiles, OpeningADocumentListsItAndExplainsTheOpenCommand)
{
    form->openFile(QStringLiteral("/home/ann/report.docx"));
    EXPECT_EQ(listedFiles(*form), QStringList{QStringLiteral("/home/ann/report.docx")});
    EXPECT_TRUE(form->useListOfFiles->isChecked());
    EXPECT_EQ(form->PageControl->currentWidget(), form->sheetFiles);
    // A single copy of the shown messages is taken, so every index below refers to the same
    // snapshot.
    const auto shown = messages->shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, TMsgDlgType::mtWarning);
    EXPECT_EQ(shown[0].helpContext, 220);
    EXPECT_TRUE(shown[0].buttons.contains(TMsgDlgBtn::mbCancel));
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("The Open command is ONLY to open ")));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral(".SBJ")));
    EXPECT_TRUE(shown[0].text.endsWith(QStringLiteral("where your Microsoft Word files are.")));
}

// A factory whose Office program cannot be created.
class NoOffice : public FakeJobFactory {
public:
    // Everything of the fake factory's identity is kept except the class string. For any argument,
    // that string names a class that cannot be created.
    TOfficeIdentity identity() const override
    {
        TOfficeIdentity office = FakeJobFactory::identity();
        office.applicationClassString = [](int) { return QStringLiteral("Nowhere.Application"); };
        return office;
    }
};

TEST_F(CommandLineFiles, SupportInfoSendsTheCurrentPagesAndSaysWhenTheVersionIsUnknown)
{
    // The factory is swapped before getSupportInfo, so the version lookup is the one that fails.
    form->setJobFactory(std::make_shared<NoOffice>());
    // With unsaved changes, the test expects exactly one attachment: a temporary settings file
    // written to disk under a fixed name.
    form->SethasChanged(true);
    QList<TSupportAttachment> files;
    QString name;
    QString version;
    form->getSupportInfo(files, name, version);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(files[0].fileName).fileName(), QStringLiteral("send_to_settings.SBJ"));
    EXPECT_TRUE(files[0].temporary);
    EXPECT_TRUE(QFileInfo::exists(files[0].fileName));
    EXPECT_EQ(name, QStringLiteral("Microsoft Word"));
    // The version text carries the class string from NoOffice, so the user sees which object could
    // not be created.
    EXPECT_EQ(version, QStringLiteral("(Unknown - couldn't create Nowhere.Application object)"));
}

} // namespace
} // namespace scribane::testing
