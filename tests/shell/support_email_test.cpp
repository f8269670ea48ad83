// The support e-mail and "Send to...": what reaches the mail client (a fake
// "xdg-email" that records its arguments), what happens to the temporary
// attachments, and the errors without a mail client.

#include "tests/foundation/context/context_fixture.h"
#include "tests/shell/office_form_pages_fixture.h"
#include "tests/support/fake_mail_client.h"
#include "tests/support/scripted_messages.h"

#include "shell/office_pages/file_edit.h"
#include "shell/periphery/help_command.h"
#include "shell/periphery/support_email.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

const QString Note = QStringLiteral("Note: Your Scribane settings have been attached, but may not be visible");
const QString SupportStart = QStringLiteral(
    "Please take a moment to describe what you're trying to do with Scribane.\r\nWe'll get back to you "
    "promptly:\r\n\r\n\r\n--\r\nScribane version 1.2\r\n");

// The body as the mail client gets it: one LF for each line break.
QString lf(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

TEST(SupportEmailTexts, SubjectsAndBodiesWithAndWithoutAnOfficeName)
{
    EXPECT_EQ(SupportEmailSubject("Scribane", true), "Scribane application support request");
    EXPECT_EQ(SupportEmailSubject("Scribane", false), "Scribane settings file");
    const struct {
        bool toSupport;
        const char* office;
        const char* officeVersion;
        QString body;
    } cases[] = {
        {true, "Microsoft Word", "16.0", SupportStart + "Microsoft Word version 16.0\r\n" + Note},
        {true, "", "16.0", SupportStart + Note},
        {false, "Microsoft Word", "16.0", "\r\n\r\n--\r\nScribane version 1.2\r\nMicrosoft Word version 16.0\r\n" + Note},
        {false, "", "", "\r\n\r\n--\r\nScribane version 1.2\r\n" + Note},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SupportEmailBody("Scribane", "1.2", c.office, c.officeVersion, c.toSupport), c.body)
            << c.toSupport << " " << c.office;
}

class SupportEmailTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        installContext();
        folder = GetRegistration().userDataFolder();
        temporary = folder + QStringLiteral("send_to_settings.SBJ");
        ordinary = root + QStringLiteral("docs/lines.txt");
        writeFile(temporary, "<settings/>");
        writeFile(ordinary, "a\tb\n");
    }

    TGetSupportInfo info(const QString& office = QStringLiteral("Microsoft Word"))
    {
        return [this, office](QList<TSupportAttachment>& files, QString& name, QString& version) {
            files << TSupportAttachment{temporary, true} << TSupportAttachment{QString(), false}
                  << TSupportAttachment{ordinary, false};
            name = office;
            version = QStringLiteral("16.0");
        };
    }

    void send(bool toSupport)
    {
        sendSupportEmail(QStringLiteral("support@quorvel.com"), QStringLiteral("Scribane"), QStringLiteral("1.2"),
                         toSupport, info());
    }

    ScopedMessageScript messages;
    QString folder;
    QString temporary;
    QString ordinary;
};

TEST_F(SupportEmailTest, ToSupportTheRecipientSubjectBodyAndAttachmentsInOrder)
{
    FakeMailClient client;
    send(true);
    QTRY_VERIFY_WITH_TIMEOUT(client.called(), 20000);
    EXPECT_EQ(client.arguments(),
              (QStringList{"--utf8", "--subject", "Scribane application support request", "--body",
                           lf(SupportStart + "Microsoft Word version 16.0\r\n" + Note), "--attach", temporary, "--attach",
                           ordinary, "support@quorvel.com"}));
}

TEST_F(SupportEmailTest, SendToHasNoRecipient)
{
    FakeMailClient client;
    send(false);
    QTRY_VERIFY_WITH_TIMEOUT(client.called(), 20000);
    EXPECT_EQ(client.arguments(),
              (QStringList{"--utf8", "--subject", "Scribane settings file", "--body",
                           "\n\n--\nScribane version 1.2\nMicrosoft Word version 16.0\n" + Note, "--attach",
                           temporary, "--attach", ordinary}));
}

TEST_F(SupportEmailTest, TemporaryAttachmentsGoAtTheNextStartAndOthersStay)
{
    FakeMailClient client;
    send(true);
    QTRY_VERIFY_WITH_TIMEOUT(client.called(), 20000);
    QTest::qWait(50);
    EXPECT_TRUE(QFile::exists(temporary)) << "the mail client reads it after the call";
    // A listed file elsewhere is never deleted.
    const QString elsewhere = root + QStringLiteral("docs/keep.SBJ");
    writeFile(elsewhere, "x");
    const QByteArray list = readFile(PendingMailAttachmentsFile());
    writeFile(PendingMailAttachmentsFile(), list + elsewhere.toUtf8() + "\n" + folder.toUtf8() + "../x\n");

    DeleteOldMailAttachments();
    EXPECT_FALSE(QFile::exists(temporary));
    EXPECT_TRUE(QFile::exists(ordinary));
    EXPECT_TRUE(QFile::exists(elsewhere));
    EXPECT_FALSE(QFile::exists(PendingMailAttachmentsFile()));
}

TEST_F(SupportEmailTest, WithoutAMailClientTheErrorNamesTheProgramAndTheFolderAndNothingGoes)
{
    NoMailClient none;
    try {
        send(true);
        FAIL() << "no mail client";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("xdg-email"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QDir::cleanPath(folder))) << e.message().toStdString();
    }
    DeleteOldMailAttachments();
    EXPECT_TRUE(QFile::exists(temporary));
}

TEST_F(SupportEmailTest, AMailClientThatFailsIsToldAndItsFilesStay)
{
    FakeMailClient client(3);
    send(true);
    QTRY_VERIFY_WITH_TIMEOUT(!messages->shown().empty(), 20000);
    const QString text = messages->shown().front().text;
    EXPECT_TRUE(text.contains(QStringLiteral("xdg-email"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::cleanPath(folder))) << text.toStdString();
    DeleteOldMailAttachments();
    EXPECT_TRUE(QFile::exists(temporary));
}

TEST_F(SupportEmailTest, HelpCommand11SendsToSupportOnlyWithASupportCallback)
{
    FakeMailClient client;
    QObject label;
    label.setObjectName(QStringLiteral("prompt"));
    SetHelpTag(&label, 11);
    handleHelpCommand(&label, {}, {});
    QTest::qWait(50);
    EXPECT_FALSE(client.called());
    handleHelpCommand(&label, {}, info(QString()));
    QTRY_VERIFY_WITH_TIMEOUT(client.called(), 20000);
    EXPECT_EQ(client.values("--subject"), QStringList{"Scribane application support request"});
    EXPECT_EQ(client.values("--body"), QStringList{lf(QString(SupportStart).replace("1.2", GetRegistration().version) + Note)});
    EXPECT_EQ(client.arguments().last(), QStringLiteral("support@quorvel.com"));
}

// Send to... from the product's window: the settings go as a copy without
// any password, which the next start deletes.
using SendToTest = OfficeFormPagesTest;

TEST_F(SendToTest, TheSettingsGoAsACopyWithoutPasswords)
{
    FakeMailClient client;
    form->password->setText(QStringLiteral("OpenSesame1"));
    form->unprotectPassword->setText(QStringLiteral("Unprotect2"));
    form->startFolder->setText(QStringLiteral("https://dan:Folder3@sp.example.invalid/sites/d/Docs/"));
    ASSERT_TRUE(form->Sendto1->isEnabled());
    form->Sendto1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(client.called(), 20000);
    EXPECT_EQ(client.values("--subject"), QStringList{"Scribane settings file"});
    const QStringList attached = client.values("--attach");
    ASSERT_EQ(attached.size(), 1);
    const QByteArray copy = readFile(attached.front());
    EXPECT_TRUE(copy.contains("dan@sp.example.invalid"));
    for (const char* secret : {"OpenSesame1", "Unprotect2", "Folder3"})
        EXPECT_FALSE(copy.contains(secret)) << secret;
    EXPECT_FALSE(client.arguments().contains(QStringLiteral("support@quorvel.com")));

    if (jobHost() == static_cast<IJobHost*>(form.get()))
        setJobHost(nullptr);
    form.reset();
    QTest::qWait(50);
    form = createForm<TForm1>();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(attached.front())) << "deleted at the next start";
}

// Every place of the Files and Restart pages may hold an address with its
// password: the copy keeps the addresses without it, a list file that is an
// address is not attached, and nothing of it reaches the mail client.
TEST_F(SendToTest, NoAddressPasswordReachesTheCopyOrTheMailClient)
{
    FakeMailClient client;
    const QString secret = QStringLiteral("Mail-Heron-\u00e4842");
    const auto address = [&secret](const QString& path) {
        return QStringLiteral("https://dan:") + secret + QStringLiteral("@sp.example/sites/d/") + path;
    };
    form->ListOfFiles->setPlainText(QStringLiteral("/home/me/a.docx\n") + address(QStringLiteral("Docs/*.docx")));
    form->startFolder->setText(address(QStringLiteral("Docs/")));
    form->listFilename->setText(address(QStringLiteral("lists/files.txt")));
    form->restartFilename->setText(address(QStringLiteral("Docs/c.docx")));
    form->ExeLocation->setText(address(QStringLiteral("bin/word")));
    form->checkFromFile->setChecked(true);
    form->editFromFilename->setText(address(QStringLiteral("lists/lines.txt")));
    form->Sendto1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(client.called(), 20000);

    const QStringList attached = client.values("--attach");
    ASSERT_EQ(attached.size(), 1) << attached.join(' ').toStdString();
    const QByteArray copy = readFile(attached.front());
    EXPECT_FALSE(copy.contains(secret.toUtf8())) << copy.toStdString();
    for (const char* kept : {"https://dan@sp.example/sites/d/Docs/*.docx", "https://dan@sp.example/sites/d/lists/files.txt",
                             "https://dan@sp.example/sites/d/lists/lines.txt", "https://dan@sp.example/sites/d/bin/word",
                             "https://dan@sp.example/sites/d/Docs/c.docx"})
        EXPECT_TRUE(copy.contains(kept)) << kept;
    for (const QString& argument : client.arguments())
        EXPECT_FALSE(argument.contains(secret)) << argument.toStdString();
    EXPECT_FALSE(readFile(PendingMailAttachmentsFile()).contains(secret.toUtf8()));
}

} // namespace
} // namespace scribane::testing
