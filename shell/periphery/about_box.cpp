/*
 * Builds the about box and fills its tabs on demand. The constructor lays out the banner and the
 * three tabs, then wires the buttons and the tab change. FormCreate selects the first tab and
 * paints the icon and banner. AfterLanguageLoaded writes the product line and the translated
 * title. Each switch to the notes or licence tab rereads that file from the program folder.
 */
#include "shell/periphery/about_box.h"

#include "foundation/context/registration.h"
#include "foundation/logging/logging.h"
#include "foundation/text/string_loader.h"
#include "shell/periphery/program_files.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace scribane {

namespace {

// This value is both the label's fixed height and the picture's height, so the scaled contents
// stretch only sideways.
constexpr int BannerHeight = 85;

// Paints bold white 20-point text, vertically centred with 16 pixels free at each side. It sits
// over a left-to-right gradient that fills the whole pixmap, so the pixmap's unset content never
// shows.
QPixmap bannerPicture(int width, const QString& caption)
{
    QPixmap picture(width, BannerHeight);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, 0);
    gradient.setColorAt(0, QColor(0x1F, 0x3A, 0x68));
    gradient.setColorAt(1, QColor(0x4A, 0x78, 0xB8));
    painter.fillRect(picture.rect(), gradient);
    QFont font = painter.font();
    font.setPointSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect().adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
    return picture;
}

} // namespace

QString MakerNoticeLine()
{
    return QStringLiteral("\u00A9 2002-") + getYear() + QStringLiteral(" Quorvel. All rights reserved.");
}

TLicenceBrowser::TLicenceBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // A clicked link only emits anchorClicked; nothing is opened, either inside the browser or
    // outside it.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant TLicenceBrowser::loadResource(int, const QUrl&)
{
    // Returns an empty variant for every request, so images, style sheets and linked pages in the
    // licence HTML stay unloaded.
    return {};
}

TABox::TABox(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("ABox"));
    // AfterLanguageLoaded replaces this title with the translated one carrying the program name.
    setWindowTitle(QStringLiteral("About %s"));
    setModal(true);

    Banner = new QLabel(this);
    Banner->setObjectName(QStringLiteral("Banner"));
    Banner->setFixedHeight(BannerHeight);
    Banner->setScaledContents(true);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The pages are created without a parent; addTab reparents each one to the tab widget.
    ApplicationTab = new QWidget;
    ApplicationTab->setObjectName(QStringLiteral("ApplicationTab"));
    whatsNewTab = new QWidget;
    whatsNewTab->setObjectName(QStringLiteral("whatsNewTab"));
    licenceTab = new QWidget;
    licenceTab->setObjectName(QStringLiteral("licenceTab"));
    PageControl->addTab(ApplicationTab, QStringLiteral("Application"));
    PageControl->addTab(whatsNewTab, QStringLiteral("Release Notes"));
    PageControl->addTab(licenceTab, QStringLiteral("License Agreement"));

    ProgramIcon = new QLabel(ApplicationTab);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProductName = new QLabel(ApplicationTab);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    webSiteButton = new QPushButton(QStringLiteral("&Web site"), ApplicationTab);
    webSiteButton->setObjectName(QStringLiteral("webSiteButton"));
    webSiteButton->setToolTip(QStringLiteral("Visit the Quorvel web site"));
    webSiteButton->setCursor(Qt::PointingHandCursor);
    otherProductsButton = new QPushButton(QStringLiteral("Other &products"), ApplicationTab);
    otherProductsButton->setObjectName(QStringLiteral("otherProductsButton"));
    otherProductsButton->setToolTip(QStringLiteral("Information about other Quorvel applications"));
    otherProductsButton->setCursor(Qt::PointingHandCursor);
    auto* productRow = new QHBoxLayout;
    productRow->addWidget(ProgramIcon, 0, Qt::AlignTop);
    productRow->addWidget(ProductName, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(webSiteButton);
    buttonRow->addWidget(otherProductsButton);
    buttonRow->addStretch();
    auto* appLayout = new QVBoxLayout(ApplicationTab);
    appLayout->addLayout(productRow);
    appLayout->addStretch();
    appLayout->addLayout(buttonRow);

    whatsnew = new QPlainTextEdit(whatsNewTab);
    whatsnew->setObjectName(QStringLiteral("whatsnew"));
    whatsnew->setReadOnly(true);
    whatsnew->setFrameShape(QFrame::NoFrame);
    whatsnew->setFocusPolicy(Qt::NoFocus);
    // With no wrapping and both scroll bars always on, the release notes keep their own line
    // layout.
    whatsnew->setLineWrapMode(QPlainTextEdit::NoWrap);
    whatsnew->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    whatsnew->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* notesLayout = new QVBoxLayout(whatsNewTab);
    notesLayout->addWidget(whatsnew);

    licence = new TLicenceBrowser(licenceTab);
    licence->setObjectName(QStringLiteral("licence"));
    auto* licenceLayout = new QVBoxLayout(licenceTab);
    licenceLayout->addWidget(licence);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Banner);
    layout->addWidget(PageControl, 1);

    // The signals are connected only after the tabs exist. The currentChanged raised when the
    // first tab is added therefore cannot run PageControlChange while whatsnew and licence are
    // still null.
    connect(webSiteButton, &QPushButton::clicked, this, [this] { webSiteButtonClick(); });
    connect(otherProductsButton, &QPushButton::clicked, this, [this] { otherProductsButtonClick(); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });

    // 520 pixels wide, less the 8-pixel margin on each side, leaves the 504 pixels that FormCreate
    // paints the banner at.
    resize(520, 400);
}

TABox::~TABox() = default;

void TABox::FormCreate()
{
    // If the first tab is already current, no currentChanged fires, so no file is read until the
    // user switches tabs.
    PageControl->setCurrentWidget(ApplicationTab);
    QIcon icon = QApplication::windowIcon();
    // Falls back to the style's computer icon when the application has no window icon.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    ProgramIcon->setPixmap(icon.pixmap(48, 48));
    Banner->setPixmap(bannerPicture(504, GetProgramName()));
}

void TABox::AfterLanguageLoaded()
{
    DefaultLogger()->logDebug(QStringLiteral("Processing TABox.AfterLanguageLoaded"));
    TBaseForm::AfterLanguageLoaded();
    const TRegistration* context = GetRegistrationOrNil();
    const QString program = GetProgramName();
    // Without a registration, the version and bitness are empty but their spaces stay, giving
    // "Name  " followed by a line break and the notice line.
    ProductName->setText(program + QLatin1Char(' ') + (context ? context->version : QString()) + QLatin1Char(' ') +
                         (context ? context->BitNess : QString()) + QLatin1Char('\n') + MakerNoticeLine());
    setWindowTitle(TranslateFormat(190, QStringLiteral("About %s"), {program}));
    DefaultLogger()->logDebug(QStringLiteral("Processed TABox.AfterLanguageLoaded"));
}

void TABox::webSiteButtonClick()
{
    // Without an onButton handler the click does nothing. Otherwise the handler gets the button
    // and a fixed code.
    const TRegistration& context = GetRegistration();
    if (context.onButton)
        context.onButton(webSiteButton, 3);
}

void TABox::otherProductsButtonClick()
{
    const TRegistration& context = GetRegistration();
    if (context.onButton)
        context.onButton(otherProductsButton, 4);
}

void TABox::PageControlChange()
{
    // This folder is used only in the error texts; the files themselves are located by
    // ProgramFolderFile.
    const QString folder = TRegistration::GetApplicationFolder();
    QWidget* page = PageControl->currentWidget();
    // Runs on every tab switch, so each visit rereads the file.
    if (page == whatsNewTab) {
        // The box is cleared first so that, if reading throws, the appended message is the only
        // text.
        whatsnew->clear();
        try {
            whatsnew->setPlainText(ReadProgramText(ProgramFolderFile(QStringLiteral("whatsnew.txt"))));
        } catch (const Exception&) {
            whatsnew->appendPlainText(QStringLiteral("Cannot find file: ") + folder + QStringLiteral("whatsnew.txt"));
        }
    } else if (page == licenceTab) {
        const QString file = ProgramFolderFile(QStringLiteral("license.htm"));
        // A missing licence file is reported before any read, as plain text.
        if (!QFileInfo(file).isFile()) {
            licence->setPlainText(QStringLiteral("Cannot find file: ") + folder + QStringLiteral("license.htm"));
            return;
        }
        try {
            licence->setHtml(ReadProgramText(file));
        } catch (const Exception& e) {
            // A read that throws shows the path, then the exception's message on the next line.
            licence->setPlainText(QStringLiteral("Cannot load file: ") + folder + QStringLiteral("license.htm") +
                                  QStringLiteral("\r\n") + e.message());
        }
    }
}

} // namespace scribane
