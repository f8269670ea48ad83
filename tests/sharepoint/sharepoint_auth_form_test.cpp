// The SharePoint log-in dialog: the field checks, the address completed with
// "https://", OK refused while a field is wrong, Cancel, and Test reporting the
// forced log-on's outcome; the object's work shows in the status line only
// while the dialog runs. With SCRIBANE_SCREENSHOT_DIR set (under a display),
// a picture of the dialog is saved there.
#include "sharepoint/sharepoint_auth_form.h"

#include "foundation/windows/modal_run.h"
#include "sharepoint/easy_sharepoint.h"

#include "tests/support/qt_printers.h"
#include "tests/support/scripted_messages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

namespace scribane {
namespace {

using testing::ScopedMessageScript;

// Every check that the password never appears in the address, the messages or the field afterwards
// relies on this text being distinctive enough not to turn up by chance.
const QString TestPassword = QStringLiteral("Dlg-s3cret!");

// Records the log-ons asked of it; its work shows while it logs on.
class LogOnRecorder : public TEasySharePoint {
public:
    // Chooses what Auth returns and, through GetErrors, whether a log-on error is reported; a test
    // flips it between Test clicks.
    bool authResult = true;
    QStringList authCalls;
    // The status label's text sampled after the start event and again after the finish event, so
    // two entries per Auth call.
    QStringList statusSeen;
    QLabel* status = nullptr;

    // Raises whichever start and finish events are installed at call time, with nothing in
    // between, so a test can tell whose events ran and what they did to the label; the result is
    // authResult alone.
    bool Auth(TErrorBehavior behavior, bool force) override
    {
        authCalls << QStringLiteral("%1 %2 %3 %4").arg(UrlWithCredentials()).arg(UserName()).arg(int(behavior)).arg(force);
        if (OnStartWork)
            OnStartWork(*this, QStringLiteral("Auth - Please wait"));
        if (status)
            statusSeen << status->text();
        if (OnFinishWork)
            OnFinishWork(*this);
        if (status)
            statusSeen << status->text();
        return authResult;
    }
    // The dialog tests only log on, so the other operations simply report failure.
    bool Upload(const QString&, bool, TErrorBehavior) override { return false; }
    bool DeleteFile(TErrorBehavior) override { return false; }
    bool RenameFile(const QString&, TErrorBehavior) override { return false; }
    bool CheckInFile(TSharePointCheckingType, TErrorBehavior) override { return false; }
    bool RequiresCheckout() override { return false; }
    // The error text appears only when the log-on fails, which fixes the Test button's failure
    // message checked below.
    QString GetErrors() const override { return authResult ? QString() : QStringLiteral("1326: The user name or password is incorrect."); }
};

class AuthFormTest : public ::testing::Test {
protected:
    // A new dialog per test, so field contents and results never carry over.
    void SetUp() override { form = createForm<TfrmSharePointAuth>(); }
    // Puts back the modal runner that execute replaced, so the scripted one, which refers to this
    // fixture, does not outlive the test.
    void TearDown() override { SetModalRunner(previousRunner); }

    // Runs the dialog on `object`, `act` playing the user; the result of Execute.
    bool execute(TEasySharePoint& object, std::function<void(TfrmSharePointAuth&)> act, const QString& greeting = {})
    {
        // Stands in for Execute's modal loop: the user's actions run synchronously, then the
        // dialog's result is returned, 0 meaning no button closed it. The reference captures hold
        // because Execute returns before execute does.
        previousRunner = SetModalRunner([&](QDialog& dialog) {
            // Clears any result left by an earlier click, so a refused OK leaves 0.
            dialog.setResult(0);
            act(*form);
            return dialog.result();
        });
        return form->Execute(object, greeting);
    }

    // Writes the member dialog, the same object act receives, so it works inside act too.
    void fill(const QString& url, const QString& user, const QString& password)
    {
        form->edtUrl->setText(url);
        form->edtUserName->setText(user);
        form->edtPassword->setText(password);
    }

    std::unique_ptr<TfrmSharePointAuth> form;
    ModalRunner previousRunner;
};

TEST_F(AuthFormTest, FieldProblemsAreListedInOrder)
{
    // Problems are \r\n-terminated lines in fixed order: URL, user name, password, then the
    // protocol check; blank fields count as missing, and an empty URL fails the protocol check as
    // well. Scheme case is ignored and a UNC start is accepted.
    const struct {
        const char* url;
        const char* user;
        const char* password;
        const char* problems;
    } cases[] = {
        {"https://sp/lib/", "ann", "pw", ""},
        {"HTTP://sp/lib/", "ann", "pw", ""},
        {"\\\\sp\\lib", "ann", "pw", ""},
        {"", "ann", "pw", "URL is missing\r\nSharePoint URL must start with \\\\, http:// or https://\r\n"},
        {"   ", "ann", "pw", "URL is missing\r\nSharePoint URL must start with \\\\, http:// or https://\r\n"},
        {"sp/lib", " ", "pw", "User Name is missing\r\nSharePoint URL must start with \\\\, http:// or https://\r\n"},
        {"ftp://sp/", "ann", "  ", "Password is missing\r\nSharePoint URL must start with \\\\, http:// or https://\r\n"},
        {"", "", "", "URL is missing\r\nUser Name is missing\r\nPassword is missing\r\n"
                     "SharePoint URL must start with \\\\, http:// or https://\r\n"},
    };
    for (const auto& c : cases) {
        fill(QString::fromUtf8(c.url), QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        // Seeded with other text to show that CheckFields replaces the list rather than appending
        // to it, down to empty when all is well.
        QString problems = QStringLiteral("left over");
        EXPECT_EQ(form->CheckFields(problems), *c.problems == 0) << c.url;
        EXPECT_EQ(problems, QString::fromUtf8(c.problems)) << c.url;
    }
}

TEST_F(AuthFormTest, AnAddressWithoutProtocolGetsHttps)
{
    const struct {
        const char* typed;
        const char* normalized;
    } cases[] = {
        {"sp.example.invalid/sites/a/", "https://sp.example.invalid/sites/a/"},
        {"\\\\sp\\sites\\a", "https://sp/sites/a"},
        {"\\\\sp@SSL@8443\\Shared Documents\\", "https://sp:8443/Shared Documents/"},
        {"https://sp/lib/", "https://sp/lib/"},
        {"http://sp/a\\\\b", "http://sp/a\\\\b"},
    };
    for (const auto& c : cases) {
        form->edtUrl->setText(QString::fromUtf8(c.typed));
        form->NormalizeUrl();
        EXPECT_EQ(form->edtUrl->text(), QString::fromUtf8(c.normalized)) << c.typed;
    }
}

TEST_F(AuthFormTest, OkWithProblemsStaysThenOkAppliesTheFields)
{
    ScopedMessageScript messages;
    LogOnRecorder object;
    // The user name in the address is split off: the dialog shows it in the user field and the
    // address without it.
    object.SetWorkingUrl(QStringLiteral("https://old@sp.example.invalid/lib/"), false, TErrorBehavior::ebIgnore);
    bool stayed = false;
    const bool ok = execute(object, [&](TfrmSharePointAuth& dialog) {
        EXPECT_EQ(dialog.edtUserName->text(), QStringLiteral("old"));
        EXPECT_EQ(dialog.edtUrl->text(), QStringLiteral("https://sp.example.invalid/lib/"));
        EXPECT_TRUE(dialog.lblMessage->isHidden());
        dialog.edtUrl->clear();
        // URL and password are empty here, so this click is refused with the first message and the
        // dialog stays open.
        dialog.btnOk->click();
        stayed = dialog.result() == 0;
        fill(QStringLiteral("sp.example.invalid/sites/a/"), QStringLiteral("ann"), TestPassword);
        // Still no protocol: the check refuses it as typed.
        dialog.btnOk->click();
        // The UNC form passes the check and is completed to the https address the object ends up
        // with.
        dialog.edtUrl->setText(QStringLiteral("\\\\sp.example.invalid\\sites\\a\\"));
        dialog.btnOk->click();
    });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(ok);
    // The second message refuses the protocol-less address; the third click succeeds and shows
    // nothing.
    ASSERT_EQ(messages->shown().size(), 2u);
    EXPECT_EQ(messages->shown()[0].text,
              QStringLiteral("Please fill in correct values in all fields:URL is missing\r\n"
                             "Password is missing\r\nSharePoint URL must start with \\\\, http:// or https://\r\n"));
    EXPECT_EQ(object.UserName(), QStringLiteral("ann"));
    EXPECT_EQ(object.Password(), TestPassword);
    EXPECT_EQ(object.UrlNoCredentials(), QStringLiteral("https://sp.example.invalid/sites/a/"));
    // The password is applied to the object but not written into its address.
    EXPECT_FALSE(object.UrlWithCredentials().contains(TestPassword)) << object.UrlWithCredentials().toStdString();
    EXPECT_TRUE(form->edtPassword->text().isEmpty()) << "the password does not stay in the dialog";
}

TEST_F(AuthFormTest, CancelGivesFalseAndLeavesTheObject)
{
    LogOnRecorder object;
    // The object starts with user ann, which Cancel must leave as it is even though the fields
    // were changed.
    object.SetWorkingUrl(QStringLiteral("https://ann@sp.example.invalid/lib/"), true, TErrorBehavior::ebIgnore);
    const bool ok = execute(object, [&](TfrmSharePointAuth& dialog) {
        fill(QStringLiteral("https://other.invalid/"), QStringLiteral("bob"), TestPassword);
        dialog.btnCancel->click();
    }, QStringLiteral("Please log in to the library"));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(form->lblMessage->isHidden());
    EXPECT_EQ(form->lblMessage->text(), QStringLiteral("Please log in to the library"));
    EXPECT_EQ(object.UserName(), QStringLiteral("ann"));
    // Cancel neither applies the fields nor logs on.
    EXPECT_TRUE(object.authCalls.isEmpty());
}

TEST_F(AuthFormTest, TestReportsTheForcedLogOn)
{
    ScopedMessageScript messages;
    LogOnRecorder object;
    // Lets Auth sample the status line while the dialog's events are installed.
    object.status = form->lblStatus;
    bool ownEventRan = false;
    // The object's own start event; while Execute runs, the dialog's events stand in for it.
    object.OnStartWork = [&](TEasySharePoint&, const QString&) { ownEventRan = true; };
    execute(object, [&](TfrmSharePointAuth& dialog) {
        fill(QStringLiteral("https://sp.example.invalid/lib/"), QStringLiteral("ann"), QString());
        // No password: the field check refuses before any log-on, giving the first message.
        dialog.btnTest->click();
        fill(QStringLiteral("https://sp.example.invalid/lib/"), QStringLiteral("ann"), TestPassword);
        dialog.btnTest->click();
        // The third click logs on again but now fails, and its message carries GetErrors.
        object.authResult = false;
        dialog.btnTest->click();
        dialog.btnCancel->click();
    });
    ASSERT_EQ(messages->shown().size(), 3u);
    EXPECT_EQ(messages->shown()[0].text, QStringLiteral("Must enter valid credentials and url: Password is missing\r\n"));
    EXPECT_EQ(messages->shown()[1].text, QStringLiteral("Success."));
    EXPECT_EQ(messages->shown()[2].text, QStringLiteral("Failure: 1326: The user name or password is incorrect."));
    // ebIgnore (0), forced; the address without the password.
    ASSERT_EQ(object.authCalls.size(), 2);
    EXPECT_EQ(object.authCalls[0], QStringLiteral("https://ann@sp.example.invalid/lib/ ann 0 1"));
    // Each of the two log-ons shows the wait text while it works and an empty status line once it
    // finishes.
    EXPECT_EQ(object.statusSeen, QStringList({QStringLiteral("Auth - Please wait"), QString(), QStringLiteral("Auth - Please wait"), QString()}));
    EXPECT_FALSE(ownEventRan) << "the dialog's events replace the object's while it runs";
    // Called after Execute returned, so this shows the object's event was put back.
    object.OnStartWork(object, QStringLiteral("x"));
    EXPECT_TRUE(ownEventRan) << "and the object's own come back afterwards";
    for (const auto& shown : messages->shown())
        EXPECT_FALSE(shown.text.contains(TestPassword));
}

TEST_F(AuthFormTest, TestWithAnAddressTheParserRefusesShowsTheError)
{
    ScopedMessageScript messages;
    LogOnRecorder object;
    execute(object, [&](TfrmSharePointAuth& dialog) {
        // This UNC address passes CheckFields in the table above, yet here Test ends in an error
        // message without any log-on.
        fill(QStringLiteral("\\\\sp\\lib"), QStringLiteral("ann"), TestPassword);
        dialog.btnTest->click();
        dialog.btnCancel->click();
    });
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].type, TMsgDlgType::mtError);
    EXPECT_TRUE(object.authCalls.isEmpty());
}

TEST_F(AuthFormTest, PictureForALook)
{
    const QString folder = qEnvironmentVariable("SCRIBANE_SCREENSHOT_DIR");
    // A display is needed as well; without the variable the test is skipped rather than failed.
    if (folder.isEmpty())
        GTEST_SKIP() << "set SCRIBANE_SCREENSHOT_DIR to save the pictures";
    LogOnRecorder object;
    object.SetWorkingUrl(QStringLiteral("https://ann@sp.example.invalid/sites/team/Shared%20Documents/"), true,
                         TErrorBehavior::ebIgnore);
    bool saved = false;
    execute(object, [&](TfrmSharePointAuth& dialog) {
        dialog.edtPassword->setText(TestPassword);
        // Filled by hand so the picture shows how a log-on in progress looks.
        dialog.lblStatus->setText(QStringLiteral("Auth - Please wait"));
        // The scripted runner does not show the dialog, so it is shown here and given time to lay
        // out and paint before grab.
        dialog.show();
        QTest::qWait(300);
        saved = dialog.grab().save(QDir(folder).filePath(QStringLiteral("sharepoint_auth.png")));
        dialog.btnCancel->click();
    }, QStringLiteral("The library asks for your SharePoint log-in."));
    EXPECT_TRUE(saved);
}

} // namespace
} // namespace scribane
