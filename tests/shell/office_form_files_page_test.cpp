// The Files page's helpers: the documents open in Word, the SharePoint
// buttons and the start folder's log-on (through a SharePoint double), the
// list file's edits, and the support information's attachments.
#include "tests/shell/job_start_fixture.h"

#include "tests/platform/word/docx_fixture.h"

#include "foundation/context/help_topics.h"
#include "foundation/context/registration.h"
#include "foundation/files/shell_open.h"
#include "jobmodel/settings_with_list.h"
#include "persistence/object_creation.h"
#include "persistence/settings_class.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"
#include "sharepoint/easy_sharepoint.h"
#include "shell/office_pages/file_edit.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace scribane::testing {
namespace {

QStringList listedFiles(const TForm1& form)
{
    return form.ListOfFiles->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class FilesPageTest : public JobStartTest {
protected:
    void SetUp() override
    {
        JobStartTest::SetUp();
        SetShellOpener([this](const QString& target) {
            opened << target;
            return true;
        });
        form->SethasChanged(false);
    }
    void TearDown() override
    {
        SetShellOpener({});
        JobStartTest::TearDown();
    }
    QStringList opened;
};

// ---- Import currently open files from Microsoft Word

class WordImportTest : public FilesPageTest {
protected:
    void SetUp() override
    {
        FilesPageTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        word::registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
        ole::registerActiveObject(QStringLiteral("Word.Application"), word);
    }
    void TearDown() override
    {
        ole::revokeActiveObject(QStringLiteral("Word.Application"));
        word.call(QStringLiteral("Quit"));
        FilesPageTest::TearDown();
    }
    ole::OleObject open(const QString& name)
    {
        const QString file = folder.filePath(name);
        scribane::word::test::DocxBuilder(scribane::word::test::para({"text"})).write(file);
        return word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    }
    int openCount() const { return word.getObject(QStringLiteral("Documents")).get(QStringLiteral("Count")).toInt(); }

    QTemporaryDir folder;
    ole::OleObject word;
};

TEST_F(WordImportTest, TakesTheOpenDocumentsLastFirstAndClosesThem)
{
    open(QStringLiteral("first.docx"));
    open(QStringLiteral("second.docx"));
    form->setFileMode(2);
    form->importFiles->click();
    EXPECT_EQ(listedFiles(*form), (QStringList{folder.filePath("second.docx"), folder.filePath("first.docx")}));
    EXPECT_EQ(openCount(), 0);
    EXPECT_TRUE(form->useListOfFiles->isChecked());
    EXPECT_TRUE(form->hasChanged());
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(WordImportTest, LeavesDocumentsWithUnsavedChangesOpenAndNamesThem)
{
    open(QStringLiteral("saved.docx"));
    open(QStringLiteral("edited.docx")).put(QStringLiteral("Saved"), false);
    form->importFilesClick();
    EXPECT_EQ(listedFiles(*form), QStringList{folder.filePath("saved.docx")});
    ASSERT_EQ(openCount(), 1);
    EXPECT_EQ(word.getObject(QStringLiteral("Documents"))
                  .getObject(QStringLiteral("Item"), {std::int32_t(1)})
                  .get(QStringLiteral("FullName"))
                  .toString(),
              folder.filePath("edited.docx"));
    const auto shown = messages->shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(shown[0].text.contains(folder.filePath("edited.docx"))) << qPrintable(shown[0].text);
    EXPECT_FALSE(shown[0].text.contains(folder.filePath("saved.docx")));
}

TEST_F(FilesPageTest, WithoutARunningWordNothingHappens)
{
    ole::revokeActiveObject(QStringLiteral("Word.Application"));
    form->setFileMode(0);
    form->importFiles->setEnabled(true);
    form->importFiles->click();
    EXPECT_TRUE(listedFiles(*form).isEmpty());
    EXPECT_TRUE(form->scanForFiles->isChecked());
    EXPECT_FALSE(form->hasChanged());
    EXPECT_TRUE(messages->shown().empty());
}

// ---- SharePoint (through a double of the SharePoint objects)

struct SharePointLog {
    QStringList created;     // the addresses objects were made with
    QStringList authCalls;   // the UNC paths logged on to
    QStringList loginShown;  // the working address when the dialog opened
    QStringList labelTexts;  // the loading label while the log-on ran
    bool authSucceeds = true;
    // What the user types in the dialog; empty: Cancel.
    QString dialogAnswer;
};

class DoubleSharePoint : public TEasySharePointUI {
public:
    explicit DoubleSharePoint(SharePointLog& log, QLabel* label) : FLog(log), FLabel(label) {}
    bool Auth(TErrorBehavior, bool) override
    {
        FLog.authCalls << UNC();
        if (OnStartWork)
            OnStartWork(*this, QStringLiteral("Auth"));
        if (FLabel)
            FLog.labelTexts << (FLabel->isHidden() ? QStringLiteral("<hidden>") : FLabel->text());
        if (OnFinishWork)
            OnFinishWork(*this);
        return FLog.authSucceeds;
    }
    bool Upload(const QString&, bool, TErrorBehavior) override { return false; }
    bool DeleteFile(TErrorBehavior) override { return false; }
    bool RenameFile(const QString&, TErrorBehavior) override { return false; }
    bool CheckInFile(TSharePointCheckingType, TErrorBehavior) override { return false; }
    bool RequiresCheckout() override { return false; }
    QString GetErrors() const override { return QString(); }
    bool ShowUIAuth() override
    {
        FLog.loginShown << UrlWithCredentials();
        if (FLog.dialogAnswer.isEmpty()) {
            ClearWorkingUrl();
            return false;
        }
        SetWorkingUrl(FLog.dialogAnswer, true, TErrorBehavior::ebShowMessage);
        return true;
    }

private:
    SharePointLog& FLog;
    QLabel* FLabel;
};

class DoubleFactory : public ISharePointFactory {
public:
    DoubleFactory(SharePointLog& log, QLabel* label) : FLog(log), FLabel(label) {}
    std::unique_ptr<TEasySharePoint> createSharePoint(const TEasySharePointOptions& options) override
    {
        return make(options);
    }
    std::unique_ptr<TEasySharePointUI> createSharePointUI(const TEasySharePointOptions& options) override
    {
        return make(options);
    }

private:
    std::unique_ptr<TEasySharePointUI> make(const TEasySharePointOptions& options)
    {
        FLog.created << options.url;
        auto object = std::make_unique<DoubleSharePoint>(FLog, FLabel);
        object->SetWorkingUrl(options.url, options.rememberLogin, options.errorBehavior);
        return object;
    }
    SharePointLog& FLog;
    QLabel* FLabel;
};

class SharePointButtonsTest : public FilesPageTest {
protected:
    void SetUp() override
    {
        FilesPageTest::SetUp();
        previous = SetSharePointFactory(std::make_shared<DoubleFactory>(log, form->lblLoadingSharepointLocation));
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        SetSharePointFactory(previous);
        FilesPageTest::TearDown();
    }
    SharePointLog log;
    std::shared_ptr<ISharePointFactory> previous;
};

TEST_F(SharePointButtonsTest, AddedAddressesKeepTheUserButNotThePassword)
{
    form->setFileMode(2);
    form->ListOfFiles->setPlainText(QStringLiteral("/docs/a.docx"));
    form->SethasChanged(false);
    QGuiApplication::clipboard()->setText(QStringLiteral("https://sp.example.invalid/sites/a/Shared%20Documents/"));
    log.dialogAnswer = QStringLiteral("https://ann:s3cret@sp.example.invalid/sites/a/Shared%20Documents/");
    form->btnAddSharepointURL->click();
    EXPECT_EQ(log.loginShown,
              QStringList{QStringLiteral("https://sp.example.invalid/sites/a/Shared%20Documents/")})
        << "the clipboard's address opens the dialog";
    EXPECT_EQ(listedFiles(*form), (QStringList{QStringLiteral("/docs/a.docx"),
                                               QStringLiteral("https://ann@sp.example.invalid/sites/a/Shared%20Documents/")}));
    EXPECT_FALSE(form->ListOfFiles->toPlainText().contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(form->hasChanged());
}

TEST_F(SharePointButtonsTest, SelectTakesTheStartFolderAndACancelChangesNothing)
{
    form->setFileMode(0);
    form->startFolder->setText(QStringLiteral("https://sp.example.invalid/sites/b/Docs/"));
    QGuiApplication::clipboard()->setText(QStringLiteral("https://other.example.invalid/x/"));
    log.dialogAnswer = QStringLiteral("https://bob:pw@sp.example.invalid/sites/b/Docs/");
    form->btnSelectSharePointURL->click();
    EXPECT_EQ(log.loginShown, QStringList{QStringLiteral("https://sp.example.invalid/sites/b/Docs/")});
    EXPECT_EQ(form->startFolder->text(), QStringLiteral("https://bob@sp.example.invalid/sites/b/Docs/"));
    // The remembered log-on keeps the password; the settings hold none.
    EXPECT_EQ(form->officeSettings()->SharePointPassword(), QString());
    EXPECT_TRUE(form->hasChanged());

    log.dialogAnswer.clear();
    form->btnSelectSharePointURL->click();
    EXPECT_EQ(form->startFolder->text(), QStringLiteral("https://bob@sp.example.invalid/sites/b/Docs/"));
    EXPECT_TRUE(listedFiles(*form).isEmpty());
}

TEST_F(SharePointButtonsTest, ALocalStartFolderOrOtherClipboardTextOpensAnEmptyDialog)
{
    form->setFileMode(0);
    form->startFolder->setText(root);
    QGuiApplication::clipboard()->setText(QStringLiteral("just some words"));
    form->btnSelectSharePointURL->click();
    EXPECT_EQ(log.loginShown, QStringList{QString()});
}

TEST_F(SharePointButtonsTest, AnyOtherSenderIsAProgrammingError)
{
    try {
        form->btnAddSharepointURLClick(form->importFiles);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("PROGRAMMING ERROR: importFiles (QPushButton) not implemented."));
    }
    EXPECT_TRUE(log.created.isEmpty());
}

TEST_F(SharePointButtonsTest, TheStartFolderOpensAfterItsLogOnWithTheLabelShownMeanwhile)
{
    form->setFileMode(0);
    form->startFolder->setText(QStringLiteral("https://carl:pw@sp.example.invalid/sites/c/Docs/"));
    QTest::mouseDClick(form->startFolder->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(log.authCalls, QStringList{QStringLiteral("\\\\sp.example.invalid@SSL\\sites\\c\\Docs\\")});
    EXPECT_EQ(log.labelTexts,
              QStringList{QStringLiteral("Loading SharePoint location. This may take a minute. Curently at Auth")});
    EXPECT_TRUE(form->lblLoadingSharepointLocation->isHidden());
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://sp.example.invalid/sites/c/Docs/")})
        << "the password never reaches the desktop";
}

TEST_F(SharePointButtonsTest, AFailedLogOnEndsSilentlyAndHidesTheLabel)
{
    log.authSucceeds = false;
    form->startFolder->setText(QStringLiteral("https://sp.example.invalid/sites/c/Docs/"));
    form->startFolderDblClick();
    EXPECT_EQ(log.authCalls.size(), 1);
    EXPECT_TRUE(form->lblLoadingSharepointLocation->isHidden());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(FilesPageTest, ALocalStartFolderOpensAsItIs)
{
    form->startFolder->setText(root);
    form->startFolderDblClick();
    EXPECT_EQ(opened, QStringList{root});
}

TEST_F(FilesPageTest, WithoutTheSharePointLayerTheLogInSaysSo)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("https://sp.example.invalid/sites/a/Docs/"));
    form->setFileMode(2);
    form->btnAddSharepointURL->click();
    EXPECT_TRUE(listedFiles(*form).isEmpty());
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, SharePointUnavailableText());

    form->startFolder->setText(QStringLiteral("https://sp.example.invalid/sites/a/Docs/"));
    form->startFolderDblClick();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(messages->shown().size(), 1u) << "a failed log-on of the start folder ends silently";
    EXPECT_TRUE(form->lblLoadingSharepointLocation->isHidden());
}

// ---- the list file's edits

TEST_F(FilesPageTest, AQuotedListFileNameLosesItsQuotesOnce)
{
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"\"/home/ann/list.txt\"", "/home/ann/list.txt"},
        {"/home/ann/list.txt", "/home/ann/list.txt"},
        {"\"\"/x\"\"", "\"/x\""},
        {"\"", ""},
    };
    for (const auto& c : cases) {
        form->listFilename->setText(QString());
        form->SethasChanged(false);
        form->listFilename->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(form->listFilename->text(), QString::fromUtf8(c.kept)) << c.typed;
        EXPECT_TRUE(form->hasChanged()) << c.typed;
    }
}

TEST_F(FilesPageTest, EditingTheWordProgramFileActsOnTheListFile)
{
    form->setFileMode(1);
    form->listFilename->setText(QStringLiteral("/home/ann/list.txt"));
    form->SethasChanged(false);
    form->ExeLocation->setText(QStringLiteral("/opt/word/winword"));
    EXPECT_TRUE(form->hasChanged());
    QTest::mouseDClick(form->ExeLocation->lineEdit(), Qt::LeftButton);
    QTest::mouseDClick(form->listFilename->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/home/ann/list.txt"), QStringLiteral("/home/ann/list.txt")}));
}

TEST_F(FilesPageTest, TheSharePointLabelOpensItsHelpTopic)
{
    const QString folder = TRegistration::HelpFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile page(folder + HelpTopicPage(280));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    QTest::mouseClick(form->lblSharePoint, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{folder + QStringLiteral("sharepoint.html")});
    QDir(folder).removeRecursively();
}

// ---- support information

TEST_F(FilesPageTest, SupportInfoAttachesATemporaryCopyWithoutPasswords)
{
    const QString saved = QDir(root).filePath(QStringLiteral("job.SBJ"));
    form->password->setText(QStringLiteral("OpenSesame1"));
    form->unprotectPassword->setText(QStringLiteral("Unprotect2"));
    form->startFolder->setText(QStringLiteral("https://dan:Folder3@sp.example.invalid/sites/d/Docs/"));
    form->ListOfFiles->setPlainText(
        QStringLiteral("/docs/a.docx\nhttps://eve:List4@sp.example.invalid/sites/e/Docs/b.docx\n"));
    form->SaveFile(saved);
    ASSERT_FALSE(form->hasChanged());

    QList<TSupportAttachment> files;
    QString name;
    QString version;
    form->getSupportInfo(files, name, version);
    ASSERT_EQ(files.size(), 1) << "unchanged settings are sent as a copy all the same";
    EXPECT_TRUE(files[0].temporary);
    EXPECT_NE(files[0].fileName, saved);
    QFile file(files[0].fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    for (const char* secret : {"OpenSesame1", "Unprotect2", "Folder3", "List4"})
        EXPECT_FALSE(written.contains(secret)) << secret;
    EXPECT_TRUE(written.contains("dan@sp.example.invalid")) << "the user name stays";
    EXPECT_TRUE(written.contains("/docs/a.docx"));
    const std::unique_ptr<QObject> object = CreateInstanceOfClass(GetSettingsClass());
    auto* read = qobject_cast<TSettingsBaseWithList*>(object.get());
    read->loadFromFile(files[0].fileName);
    EXPECT_TRUE(read->Password().isEmpty());
    EXPECT_TRUE(read->UnprotectPassword().isEmpty());
    EXPECT_EQ(read->StartFolder(), QStringLiteral("https://dan@sp.example.invalid/sites/d/Docs/"));
    EXPECT_EQ(form->password->text(), QStringLiteral("OpenSesame1")) << "the pages keep their values";
}

TEST_F(FilesPageTest, SupportInfoAddsTheSearchListFileAsItIs)
{
    const QString list = QDir(root).filePath(QStringLiteral("lines.txt"));
    form->editFromFilename->setText(list);
    form->checkFromFile->setChecked(true);
    QList<TSupportAttachment> files;
    QString name;
    QString version;
    form->getSupportInfo(files, name, version);
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files[0].temporary);
    EXPECT_EQ(files[1].fileName, list);
    EXPECT_FALSE(files[1].temporary);
}

} // namespace
} // namespace scribane::testing
