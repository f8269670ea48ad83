// The Files page's helpers: the documents open in Word, SharePoint
// addresses, opening the start folder or the list file.
#include "shell/office_pages/default_office_form.h"

#include "foundation/context/registration.h"
#include "foundation/files/shell_open.h"
#include "foundation/text/format.h"
#include "foundation/threads/messages.h"
#include "jobmodel/settings_with_list.h"
#include "platform/ole/progid.h"
#include "platform/rtl/exception.h"
#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/sharepoint_path.h"
#include "shell/office_pages/file_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace scribane {

namespace {

// Shows the label while it lives; hides it (with its caption back) at the
// end, also when an error passes.
class TLoadingLabel {
public:
    explicit TLoadingLabel(QLabel* label) : FLabel(label), FCaption(label->text())
    {
        FLabel->show();
        FLabel->repaint();
    }
    ~TLoadingLabel()
    {
        FLabel->hide();
        FLabel->setText(FCaption);
    }
    TLoadingLabel(const TLoadingLabel&) = delete;
    TLoadingLabel& operator=(const TLoadingLabel&) = delete;

private:
    QLabel* FLabel;
    QString FCaption;
};

TEasySharePointOptions mainThreadSharePoint(const QString& url)
{
    TEasySharePointOptions options;
    options.url = url;
    options.rememberLogin = true;
    options.errorBehavior = TErrorBehavior::ebShowMessage;
    options.multiThreaded = false;
    options.showWorkProgress = false;
    return options;
}

} // namespace

void TdefaultOfficeForm::importFilesClick()
{
    // Documents with changes not saved in Word are left open there: closing
    // them without saving would lose the user's work.
    QStringList leftOpen;
    QString office;
    try {
        const TOfficeIdentity identity = officeThreadClass().identity();
        office = identity.msapp;
        const ole::OleObject word = ole::getActiveOleObject(identity.applicationClassString(0));
        setFileMode(2);
        const ole::OleObject documents = word.getObject(QStringLiteral("Documents"));
        const int count = documents.get(QStringLiteral("Count")).toInt();
        for (int i = count; i >= 1; --i) {
            const ole::OleObject document = documents.getObject(QStringLiteral("Item"), {std::int32_t(i)});
            const QString name = document.get(QStringLiteral("FullName")).toString();
            if (!document.get(QStringLiteral("Saved")).toBool()) {
                leftOpen.prepend(name);
                continue;
            }
            changeOccured(importFiles);
            addToListOfFiles(name);
            document.call(QStringLiteral("Close"), {std::int32_t(0)});
        }
    } catch (...) {
        // No Word running, or Word refused: nothing visible happens.
    }
    if (!leftOpen.isEmpty())
        ShowWarning(Format(QStringLiteral("These documents have changes that are not saved in %s. They were left "
                                          "open and not added to the list:\r\n%s"),
                           {office, leftOpen.join(QStringLiteral("\r\n"))}));
}

void TdefaultOfficeForm::btnAddSharepointURLClick(QObject* Sender)
{
    if (Sender != btnAddSharepointURL && Sender != btnSelectSharePointURL) {
        const QString name = Sender ? Sender->objectName() : QString();
        const QString className = Sender ? QString::fromLatin1(Sender->metaObject()->className()) : QString();
        throw Exception(Format(QStringLiteral("PROGRAMMING ERROR: %s (%s) not implemented."), {name, className}));
    }
    const std::unique_ptr<TEasySharePointUI> login =
        SharePointFactory().createSharePointUI(mainThreadSharePoint(QString()));
    QString address;
    if (Sender == btnSelectSharePointURL && IsSharePointPath(startFolder->text())) {
        address = startFolder->text();
    } else if (const QClipboard* clipboard = QGuiApplication::clipboard()) {
        const QString copied = clipboard->text().trimmed();
        if (IsSharePointPath(copied))
            address = copied;
    }
    login->SetGenericWorkingUrl(address, true, TErrorBehavior::ebShowMessage);
    if (!login->ShowUIAuth())
        return;
    // The log-on remembered the password (the desktop's Secret Service keeps
    // it for later runs); the address is kept without it.
    const QString kept = UrlWithoutPassword(login->UrlWithCredentials());
    if (Sender == btnAddSharepointURL) {
        changeOccured(Sender);
        addToListOfFiles(kept);
    } else {
        startFolder->setText(kept);
    }
}

void TdefaultOfficeForm::startFolderDblClick()
{
    QString target = startFolder->text();
    if (IsSharePointPath(target)) {
        const std::unique_ptr<TEasySharePoint> sharePoint =
            SharePointFactory().createSharePoint(mainThreadSharePoint(target));
        const QString loading = QStringLiteral("Loading SharePoint location. This may take a minute. Curently at ");
        QLabel* label = lblLoadingSharepointLocation;
        const auto showWork = [label, loading](TEasySharePoint&, const QString& work) {
            label->setText(loading + work);
            label->repaint();
        };
        sharePoint->OnStartWork = showWork;
        sharePoint->OnProgressWork = showWork;
        sharePoint->OnFinishWork = [label, loading](TEasySharePoint&) {
            label->setText(loading);
            label->repaint();
        };
        {
            const TLoadingLabel shown(label);
            // A failed log-on has shown its own message.
            if (!sharePoint->Auth(TErrorBehavior::ebDefault, false))
                return;
        }
        // The desktop opens the library's address (the log-on is
        // remembered); the UNC form is a name of the SharePoint layer only.
        target = sharePoint->UrlNoCredentials();
    }
    ShellOpen(target);
}

void TdefaultOfficeForm::listFilenameChange()
{
    changeOccured(listFilename);
    if (FListFilenameUnquoting)
        return;
    const QString text = listFilename->text();
    if (!text.startsWith(QLatin1Char('"')))
        return;
    // A name pasted with its quotes: the quotes go (the edit's own change
    // signal comes back here while the text is set).
    FListFilenameUnquoting = true;
    listFilename->setText(text.mid(1, text.size() - 2));
    FListFilenameUnquoting = false;
}

void TdefaultOfficeForm::listFilenameDblClick()
{
    const QString name = listFilename->text();
    if (!name.isEmpty())
        ShellOpen(name);
}

void TdefaultOfficeForm::lblSharePointClick()
{
    if (TRegistration* registration = GetRegistrationOrNil())
        registration->ShowHelpContext(280);
}

} // namespace scribane
