#pragma once
// TABox: the modal about box: a banner, the product line with the program's
// name, version, bitness and the maker's notice, buttons to the maker's web
// site and other products (through the application context's about-box
// button event), the release notes and the licence agreement from the program
// folder. The licence is shown as HTML that loads nothing: no image, style
// sheet or page, local or remote.

#include "foundation/context/base_form.h"

#include <QTextBrowser>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace scribane {

// A text browser that fetches no resource and follows no link.
class TLicenceBrowser : public QTextBrowser {
    Q_OBJECT

public:
    explicit TLicenceBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

class TABox : public TBaseForm {
    Q_OBJECT

public:
    explicit TABox(QWidget* AOwner = nullptr);
    ~TABox() override;

    void AfterLanguageLoaded() override;
    void webSiteButtonClick();
    void otherProductsButtonClick();
    void PageControlChange();

    QLabel* Banner = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* ApplicationTab = nullptr;
    QWidget* whatsNewTab = nullptr;
    QWidget* licenceTab = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QPushButton* webSiteButton = nullptr;
    QPushButton* otherProductsButton = nullptr;
    QPlainTextEdit* whatsnew = nullptr;
    TLicenceBrowser* licence = nullptr;

protected:
    void FormCreate() override;
};

// "© 2002-<year> Quorvel. All rights reserved.", the year the current one.
QString MakerNoticeLine();

} // namespace scribane
