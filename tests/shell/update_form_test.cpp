// The update check against a small web server of the test on loopback, and
// once against apache over https with the test's own authority: which line
// of the versions file counts, how its date compares with the program's
// version date, what opens on Yes, how failures show, that Close aborts a
// request that gets no answer, and that "Don't ask" switches the reminders
// off.

#include "tests/foundation/context/context_fixture.h"
#include "tests/support/apache_server.h"
#include "tests/support/scripted_messages.h"

#include "foundation/files/shell_open.h"
#include "foundation/threads/messages.h"
#include "persistence/type_info.h"
#include "platform/http/http_get.h"
#include "shell/periphery/update_form.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace scribane::testing {
namespace {

// Answers every request with one status and body, or, when silent, reads the
// request and never answers. Listens on 127.0.0.1 only and stops with the
// object.
class VersionsServer : public QObject {
public:
    VersionsServer()
    {
        // Port 0 lets the system pick a free port; site() reads back the port actually bound.
        FServer.listen(QHostAddress::LocalHost, 0);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                // Parenting each socket to this object deletes it along with the server.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    QString site() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort()); }

    // The status line sent after "HTTP/1.1", the reply body, and whether to leave requests
    // unanswered; tests set these before a check.
    QByteArray status = "200 OK";
    QByteArray body;
    bool silent = false;
    // The request heads received.
    QList<QByteArray> requests;

private:
    // Data may arrive in pieces, so it is collected per socket until the blank line that ends the
    // head. Only the head is recorded, and the buffer is then emptied for the next request.
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = FBuffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        requests << buffer.left(end);
        buffer.clear();
        if (silent)
            return;
        // Content-Length and Connection: close mark where the reply ends, and the socket is closed
        // right after.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer FServer;
    // Bytes per socket that do not yet form a whole head.
    QHash<QTcpSocket*, QByteArray> FBuffers;
};

class UpdateFormTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        installContext();
        // Points the form at the local server and swaps in a shell opener that only records
        // targets and reports success, so "opening" a page just adds it to `opened`.
        SetUpdateSite(server.site());
        FPreviousOpener = SetShellOpener([this](const QString& target) {
            opened << target;
            return true;
        });
        // The form is released into a QPointer so that, if it deletes itself after closing, the
        // pointer turns null.
        form = createForm<TupdateForm>().release();
    }
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so this also covers forms that already deleted
        // themselves.
        delete form.data();
        SetShellOpener(FPreviousOpener);
        SetUpdateSite({});
        ContextTest::TearDown();
    }

    // Texts of every message box shown so far through the fixture's script, in order.
    std::vector<QString> texts() const
    {
        std::vector<QString> result;
        for (const MessageRequest& request : const_cast<ScopedMessageScript&>(messages)->shown())
            result.push_back(request.text);
        return result;
    }
    size_t shownCount() const { return texts().size(); }

    // Starts a check and waits for its message box.
    void checkAndWaitForMessage()
    {
        form->okButton->click();
        // The reply comes asynchronously, so this polls the event loop for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() > 0, 20000);
    }

    // The page with the tracking parameters added for the "updater" source; tests compare opened
    // targets against it.
    static QString tracked(const QString& page) { return GetRegistration().trackURL(page, QStringLiteral("updater")); }

    VersionsServer server;
    ScopedMessageScript messages;
    QStringList opened;
    QPointer<TupdateForm> form;

private:
    ShellOpener FPreviousOpener;
};

TEST_F(UpdateFormTest, TheWindowNamesTheProgramAndItsVersion)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Scribane update"));
    EXPECT_EQ(form->GroupBox1->title(),
              QStringLiteral(" This copy of Scribane v") + GetRegistration().version + QStringLiteral(" may be out of date "));
    EXPECT_TRUE(form->checkWeb->isChecked());
    // nextDate is enabled only while dontAsk is checked.
    EXPECT_FALSE(form->nextDate->isEnabled());
    form->dontAsk->setChecked(true);
    EXPECT_TRUE(form->nextDate->isEnabled());
}

TEST_F(UpdateFormTest, ANewerReleaseAsksAndYesOpensTheDefaultPageWithTracking)
{
    // Only the line whose first field is the program's name counts, whatever its case, so the
    // other line is ignored though its date number is larger. Fields are name, date as a day
    // number, page and version; an empty page field leads to the default download page.
    server.body = "Other,50000,https://other.example/,9\r\nscribane,44390.5,,11.0\r\n";
    messages->answer(mrYes);
    checkAndWaitForMessage();
    ASSERT_EQ(texts(), std::vector<QString>{"A Scribane v11.0 update is available - would you like to see What's New?"});
    // The question offers Yes, No and Cancel.
    EXPECT_EQ(messages->shown().front().buttons,
              (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}));
    EXPECT_EQ(opened, QStringList{tracked(DefaultDownloadPage())});
    EXPECT_TRUE(opened.front().contains(QStringLiteral("source=updater")));
    EXPECT_TRUE(form->statusText().isEmpty());
    EXPECT_TRUE(form->okButtonIsClose()) << "a finished check leaves the Close kind";
}

TEST_F(UpdateFormTest, OverHttpsTheVersionsFileOfATrustedServerIsRead)
{
    if (!test::ApacheAvailable())
        GTEST_SKIP() << "apache2 or openssl is not installed";
    test::ApacheServer apache;
    ASSERT_TRUE(apache.start()) << apache.failure().toStdString();
    ASSERT_TRUE(apache.writeFile(QStringLiteral("versions.txt"), "scribane,44390.5,,11.0\r\n"));
    // The test server's authority is added to the default SSL configuration so its certificate
    // verifies. The previous configuration is put back as soon as the message has come.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificates(QSslCertificate::fromPath(apache.caCertificateFile()));
    QSslConfiguration::setDefaultConfiguration(trusting);
    SetUpdateSite(apache.httpsUrl());

    messages->answer(mrYes);
    checkAndWaitForMessage();
    QSslConfiguration::setDefaultConfiguration(before);
    EXPECT_EQ(texts(), std::vector<QString>{"A Scribane v11.0 update is available - would you like to see What's New?"});
    EXPECT_EQ(opened, QStringList{tracked(DefaultDownloadPage())});
}

TEST_F(UpdateFormTest, AnUntrustedHttpsServerIsAFailedCheck)
{
    if (!test::ApacheAvailable())
        GTEST_SKIP() << "apache2 or openssl is not installed";
    test::ApacheServer apache;
    ASSERT_TRUE(apache.start()) << apache.failure().toStdString();
    ASSERT_TRUE(apache.writeFile(QStringLiteral("versions.txt"), "scribane,44390.5,,11.0\r\n"));
    // Without that authority the certificate cannot be verified, and the check ends as a
    // connection error.
    SetUpdateSite(apache.httpsUrl());

    form->okButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(form->statusText(), QStringLiteral("Error connecting to web site"), 20000);
    EXPECT_EQ(shownCount(), 0u) << "nothing is offered from a server the program cannot trust";
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateFormTest, WhatTheReplyNamesOpensOnlyWhenItIsAWebPage)
{
    const struct {
        const char* line;
        QString expected;
    } cases[] = {
        {"Scribane,44390.5,https://www.quorvel.com/new.html,11", tracked("https://www.quorvel.com/new.html")},
        // A decimal comma: the date is 44390, the address "5".
        {"Scribane,44390,5", tracked(DefaultDownloadPage())},
        {"Scribane,44390.5,file:///etc/passwd,11", tracked(DefaultDownloadPage())},
        {"Scribane,44390.5,/usr/bin/xterm,11", tracked(DefaultDownloadPage())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        opened.clear();
        // A fresh script per case, so each case counts only its own message.
        ScopedMessageScript script;
        script->answer(mrYes);
        server.body = c.line;
        // dateFound is called directly with the line, so no request is made. An https address is
        // opened as given; a file URL or a bare path falls back to the default page.
        form->dateFound(QString::fromLatin1(c.line));
        ASSERT_EQ(script->shown().size(), 1u);
        EXPECT_EQ(opened, QStringList{c.expected});
    }
}

TEST_F(UpdateFormTest, NoAnswerButYesOpensNothing)
{
    server.body = "Scribane,44390.5,,11.0";
    // Answering No leaves the opener untouched.
    messages->answer(mrNo);
    checkAndWaitForMessage();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateFormTest, RepliesThatOfferNoUpdate)
{
    // An empty date field counts as up to date. A name line with no fields at all, or an empty
    // body, means no information. A date that is not a plain number, nan included, is reported
    // with the text found.
    const struct {
        QByteArray body;
        QString message;
    } cases[] = {
        // Half a second after the version date is not newer.
        {"Scribane," + QByteArray::number(ProgramVersionDate + 0.5 / 86400, 'f', 12) + ",,11",
         "You already have the latest version of Scribane - no download is necessary"},
        {"Scribane,,,11", "You already have the latest version of Scribane - no download is necessary"},
        {"Scribane\r\nOther,44390.5", "Scribane update information not found"},
        {"", "Scribane update information not found"},
        {"Scribane,44x90.5,,11", "Scribane date information found in invalid format 44x90.5"},
        {"Scribane,nan,,11", "Scribane date information found in invalid format nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        ScopedMessageScript script;
        server.body = c.body;
        // A finished check leaves the button as Close. One click turns it back to OK, so the next
        // click starts a fresh check.
        if (form->okButtonIsClose())
            form->okButton->click();
        form->okButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!script->shown().empty(), 20000);
        ASSERT_EQ(script->shown().size(), 1u);
        EXPECT_EQ(script->shown().front().text, c.message);
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateFormTest, TheRequestSendsNoUserName)
{
    server.body = "Scribane,1,,1";
    checkAndWaitForMessage();
    ASSERT_EQ(server.requests.size(), 1);
    const QByteArray head = server.requests.front();
    // The name parameter is sent empty. The space after "updater" ends the request target, so
    // source is its last parameter.
    EXPECT_TRUE(head.startsWith("GET /versions.txt?name=&src=")) << head.toStdString();
    EXPECT_TRUE(head.contains("&application=Scribane&")) << head.toStdString();
    EXPECT_TRUE(head.contains("&source=updater ")) << head.toStdString();
    // Lowercased so the header name matches in any case; the agent is the program name alone.
    EXPECT_TRUE(head.toLower().contains("user-agent: scribane\r\n")) << head.toStdString();
}

TEST_F(UpdateFormTest, AFailedRequestShowsTheStatusTextAndKeepsClose)
{
    server.status = "404 Not Found";
    server.body = "Scribane,44390.5,,11.0";
    form->okButton->click();
    // The waiting text is set on the click itself, before any reply.
    EXPECT_EQ(form->statusText(), QStringLiteral("Checking for update...please wait"));
    QTRY_COMPARE_WITH_TIMEOUT(form->statusText(), QStringLiteral("Error connecting to web site"), 20000);
    // After a failure the button stays the Close kind, its text keeping the mnemonic.
    EXPECT_TRUE(form->okButtonIsClose());
    EXPECT_EQ(form->okButton->text(), QStringLiteral("&Close"));
    EXPECT_EQ(shownCount(), 0u);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateFormTest, ARefusedConnectionShowsTheStatusText)
{
    quint16 closedPort = 0;
    {
        // The probe takes a free port and releases it on leaving the block, so a connection there
        // is expected to be refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    SetUpdateSite(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    form->okButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(form->statusText(), QStringLiteral("Error connecting to web site"), 20000);
    EXPECT_TRUE(form->okButtonIsClose());
    EXPECT_EQ(shownCount(), 0u);
}

TEST_F(UpdateFormTest, APlainHttpSiteElsewhereIsNotAsked)
{
    // A plain http address away from loopback ends with the error status, and the local server
    // sees no request.
    SetUpdateSite(QStringLiteral("http://www.quorvel.com"));
    form->okButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(form->statusText(), QStringLiteral("Error connecting to web site"), 20000);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(UpdateFormTest, CloseAbortsARequestThatGetsNoAnswer)
{
    server.silent = true;
    form->okButton->click();
    // Waits until the head has arrived, so the next click acts on a request in flight.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 20000);
    ASSERT_TRUE(form->okButtonIsClose());
    // Close during a request aborts it: the button returns to OK and the getter is no longer busy.
    form->okButton->click();
    EXPECT_FALSE(form->okButtonIsClose());
    EXPECT_EQ(form->okButton->text(), QStringLiteral("OK"));
    EXPECT_FALSE(form->HTTPGet1->busy());
    // Nothing reports afterwards.
    QTest::qWait(100);
    EXPECT_EQ(shownCount(), 0u);
    EXPECT_NE(form->statusText(), QStringLiteral("Error connecting to web site"));
}

TEST_F(UpdateFormTest, ClosingTheWindowDuringARequestAbortsIt)
{
    server.silent = true;
    form->show();
    form->okButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 20000);
    // Closing the window makes the form delete itself, which nulls the QPointer. The short wait
    // then gives any late reply a chance to show.
    form->close();
    QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 10000);
    QTest::qWait(50);
    EXPECT_EQ(shownCount(), 0u);
}

TEST_F(UpdateFormTest, DontAskSwitchesTheRemindersOffWhateverTheDate)
{
    form->show();
    // With dontAsk checked, OK stores a day number of 0 whatever date nextDate holds, makes no
    // request, and the form then deletes itself.
    form->dontAsk->setChecked(true);
    form->nextDate->setDate(QDate(2031, 5, 6));
    form->okButton->click();
    EXPECT_EQ(DateTimeToDays(GetRegistration().DateForUpdateCheck()), 0.0);
    // Stored: a context made afresh reads it.
    EXPECT_EQ(DateTimeToDays(makeContext()->DateForUpdateCheck()), 0.0);
    EXPECT_TRUE(server.requests.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 10000);
}

TEST_F(UpdateFormTest, TheScheduleMovesOnWhenDueAndOpensNothing)
{
    TRegistration& context = GetRegistration();
    // Now is the morning after the due day, so a check is due. The due date moves to seven days
    // after now's date, with no request sent and no message shown.
    env->setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    context.SetDateForUpdateCheck(QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
    checkForUpdatesIfDue();
    EXPECT_EQ(context.DateForUpdateCheck().date(), QDate(2026, 3, 17));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(shownCount(), 0u);
}

} // namespace
} // namespace scribane::testing
