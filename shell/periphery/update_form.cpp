/*
 * Runs the update-check dialog and keeps the update site setting. OK starts an HTTP request for
 * the site's versions file and turns the button into Close while the request runs; a second press
 * aborts it. The reply is searched for the line that begins with the program's name. dateFound
 * compares that line's date with ProgramVersionDate and offers to open the download page. Choosing
 * "Don't ask" instead stores a zero check date, saves the registry and closes the window. The
 * window deletes itself on close, and closing or destroying it aborts the request.
 */
#include "shell/periphery/update_form.h"

#include "foundation/context/form_info.h"
#include "foundation/context/registration.h"
#include "foundation/files/environment.h"
#include "foundation/files/shell_open.h"
#include "foundation/windows/guarded_command.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/messages.h"
#include "persistence/type_info.h"
#include "platform/http/http_get.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace scribane {

namespace {

const QString MakerWebSite = QStringLiteral("https://www.quorvel.com");

QString& updateSiteSetting()
{
    // One value for the whole process, starting at the maker's site until SetUpdateSite replaces
    // it.
    static QString site = MakerWebSite;
    return site;
}

// The lines of a reply (CR LF, LF or CR).
QStringList replyLines(const QString& text)
{
    QString unified = text;
    // CR LF is replaced first so that it yields one line break, not two.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return unified.split(QLatin1Char('\n'));
}

// An address the download button may open: http or https with a host.
bool isWebAddress(const QString& text)
{
    // StrictMode rejects malformed text. Other schemes and addresses without a host fall back to
    // the default page in dateFound.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
           !url.host().isEmpty();
}

} // namespace

QString UpdateSite()
{
    return updateSiteSetting();
}

void SetUpdateSite(const QString& site)
{
    // An empty site means the default. Trailing slashes are cut so that appending "/versions.txt"
    // gives no double slash: "site//" becomes "site".
    QString value = site.isEmpty() ? MakerWebSite : site;
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    updateSiteSetting() = value;
}

QString DefaultDownloadPage()
{
    return MakerWebSite + QStringLiteral("/freetrials.html");
}

void checkForUpdatesIfDue()
{
    // No update check is made in service mode or without a registration context.
    if (IsServiceMode())
        return;
    if (TRegistration* context = GetRegistrationOrNil())
        context->updateRequired();
}

// ---------------------------------------------------------------- the window

TupdateForm::TupdateForm(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("updateForm"));
    // The "%s" placeholders in the title, group box title and tooltip are filled once by
    // AfterLanguageLoaded.
    setWindowTitle(QStringLiteral("%s update"));
    setProperty("HelpContext", 1350);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The window deletes itself when closed, so the pointer from showNew must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Update"));

    GroupBox1 = new QGroupBox(QStringLiteral(" This copy of %s may be out of date "), TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    checkWeb = new QRadioButton(QStringLiteral("Check web for updates now"), GroupBox1);
    checkWeb->setObjectName(QStringLiteral("checkWeb"));
    checkWeb->setToolTip(QStringLiteral("Access the internet to find out if %s needs updating"));
    checkWeb->setChecked(true);
    dontAsk = new QRadioButton(QStringLiteral("Don't ask me again until"), GroupBox1);
    dontAsk->setObjectName(QStringLiteral("dontAsk"));
    dontAsk->setToolTip(QStringLiteral("Don't perform this check until the date specified"));
    nextDate = new QDateEdit(GroupBox1);
    nextDate->setObjectName(QStringLiteral("nextDate"));
    nextDate->setToolTip(QStringLiteral("Remind me after this date"));
    nextDate->setCalendarPopup(true);
    // The date can be edited only while dontAsk is checked (checkWebClick).
    nextDate->setEnabled(false);

    auto* dontAskRow = new QHBoxLayout;
    dontAskRow->addWidget(dontAsk);
    dontAskRow->addWidget(nextDate);
    dontAskRow->addStretch();
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(checkWeb);
    groupLayout->addLayout(dontAskRow);
    auto* pageLayout = new QVBoxLayout(TabSheet1);
    pageLayout->addWidget(GroupBox1);
    pageLayout->addStretch();

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);

    HTTPGet1 = new platform::THTTPGet(this);
    HTTPGet1->setObjectName(QStringLiteral("HTTPGet1"));
    connect(HTTPGet1, &platform::THTTPGet::OnDoneString, this, [this](const QString& result) { HTTPGet1DoneString(result); });
    connect(HTTPGet1, &platform::THTTPGet::OnError, this, [this] { HTTPGet1Error(); });

    // toggled fires on both radio buttons when the choice changes; either call simply syncs the
    // date field.
    connect(checkWeb, &QRadioButton::toggled, this, [this] { checkWebClick(); });
    connect(dontAsk, &QRadioButton::toggled, this, [this] { checkWebClick(); });
    // Errors raised by okButtonClick are handled by RunGuarded instead of leaving the slot.
    connect(okButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { okButtonClick(); }); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClick(); });

    FormInfo1 = new TFormInfo(this);
    FormInfo1->setObjectName(QStringLiteral("FormInfo1"));
    FormInfo1->Company = QStringLiteral("Quorvel");
    FormInfo1->FormName = QStringLiteral("Update");
    // Only the size is stored. AutoLoad is off, so FormCreate loads the stored form info itself.
    FormInfo1->recordSize = true;
    FormInfo1->recordPosition = false;
    FormInfo1->AutoLoad = false;
    FormInfo1->DefaultPositionSizeAndPos = poScreenCenter;
    FormInfo1->DefaultPositionNotSizeAndPos = poScreenCenter;
    FormInfo1->DefaultPositionSizeAndNotPos = poScreenCenter;

    resize(420, 230);
}

TupdateForm::~TupdateForm()
{
    // A late reply reaches no freed window.
    HTTPGet1->disconnect(this);
    HTTPGet1->Abort();
}

TupdateForm* TupdateForm::showNew()
{
    // release hands ownership to Qt, which deletes the window on close.
    TupdateForm* form = createForm<TupdateForm>().release();
    form->show();
    form->checkWeb->setFocus();
    return form;
}

void TupdateForm::FormCreate()
{
    LoadFormInfo(FormInfo1);
    const TRegistration* context = GetRegistrationOrNil();
    const QDateTime due = context ? context->DateForUpdateCheck() : QDateTime();
    // An invalid date or day 0 means the checks are off, so today's date is shown instead.
    const bool off = !due.isValid() || DateTimeToDays(due) == 0;
    nextDate->setDate(off ? environment()->now().date() : due.date());
}

void TupdateForm::AfterLanguageLoaded()
{
    const QString program = GetProgramName();
    const TRegistration* context = GetRegistrationOrNil();
    const QString version = context ? context->version : QString();
    // Formatting replaces the "%s", so a second run would find nothing to fill.
    setWindowTitle(Format(windowTitle(), {program}));
    GroupBox1->setTitle(Format(GroupBox1->title(), {program + QStringLiteral(" v") + version}));
    checkWeb->setToolTip(Format(checkWeb->toolTip(), {program}));
}

void TupdateForm::checkWebClick()
{
    nextDate->setEnabled(dontAsk->isChecked());
}

void TupdateForm::setCloseKind(bool close)
{
    // FCloseKind is true while a request may be running. A click then aborts it and restores OK
    // without closing the window.
    FCloseKind = close;
    okButton->setText(close ? QStringLiteral("&Close") : QStringLiteral("OK"));
}

QString TupdateForm::statusText() const
{
    return StatusBar->currentMessage();
}

void TupdateForm::okButtonClick()
{
    if (FCloseKind) {
        HTTPGet1->Abort();
        setCloseKind(false);
        return;
    }
    // The button changes before the request starts, so a second click aborts it.
    setCloseKind(true);
    if (dontAsk->isChecked()) {
        // No further reminders; the date shown is not kept.
        TRegistration& context = GetRegistration();
        context.SetDateForUpdateCheck(DaysToDateTime(0));
        context.StdSaveRegistry();
        close();
        return;
    }
    // The status message stays until the reply or an error replaces it.
    StatusBar->showMessage(TranslateString(300, QStringLiteral("Checking for update...please wait")));
    fetchPage();
}

void TupdateForm::fetchPage()
{
    // The query keeps its "name" field, empty: the versions file is the same
    // for every user, and a login name is not sent.
    const QString address = UpdateSite() + QStringLiteral("/versions.txt?name=") + URLEncode(QString());
    // trackURL marks the address with the "updater" source.
    HTTPGet1->URL = GetRegistration().trackURL(address, QStringLiteral("updater"));
    // The program's name is sent as the user agent.
    HTTPGet1->Agent = GetProgramName();
    HTTPGet1->GetString();
}

void TupdateForm::HTTPGet1DoneString(const QString& Result)
{
    const QString program = GetProgramName();
    for (const QString& line : replyLines(Result)) {
        // Lines without a comma are skipped. The first field is compared without regard to letter
        // case, and the first match wins.
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        if (line.left(comma).compare(program, Qt::CaseInsensitive) == 0) {
            dateFound(line);
            return;
        }
    }
    StatusBar->clearMessage();
    try {
        // A failure while showing this message is swallowed, so it does not escape the reply
        // handler.
        ShowInformation(TranslateFormat(350, QStringLiteral("%s update information not found"), {program}));
    } catch (...) {
    }
}

void TupdateForm::dateFound(const QString& line)
{
    QStringList fields = line.split(QLatin1Char(','));
    // A trailing comma leaves an empty last field, which is dropped. For example,
    // "P,45000.5,page,2.1," yields four fields.
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();

    double date = 0;
    bool valid = true;
    const QString dateText = fields.size() >= 2 ? fields.at(1) : QString();
    if (!dateText.isEmpty()) {
        // The C locale makes '.' the decimal point. Empty date text leaves the date at 0 and
        // counts as valid.
        date = QLocale::c().toDouble(dateText.trimmed(), &valid);
        valid = valid && std::isfinite(date);
    }
    QString address = fields.size() >= 3 ? fields.at(2).trimmed() : QString();
    // What a reply names opens only when it is a web page.
    if (!isWebAddress(address))
        address = DefaultDownloadPage();
    address = GetRegistration().trackURL(address, QStringLiteral("updater"));
    // A missing or empty version field shows as "Unknown".
    const QString version = fields.size() >= 4 && !fields.at(3).isEmpty() ? fields.at(3) : QStringLiteral("Unknown");
    StatusBar->clearMessage();

    const QString program = GetProgramName();
    if (!valid) {
        ShowInformation(
            TranslateFormat(320, QStringLiteral("%s date information found in invalid format %s"), {program, dateText}));
        return;
    }
    // The reply's date must exceed ProgramVersionDate by more than 1/86400. An equal or older date
    // reports the latest version.
    if (date - ProgramVersionDate > 1.0 / 86400) {
        const QString question = TranslateFormat(
            330, QStringLiteral("A %s update is available - would you like to see What's New?"),
            {program + QStringLiteral(" v") + version});
        // Only Yes opens the page; No and Cancel just return.
        if (MessageDlg(question, TMsgDlgType::mtConfirmation,
                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}) == mrYes)
            RunGuarded([&address] { ShellOpen(address); });
        return;
    }
    ShowInformation(TranslateFormat(
        340, QStringLiteral("You already have the latest version of %s - no download is necessary"), {program}));
}

void TupdateForm::HTTPGet1Error()
{
    // The details go to the log; the status bar gets a short message.
    DefaultLogger()->logInfo(QStringLiteral("Update check: ") + HTTPGet1->errorText());
    StatusBar->showMessage(TranslateString(310, QStringLiteral("Error connecting to web site")));
}

void TupdateForm::cancelButtonClick()
{
    close();
}

void TupdateForm::closeEvent(QCloseEvent* event)
{
    // Closing during a request aborts it; the base stores the size.
    HTTPGet1->Abort();
    TBaseForm::closeEvent(event);
}

} // namespace scribane
