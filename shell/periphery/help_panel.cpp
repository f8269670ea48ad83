/*
 * The help and chat side panel: a close button and five clickable labels, each carrying a help
 * tag. Clicks on the labels come through the form's event filter, and clicks on the panel
 * background come through mouseReleaseEvent. Both go to mainClick, which hands the clicked object
 * to OnClick so the receiver can read its tag.
 */
#include "shell/periphery/help_panel.h"

#include "shell/periphery/help_command.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace scribane {

namespace {

// The pale grey of the panel (hexadecimal F3F5F8).
const QColor PanelColour(0xF3, 0xF5, 0xF8);

// Unlike the three-argument newLabel, this one also centres the label, gives it the hand cursor
// and sets its help tag.
QLabel* newLabel(QWidget* parent, const char* name, const QString& caption, int tag)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setCursor(Qt::PointingHandCursor);
    SetHelpTag(label, tag);
    return label;
}

void makeLink(QLabel* label)
{
    label->setStyleSheet(QStringLiteral("QLabel { color: #0000FF; text-decoration: underline; }"));
}

} // namespace

ThelpPanelForm::ThelpPanelForm(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("helpPanelForm"));
    // A docked panel, not a window of its own.
    setWindowFlags(Qt::Widget);
    // Tag 11 is the support e-mail, so a click on the panel background counts the same as one on
    // the prompt.
    SetHelpTag(this, 11);
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, PanelColour);
    setPalette(colours);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    bClose = new QToolButton(this);
    bClose->setObjectName(QStringLiteral("bClose"));
    bClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    bClose->setToolTip(QStringLiteral("Close Help and Chat Panel"));
    bClose->setAutoRaise(true);
    // The close button has the arrow cursor and no tag, and it is not filtered, so its clicks only
    // close the panel.
    bClose->setCursor(Qt::ArrowCursor);

    Image = newLabel(this, "Image", QString(), 11);
    Image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    heading = newLabel(this, "heading", QStringLiteral("Need Help?"), 11);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    prompt = newLabel(this, "prompt",
                      QStringLiteral("Click here to email your questions and %s settings directly to Quorvel Support"), 11);
    prompt->setWordWrap(true);
    makeLink(prompt);
    // AfterLanguageLoaded turns the leading line break into a top margin.
    helpLabel = newLabel(this, "helpLabel", QStringLiteral("\r\nOpen Help File"), 0);
    makeLink(helpLabel);
    OnlineSupportLabel = newLabel(this, "OnlineSupportLabel", QStringLiteral("\r\nOnline Support"), 8);
    makeLink(OnlineSupportLabel);

    auto* closeRow = new QHBoxLayout;
    closeRow->setContentsMargins(0, 0, 0, 0);
    closeRow->addStretch();
    closeRow->addWidget(bClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(closeRow);
    for (QLabel* label : {Image, heading, prompt, helpLabel, OnlineSupportLabel}) {
        layout->addWidget(label);
        // The form filters each label's events, so a left release on a label reports that label
        // and its tag.
        label->installEventFilter(this);
    }
    layout->addStretch(1);

    connect(bClose, &QToolButton::clicked, this, [this] { bCloseClick(); });
}

ThelpPanelForm::~ThelpPanelForm() = default;

void ThelpPanelForm::AfterLanguageLoaded()
{
    for (QLabel* link : {helpLabel, OnlineSupportLabel}) {
        QString caption = link->text();
        int breaks = 0;
        // Only '\n' counts as a break. "\r\nOpen Help File" gives 1 break and the caption "Open
        // Help File", with one font height of top margin. A caption without leading breaks sets
        // the margin back to 0.
        while (caption.startsWith(QLatin1Char('\r')) || caption.startsWith(QLatin1Char('\n'))) {
            breaks += caption.startsWith(QLatin1Char('\n')) ? 1 : 0;
            caption.remove(0, 1);
        }
        link->setText(caption);
        link->setContentsMargins(0, breaks * link->fontMetrics().height(), 0, 0);
    }
}

void ThelpPanelForm::mainClick(QObject* Sender)
{
    if (OnClick)
        OnClick(Sender);
}

void ThelpPanelForm::bCloseClick()
{
    // Without a parent, only the panel itself hides.
    hide();
    // The host panel gives its room back to the pages.
    if (QWidget* host = parentWidget())
        host->hide();
}

bool ThelpPanelForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        mainClick(watched);
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}

void ThelpPanelForm::mouseReleaseEvent(QMouseEvent* event)
{
    // Handles releases over the panel outside the filtered labels, with the form as the sender.
    if (event->button() == Qt::LeftButton)
        mainClick(this);
    TBaseForm::mouseReleaseEvent(event);
}

} // namespace scribane
