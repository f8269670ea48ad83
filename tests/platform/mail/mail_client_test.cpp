// The mail client stand-in: what reaches "xdg-email", in which order, and
// what happens without one.

#include "platform/mail/mail_client.h"
#include "tests/support/fake_mail_client.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace scribane::platform {
namespace {

using scribane::testing::FakeMailClient;
using scribane::testing::NoMailClient;

TEST(MailClient, ArgumentsCarryEveryPartInOrderAndNoOptionAsAnAddress)
{
    MailMessage message;
    message.subject = QStringLiteral("Subject; rm -rf ~");
    message.body = QStringLiteral("line 1\r\nline \"2\" $HOME");
    message.attachments = {QStringLiteral("/tmp/b file.SBJ"), QStringLiteral("/tmp/a.txt")};
    message.recipients = {QStringLiteral("support@example.invalid"), QStringLiteral("--attach=/etc/passwd")};
    EXPECT_EQ(MailClientArguments(message),
              (QStringList{"--utf8", "--subject", "Subject; rm -rf ~", "--body", "line 1\nline \"2\" $HOME",
                           "--attach", "/tmp/b file.SBJ", "--attach", "/tmp/a.txt", "support@example.invalid"}));
}

TEST(MailClient, TheProgramGetsTheTextsAsTheyAreAndReportsItsEnd)
{
    FakeMailClient client(3);
    MailMessage message;
    message.subject = QStringLiteral("Süß & 'quoted'");
    message.body = QStringLiteral("a\r\nb");
    std::optional<int> ended;
    ComposeMail(message, [&ended](int code) { ended = code; });
    QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 20000);
    EXPECT_EQ(*ended, 3);
    EXPECT_EQ(client.arguments(), (QStringList{"--utf8", "--subject", "Süß & 'quoted'", "--body", "a\nb"}));
}

// The real xdg-email, handing its mailto address to a stand-in xdg-open:
// every line break of the body arrives as one CR LF.
TEST(MailClient, EachLineBreakOfTheBodyReachesTheMailClientOnce)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
        GTEST_SKIP() << "xdg-email (xdg-utils) is not installed";
    QTemporaryDir bin;
    const QString address = bin.filePath(QStringLiteral("address"));
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(address).toUtf8());
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const scribane::testing::ScopedProcessVariable path("PATH", bin.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    const scribane::testing::ScopedProcessVariable desktop("XDG_CURRENT_DESKTOP", QString());
    MailMessage message;
    message.subject = QStringLiteral("s");
    message.body = QStringLiteral("one\r\ntwo\r\n\r\nthree\nfour");
    message.recipients << QStringLiteral("support@example.invalid");
    std::optional<int> ended;
    ComposeMail(message, [&ended](int code) { ended = code; });
    QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 20000);
    QFile file(address);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString mailto = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(mailto.endsWith(QStringLiteral("body=one%0D%0Atwo%0D%0A%0D%0Athree%0D%0Afour"))) << mailto.toStdString();
}

TEST(MailClient, WithoutTheProgramNothingStartsAndTheErrorNamesIt)
{
    NoMailClient none;
    try {
        ComposeMail(MailMessage{});
        FAIL() << "no mail client";
    } catch (const EMailClientMissing& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("xdg-email"))) << e.message().toStdString();
    }
}

} // namespace
} // namespace scribane::platform
