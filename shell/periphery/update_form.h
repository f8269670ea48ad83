#pragma once
// TupdateForm: the update check. The user either checks the web now, which
// downloads the versions file of the update site, finds the program's line,
// compares its release date with the program's version date and offers to
// open the download page; or stops the automatic reminders.
//
// Versions file: one product a line, fields separated by commas: product
// name (any case), release date as a day number ("." decimal point), download
// page, version text. The download page opens only when it is an http or
// https address; otherwise the default page opens.
//
// The site is a setting (https; plain http only to the loopback host).
// Created without owner by the Help menu; it shows itself and frees itself
// when closed.

#include "foundation/context/base_form.h"

#include <QString>

class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;

namespace scribane {

namespace platform {
class THTTPGet;
}

// The update site (no trailing "/"); by default the maker's web site. An
// empty value restores the default.
QString UpdateSite();
void SetUpdateSite(const QString& site);
// The download page when the versions file names none that may open.
QString DefaultDownloadPage();
// The program's version date as a day number (12 July 2021, 22:37:41).
inline constexpr double ProgramVersionDate = 44389.9428390046;

// The activation hook: unless in service mode, the application context's
// weekly schedule is moved on when due; nothing opens.
void checkForUpdatesIfDue();

class TupdateForm : public TBaseForm {
    Q_OBJECT

public:
    explicit TupdateForm(QWidget* AOwner = nullptr);
    ~TupdateForm() override;

    // Creates the window and shows it (it frees itself when closed).
    static TupdateForm* showNew();

    void AfterLanguageLoaded() override;
    void checkWebClick();
    void okButtonClick();
    void cancelButtonClick();
    void fetchPage();
    void HTTPGet1DoneString(const QString& Result);
    void dateFound(const QString& line);
    void HTTPGet1Error();

    // Whether the OK button is in its Close kind (a check was started).
    bool okButtonIsClose() const { return FCloseKind; }
    QString statusText() const;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* checkWeb = nullptr;
    QRadioButton* dontAsk = nullptr;
    QDateEdit* nextDate = nullptr;
    QStatusBar* StatusBar = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    platform::THTTPGet* HTTPGet1 = nullptr;
    TFormInfo* FormInfo1 = nullptr;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setCloseKind(bool close);
    bool FCloseKind = false;
};

} // namespace scribane
