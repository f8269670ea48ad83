/*
 * Helpers that build named controls for the pages and convert between widget state and the values
 * the settings keep. Each factory creates its control under the given parent, which then owns it,
 * and sets the object name from a C string. Buttons and check boxes get a hint only when the hint
 * is not empty. The click filter lives as long as its widget, and the update bracket keeps
 * painting off for as long as it exists.
 */
#include "shell/office_pages/page_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>

namespace scribane {

namespace {
// The platform's sky blue.
const QColor SkyBlue(166, 202, 240);
} // namespace

void setHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

QPushButton* newButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        setHint(button, hint);
    return button;
}

QCheckBox* newCheckBox(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        setHint(box, hint);
    return box;
}

QLabel* newLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QTextEdit* newHelpText(QWidget* parent, const char* name, const QStringList& lines)
{
    auto* help = new QTextEdit(parent);
    help->setObjectName(QLatin1String(name));
    help->setReadOnly(true);
    help->setFrameShape(QFrame::NoFrame);
    help->setFocusPolicy(Qt::NoFocus);
    help->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    help->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    help->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    help->setPlainText(lines.join(QLatin1Char('\n')));
    QPalette palette = help->palette();
    palette.setColor(QPalette::Base, SkyBlue);
    palette.setColor(QPalette::Text, Qt::black);
    help->setPalette(palette);
    help->setAutoFillBackground(true);
    const int lineHeight = QFontMetrics(help->font()).lineSpacing();
    const int margins = 2 * static_cast<int>(help->document()->documentMargin());
    // The height covers whole lines, both document margins and two pixels. With 3 lines, a line
    // spacing of 16 and a margin of 4 it is 3*16+8+2 = 58. The scroll bars are off, so a line that
    // wraps is clipped rather than scrolled.
    help->setFixedHeight(static_cast<int>(lines.size()) * lineHeight + margins + 2);
    return help;
}

void setItemIndex(QComboBox* combo, int index)
{
    // With 3 items, 2 selects the last item, while 3 or -5 become -1, which clears the current
    // item.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

bool ticked(const QCheckBox* box)
{
    // A null box counts as not ticked.
    return box && box->checkState() == Qt::Checked;
}

QColor colorFromColorRef(int colorRef)
{
    // Red sits in the low byte, so 0x00336699 gives red 0x99, green 0x66 and blue 0x33. The top
    // byte is ignored.
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

int colorRefFromColor(const QColor& color)
{
    // An invalid colour is stored as 0, the same value as black.
    if (!color.isValid())
        return 0;
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

namespace {

class TLeftClickFilter : public QObject {
public:
    // The filter's parent is the watched widget, so it is deleted along with it.
    TLeftClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), FAction(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a left-button release acts, and it is consumed; presses and other buttons pass on.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            FAction();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FAction;
};

} // namespace

void onLeftClick(QWidget* widget, std::function<void()> action)
{
    widget->installEventFilter(new TLeftClickFilter(widget, std::move(action)));
}

TUpdateBracket::TUpdateBracket(QWidget* widget) : FWidget(widget), FWasEnabled(widget->updatesEnabled())
{
    // The earlier state is saved before painting is switched off, so a nested bracket restores
    // false and only the outermost one turns painting back on.
    FWidget->setUpdatesEnabled(false);
}

TUpdateBracket::~TUpdateBracket()
{
    FWidget->setUpdatesEnabled(FWasEnabled);
}

} // namespace scribane

