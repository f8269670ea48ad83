/*
 * Shows the scrolling tip strip. TTipScrollText paints the current text at a horizontal offset x.
 * TfTipOfTheDay loads the tips when it is constructed, and turnOn stores the settings callbacks
 * and starts the first tip. Each timer tick moves x one pixel left. Once the text has left the
 * strip, the next tip starts at the right edge. The tip index lives only behind the TTipSettings
 * callbacks: a missing getter reads as 0 and a missing setter drops the value.
 */
#include "shell/periphery/tip_of_the_day.h"

#include "foundation/context/registration.h"
#include "foundation/text/ansi_text_file.h"
#include "foundation/text/format.h"
#include "foundation/text/string_loader.h"
#include "shell/periphery/program_files.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace scribane {

namespace {

// The text's top edge in the strip.
constexpr int TextTop = 6;

} // namespace

TTipScrollText::TTipScrollText(QWidget* parent) : QWidget(parent)
{
    // The widget fills its own white background, so the strip that ScrollTimerTimer invalidates is
    // erased before the text is redrawn.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

void TTipScrollText::paintEvent(QPaintEvent*)
{
    if (text.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(Qt::black);
    // The baseline sits at TextTop plus the ascent, so the text's top lies 6 px below the strip's
    // top. x goes negative as the text leaves on the left.
    painter.drawText(QPoint(x, TextTop + fontMetrics().ascent()), text);
}

TfTipOfTheDay::TfTipOfTheDay(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("fTipOfTheDay"));
    setWindowTitle(QStringLiteral("Tip of the day"));

    ScrollPanel = new QWidget(this);
    ScrollPanel->setObjectName(QStringLiteral("ScrollPanel"));
    ScrollTxt = new TTipScrollText(ScrollPanel);
    ScrollTxt->setObjectName(QStringLiteral("ScrollTxt"));
    auto* scrollLayout = new QVBoxLayout(ScrollPanel);
    scrollLayout->setContentsMargins(0, 0, 0, 0);
    scrollLayout->addWidget(ScrollTxt);

    TipsRightPanel = new QWidget(this);
    TipsRightPanel->setObjectName(QStringLiteral("TipsRightPanel"));
    TipsRightPanel->setAutoFillBackground(true);
    QPalette white = TipsRightPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    TipsRightPanel->setPalette(white);
    // Builds the three flat buttons with the style's standard icons on the white right panel.
    const auto button = [this](const char* name, QStyle::StandardPixmap icon, const QString& hint) {
        auto* result = new QToolButton(TipsRightPanel);
        result->setObjectName(QLatin1String(name));
        result->setIcon(style()->standardIcon(icon));
        result->setToolTip(hint);
        result->setAutoRaise(true);
        return result;
    };
    bPrevious = button("bPrevious", QStyle::SP_ArrowLeft, QStringLiteral("Previous Tip"));
    bNext = button("bNext", QStyle::SP_ArrowRight, QStringLiteral("Next Tip"));
    bClose = button("bClose", QStyle::SP_TitleBarCloseButton, QStringLiteral("Close Tips Panel"));
    auto* rightLayout = new QHBoxLayout(TipsRightPanel);
    rightLayout->setContentsMargins(2, 0, 2, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(bPrevious);
    rightLayout->addWidget(bNext);
    rightLayout->addWidget(bClose);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ScrollPanel, 1);
    layout->addWidget(TipsRightPanel);
    // The strip fits one line with TextTop above and below, unless a button is taller. For
    // example, a 16 px font gives 28 px.
    setFixedHeight(std::max(fontMetrics().height() + 2 * TextTop, bClose->sizeHint().height()));

    ScrollTimer = new QTimer(this);
    ScrollTimer->setObjectName(QStringLiteral("ScrollTimer"));
    // One pixel every 30 ms is about 33 pixels a second.
    ScrollTimer->setInterval(30);
    connect(ScrollTimer, &QTimer::timeout, this, [this] { ScrollTimerTimer(); });
    // Both arrows reach bPreviousClick; the sender decides the direction.
    connect(bPrevious, &QToolButton::clicked, this, [this] { bPreviousClick(bPrevious); });
    connect(bNext, &QToolButton::clicked, this, [this] { bPreviousClick(bNext); });
    connect(bClose, &QToolButton::clicked, this, [this] { bCloseClick(); });

    // The tips are loaded here, so turnOn only has to supply the settings.
    FormCreate();
}

TfTipOfTheDay::~TfTipOfTheDay() = default;

void TfTipOfTheDay::FormCreate()
{
    Tips.clear();
    const QString file = ProgramFolderFile(QStringLiteral("TIPS.TXT"));
    if (!QFileInfo(file).isFile()) {
        // The message begins with a tab because showTip drops each tip's first character.
        Tips << TranslateFormat(4360, QStringLiteral("\tCouldn't find Tip Of The Day file %s"), {file});
    } else {
        try {
            for (const QString& line : SplitTextLines(ReadProgramText(file)))
                if (!line.isEmpty())
                    Tips << line;
        } catch (const Exception& e) {
            // Lines read before the failure are discarded, so only the error shows.
            Tips.clear();
            Tips << Format(QStringLiteral("\tCouldn't load Tip Of The Day file ") + TRegistration::GetApplicationFolder() +
                               QStringLiteral("TIPS.TXT: %s"),
                           {e.message()});
        }
    }
    // With a single tip, or only an error line, the arrows are disabled.
    const bool several = Tips.size() > 1;
    bNext->setEnabled(several);
    bPrevious->setEnabled(several);
}

int TfTipOfTheDay::currentTip() const
{
    return FSettings.currentTip ? FSettings.currentTip() : 0;
}

void TfTipOfTheDay::setCurrentTip(int value)
{
    if (FSettings.setCurrentTip)
        FSettings.setCurrentTip(value);
}

void TfTipOfTheDay::turnOn(const TTipSettings& settings)
{
    FSettings = settings;
    show();
    showTip();
}

void TfTipOfTheDay::showTip()
{
    StopScroll();
    // A file without tips shows nothing.
    if (Tips.isEmpty()) {
        // Clearing cTip also keeps FormResize from restarting the timer.
        cTip.clear();
        ScrollTxt->text.clear();
        ScrollTxt->update();
        return;
    }
    // Any stored index, INT_MIN too, names a tip.
    const qint64 count = Tips.size();
    // llabs works on long long, so even INT_MIN's magnitude fits. For example, with 5 tips a
    // stored 7 gives 2 and a stored -3 gives 3.
    const int index = static_cast<int>(std::llabs(static_cast<long long>(currentTip())) % count);
    cTip = Tips.at(index).mid(1);
    ScrollTxt->text = cTip;
    // The text starts just beyond the right edge and scrolls in.
    ScrollTxt->x = ScrollTxt->width();
    ScrollTxt->setToolTip(cTip);
    ScrollTxt->update();
    ScrollTimer->start();
    // The next tip, kept for the next run.
    setCurrentTip(index + 1);
}

void TfTipOfTheDay::GetTip(bool Next)
{
    if (Tips.isEmpty())
        return;
    if (!Next) {
        // The stored value is the shown index plus 1, so minus 2 gives the previous tip. If tip 3
        // is shown, 4 is stored and this picks 2. If tip 0 is shown, the result is -1, which wraps
        // to the last tip.
        long long index = static_cast<long long>(currentTip()) - 2;
        if (index < 0)
            index = Tips.size() - 1;
        setCurrentTip(static_cast<int>(index));
    }
    showTip();
}

void TfTipOfTheDay::bPreviousClick(QObject* Sender)
{
    GetTip(Sender == bNext);
}

void TfTipOfTheDay::bCloseClick()
{
    hideTips();
}

void TfTipOfTheDay::hideTips()
{
    if (FSettings.setShowTips)
        FSettings.setShowTips(false);
    hide();
    StopScroll();
    // The host gives the strip's room back.
    if (QWidget* host = parentWidget())
        host->hide();
}

void TfTipOfTheDay::StopScroll()
{
    ScrollTimer->stop();
}

void TfTipOfTheDay::ScrollTimerTimer()
{
    const int oldX = ScrollTxt->x;
    ScrollTxt->x -= 1;
    // The width is measured on every tick from the current tip.
    const int width = ScrollTxt->fontMetrics().horizontalAdvance(cTip);
    // Only the text's line is drawn again.
    ScrollTxt->update(QRect(std::min(oldX, ScrollTxt->x), 0, width + 2, ScrollTxt->height()));
    // The text is gone once x reaches minus its width. For example, 400 px of text in a 600 px
    // strip takes 1000 ticks, about 30 s.
    if (ScrollTxt->x <= -width) {
        ScrollTimer->stop();
        // GetTip(true) just calls showTip, which uses the stored next index.
        GetTip(true);
    }
}

void TfTipOfTheDay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TfTipOfTheDay::FormResize()
{
    if (cTip.isEmpty())
        return;
    StopScroll();
    // After a resize the current tip restarts from the new right edge.
    ScrollTxt->x = ScrollPanel->width();
    ScrollTxt->update();
    ScrollTimer->start();
}

} // namespace scribane
