/*
 * Runs the modal dialog in which the user enters the user name, password and address for a
 * TEasySharePoint object, and can test them before closing. Execute saves the object's three work
 * events, sends them to the status line, fills the fields and runs the dialog modally. It restores
 * the events when it returns. While the dialog is open, done() checks the fields through
 * CheckFields and refuses OK if any are wrong. After OK, NormalizeUrl rewrites the address into
 * https form and ApplyToSharePoint makes it the object's working address, with the credentials.
 * Test uses the same check and apply steps, then forces a log-on.
 */
#include "sharepoint/sharepoint_auth_form.h"

#include "foundation/threads/messages.h"
#include "foundation/windows/modal_run.h"
#include "platform/rtl/exception.h"
#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/url_credentials.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace scribane {

namespace {

// Lines are separated by CR LF, the same separator CheckFields uses for its problem list.
QString helpText()
{
    return QStringLiteral(
        "A SharePoint URL looks like https://server/share/folder: https (or http), the server name, then the "
        "share (the site and library) and the folder.\r\n"
        "The user name you enter is put into the URL before the server name; the password is kept apart for "
        "this session and never shown in the URL.\r\n"
        "A UNC path looks like \\\\server\\share\\folder path: two backslashes, the server name, the share name "
        "and the folder path.");
}

} // namespace

// Builds every widget with this form as parent, so Qt deletes them along with it. The defaulted
// destructor therefore has nothing to free.
TfrmSharePointAuth::TfrmSharePointAuth(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("frmSharePointAuth"));
    setWindowTitle(QStringLiteral("SharePoint Authentication"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setMinimumSize(347, 240);
    resize(426, 323);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->hide();

    lblUserName = new QLabel(QStringLiteral("Username"), this);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    edtUserName = new QLineEdit(this);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    lblUserName->setBuddy(edtUserName);

    lblPassword = new QLabel(QStringLiteral("Password"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    // Password echo mode hides what is typed. Execute also clears the field before it returns.
    edtPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(edtPassword);

    lblUrl = new QLabel(QStringLiteral("URL"), this);
    lblUrl->setObjectName(QStringLiteral("lblUrl"));
    edtUrl = new QLineEdit(this);
    edtUrl->setObjectName(QStringLiteral("edtUrl"));
    lblUrl->setBuddy(edtUrl);

    Label1 = new QPlainTextEdit(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setReadOnly(true);
    Label1->setPlainText(helpText());
    Label1->setFrameShape(QFrame::NoFrame);
    // A read-only plain text edit shows the long help text with word wrap, and its transparent
    // background makes it look like a label.
    Label1->setStyleSheet(QStringLiteral("background: transparent;"));

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // OK is the default button, so Enter in any field presses it and goes through the validation
    // in done().
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    btnTest = new QPushButton(QStringLiteral("Test"), this);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    // Test is not an auto-default button, so focus on Test never takes Enter away from OK.
    btnTest->setAutoDefault(false);
    // Any exception thrown by btnTestClick is caught here and shown as an error, so it never
    // leaves the Qt slot.
    connect(btnTest, &QPushButton::clicked, this, [this] {
        // An address the parser cannot take is shown as the error it is.
        try {
            btnTestClick();
        } catch (const Exception& e) {
            ShowError(e.message());
        }
    });

    auto* fields = new QGridLayout;
    fields->addWidget(lblUserName, 0, 0);
    fields->addWidget(edtUserName, 0, 1);
    fields->addWidget(lblPassword, 1, 0);
    fields->addWidget(edtPassword, 1, 1);
    fields->addWidget(lblUrl, 2, 0);
    fields->addWidget(edtUrl, 2, 1);
    fields->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnTest);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addLayout(fields);
    // The help text gets stretch factor 1, so it takes all extra height when the dialog is resized
    // and the fields stay compact.
    layout->addWidget(Label1, 1);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);

    // The tab order runs user name, password, URL, matching the order of the grid rows.
    setTabOrder(edtUserName, edtPassword);
    setTabOrder(edtPassword, edtUrl);
}

TfrmSharePointAuth::~TfrmSharePointAuth() = default;

// Returns true only when the dialog closed through OK. In that case the normalized fields have
// already been applied to ASharePoint.
bool TfrmSharePointAuth::Execute(TEasySharePoint& ASharePoint, const QString& GreetingMessage)
{
    FSharePoint = &ASharePoint;
    const auto savedStart = ASharePoint.OnStartWork;
    const auto savedProgress = ASharePoint.OnProgressWork;
    const auto savedFinish = ASharePoint.OnFinishWork;
    // This guard's destructor puts back the caller's three event handlers and clears FSharePoint
    // on every way out, including an exception from RunModal. Once Execute returns, the form holds
    // no pointer to the object.
    struct Restore {
        TfrmSharePointAuth& form;
        TEasySharePoint& sharePoint;
        TEasySharePoint::TWorkEvent start;
        TEasySharePoint::TWorkEvent progress;
        TEasySharePoint::TFinishEvent finish;
        ~Restore()
        {
            sharePoint.OnStartWork = start;
            sharePoint.OnProgressWork = progress;
            sharePoint.OnFinishWork = finish;
            form.FSharePoint = nullptr;
        }
    } restore{*this, ASharePoint, savedStart, savedProgress, savedFinish};
    // Start and progress events share one handler that shows the work text in the status line. The
    // finish event clears it.
    const auto showWork = [this](TEasySharePoint&, const QString& work) { lblStatus->setText(work); };
    ASharePoint.OnStartWork = showWork;
    ASharePoint.OnProgressWork = showWork;
    ASharePoint.OnFinishWork = [this](TEasySharePoint&) { lblStatus->clear(); };

    lblMessage->setText(GreetingMessage);
    lblMessage->setVisible(!GreetingMessage.isEmpty());
    edtUserName->setText(ASharePoint.UserName());
    edtPassword->setText(ASharePoint.Password());
    edtUrl->setText(ASharePoint.UrlNoCredentials());
    lblStatus->clear();
    // The dialog is centred on the application's main form unless it is itself the main form;
    // otherwise its position is left as it was.
    if (QWidget* mainForm = ApplicationMainForm(); mainForm && mainForm != this) {
        QRect frame = geometry();
        frame.moveCenter(mainForm->geometry().center());
        move(frame.topLeft());
    }
    edtUserName->setFocus();

    // A close through OK has already passed CheckFields in done(), so the fields here are
    // complete.
    const bool ok = RunModal(*this) == QDialog::Accepted;
    if (ok) {
        // Normalizing comes before applying, so the object gets the https form of the address, not
        // the text as typed.
        NormalizeUrl();
        ApplyToSharePoint();
    }
    // The password leaves the dialog with it.
    edtPassword->clear();
    return ok;
}

// Collects every problem instead of stopping at the first. For example, an empty URL gives two
// lines, "URL is missing" and the line about the required start. Whitespace-only fields count as
// missing.
bool TfrmSharePointAuth::CheckFields(QString& AProblems) const
{
    AProblems.clear();
    const QString url = edtUrl->text().trimmed();
    if (url.isEmpty())
        AProblems += QStringLiteral("URL is missing\r\n");
    if (edtUserName->text().trimmed().isEmpty())
        AProblems += QStringLiteral("User Name is missing\r\n");
    if (edtPassword->text().trimmed().isEmpty())
        AProblems += QStringLiteral("Password is missing\r\n");
    // The scheme test ignores letter case, but the UNC form needs exactly two backslashes at the
    // start of the trimmed text.
    if (!url.startsWith(QLatin1String("\\\\")) && !url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        AProblems += QStringLiteral("SharePoint URL must start with \\\\, http:// or https://\r\n");
    return AProblems.isEmpty();
}

// An address that already contains "://" is left as it is.
void TfrmSharePointAuth::NormalizeUrl()
{
    QString url = edtUrl->text();
    if (url.contains(QLatin1String("://")))
        return;
    // Without a scheme the address is https: Basic log-on never sends the
    // password over plain http to another machine. A UNC name typed here
    // becomes the address it names ("\\host@SSL@8443\lib" gives
    // "https://host:8443/lib").
    const qsizetype uncStart = url.indexOf(QLatin1String("\\"));
    // Takes the two characters at the first backslash to be the UNC prefix, which it skips. Text
    // before that backslash is kept in front of the new scheme.
    if (uncStart >= 0) {
        QString rest = url.mid(uncStart + 2);
        const qsizetype end = rest.indexOf(QLatin1Char('\\'));
        QString server = end < 0 ? rest : rest.left(end);
        QString path = end < 0 ? QString() : rest.mid(end);
        // The first "@" part is the host. Each later part except SSL, in any letter case, is
        // appended as ":part", so a port suffix becomes the URL port.
        QStringList parts = server.split(QLatin1Char('@'));
        server = parts.takeFirst();
        for (const QString& part : parts) {
            if (part.compare(QLatin1String("SSL"), Qt::CaseInsensitive) != 0)
                server += QLatin1Char(':') + part;
        }
        // The folder path keeps its leading separator, now a slash, so host and path join without
        // adding one.
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        url = url.left(uncStart) + QStringLiteral("https://") + server + path;
    } else {
        url.prepend(QStringLiteral("https://"));
    }
    edtUrl->setText(url);
}

// Validation runs only for Accepted. Cancel, Escape and the close box reach the base done()
// directly.
void TfrmSharePointAuth::done(int result)
{
    if (result == QDialog::Accepted) {
        QString problems;
        if (!CheckFields(problems)) {
            // When the check fails, the dialog stays open with the problem list shown, and the
            // user can correct the fields.
            ShowInfo(QStringLiteral("Please fill in correct values in all fields:") + problems);
            return;
        }
    }
    TBaseForm::done(result);
}

// Does nothing outside Execute, because FSharePoint is set only while Execute runs.
void TfrmSharePointAuth::ApplyToSharePoint()
{
    if (!FSharePoint)
        return;
    // The user name and password go into the working address through UrlWithCredentials. Failures
    // are shown to the user as a message box.
    FSharePoint->SetWorkingUrl(UrlWithCredentials(edtUrl->text(), edtUserName->text(), edtPassword->text()), true,
                               TErrorBehavior::ebShowMessage);
}

// Test is refused with the problem list under the same rules as OK.
void TfrmSharePointAuth::btnTestClick()
{
    QString problems;
    if (!CheckFields(problems)) {
        ShowInfo(QStringLiteral("Must enter valid credentials and url: ") + problems);
        return;
    }
    if (!FSharePoint)
        return;
    // The fields become the working address before the forced log-on, so Auth tests exactly what
    // OK would apply.
    ApplyToSharePoint();
    // Auth errors are ignored at the time, so that the object's collected error text can be shown
    // in a single box.
    if (FSharePoint->Auth(TErrorBehavior::ebIgnore, true))
        ShowInfo(QStringLiteral("Success."));
    else
        ShowInfo(QStringLiteral("Failure: ") + FSharePoint->GetErrors());
}

} // namespace scribane
