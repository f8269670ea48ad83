// The mail client stand-in: what reaches "xdg-email", in which order, and
// what happens without one.

#include "platform/mail/mail_client.h"
#include "tests/support/fake_mail_client.h"

#include <QCoreApplication>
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
              (QStringList{"--utf8", "--subject", "Subject; rm -rf ~", "--body", "line 1\r\nline \"2\" $HOME",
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
    EXPECT_EQ(client.arguments(), (QStringList{"--utf8", "--subject", "Süß & 'quoted'", "--body", "a\r\nb"}));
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
