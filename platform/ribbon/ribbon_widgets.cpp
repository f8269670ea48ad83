/*
 * Turns a label into the text a ribbon button shows, draws the buttons, and runs a popup that
 * floats over the window. WrapRibbonLabel breaks a long label into two lines, and EscapeMnemonics
 * doubles "&" so it is shown as typed. TRibbonButton keeps the raw label: setLabel derives the
 * shown text from it, sizeHint sizes the button, and paintEvent draws menu lines itself. For
 * TRibbonPopup, popupAt sizes and places the popup, then installs an application-wide event filter
 * that closes it. hideEvent removes that filter, so the filter only watches while the popup is
 * shown.
 */
#include "platform/ribbon/ribbon_widgets.h"

#include <QFontMetrics>
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace scribane::ribbon {

namespace {

// The space left and right of a menu line's label.
constexpr int kMenuItemMargin = 10;
// The icons of large buttons and of menu lines.
constexpr int kLargeIconSize = 24;
constexpr int kSmallIconSize = 16;

} // namespace

QString WrapRibbonLabel(const QString& text, const QFontMetrics& metrics, int maxWidth)
{
    // A label that already fits is returned unchanged, spaces and all.
    if (metrics.horizontalAdvance(text) <= maxWidth)
        return text;
    int best = -1;
    int bestWidth = 0;
    // Each space is tried as the break; a break is scored by its wider half. For "Insert Page
    // Break", the first space gives "Insert" and "Page Break", the second "Insert Page" and
    // "Break"; the lower score wins, and a tie keeps the earlier space because of the strict "<".
    for (qsizetype i = text.indexOf(QLatin1Char(' ')); i >= 0; i = text.indexOf(QLatin1Char(' '), i + 1)) {
        const int width = std::max(metrics.horizontalAdvance(text.left(i)), metrics.horizontalAdvance(text.mid(i + 1)));
        if (best < 0 || width < bestWidth) {
            best = static_cast<int>(i);
            bestWidth = width;
        }
    }
    // With no space, the text stays on one line even though it is wider than maxWidth.
    if (best < 0)
        return text;
    // Only one space is replaced by a line break, so the result has at most two lines.
    return text.left(best) + QLatin1Char('\n') + text.mid(best + 1);
}

QString EscapeMnemonics(const QString& text)
{
    QString escaped = text;
    // "Find & Replace" becomes "Find && Replace", which the button shows as one literal ampersand
    // instead of underlining the next letter.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

// ---------------------------------------------------------------- TRibbonButton

TRibbonButton::TRibbonButton(const QString& name, TShape shape, QWidget* parent) : QToolButton(parent), FShape(shape)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    // A large button shows its icon (when it has one) above its label.
    setToolButtonStyle(shape == TShape::large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextOnly);
    setIconSize(shape == TShape::large ? QSize(kLargeIconSize, kLargeIconSize) : QSize(kSmallIconSize, kSmallIconSize));
    setAutoRaise(true);
    // Menu lines stretch to the width their layout gives them; the height of every shape stays at
    // its size hint.
    setSizePolicy(shape == TShape::menuItem ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TRibbonButton::setLabel(const QString& label)
{
    // FLabel keeps the label unwrapped and unescaped; label() returns it and menu lines paint from
    // it.
    FLabel = label;
    // Only large buttons wrap, at 84 pixels; a menu line stays on one line and is elided when
    // painted.
    const QString shown = FShape == TShape::large ? WrapRibbonLabel(label, fontMetrics(), 84) : label;
    setText(EscapeMnemonics(shown));
    // The size hint depends on the label, so the layout must ask for it again.
    updateGeometry();
}

QSize TRibbonButton::sizeHint() const
{
    // The room taken by an icon: none without one, 22 pixels on a menu line (16 + 6), 28 on a
    // large button (24 + 4).
    const int iconRoom = icon().isNull() ? 0 : (FShape == TShape::menuItem ? kSmallIconSize + 6 : kLargeIconSize + 4);
    // A menu line whose label is 100 pixels wide and which has an icon asks for 100 + 20 + 6 + 22
    // = 148 pixels.
    if (FShape == TShape::menuItem)
        // A few pixels more than the label: text widths round.
        return {fontMetrics().horizontalAdvance(FLabel) + 2 * kMenuItemMargin + 6 + iconRoom,
                std::max(fontMetrics().height(), kSmallIconSize) + 10};
    const QSize hint = QToolButton::sizeHint();
    // Room for the icon and two lines, whatever the label, so the buttons
    // line up.
    const int height = 2 * fontMetrics().lineSpacing() + 16 + iconRoom;
    // Large buttons are 10 pixels wider than Qt's own hint, and never narrower than 52.
    return {std::max(hint.width() + 10, 52), height};
}

void TRibbonButton::paintEvent(QPaintEvent* event)
{
    // Large buttons are drawn by QToolButton from the wrapped, escaped text that setLabel set.
    if (FShape != TShape::menuItem) {
        QToolButton::paintEvent(event);
        return;
    }
    // A line of a menu: the label on the left, as it stands.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The panel is drawn only while the line is hovered or pressed, as an auto-raised button does;
    // a disabled line is never highlighted.
    if (isEnabled() && (option.state & (QStyle::State_MouseOver | QStyle::State_Sunken)))
        painter.drawPrimitive(QStyle::PE_PanelButtonTool, option);
    QRect room = rect().adjusted(kMenuItemMargin, 0, -kMenuItemMargin, 0);
    if (!icon().isNull()) {
        const QRect iconRect(room.left(), (height() - kSmallIconSize) / 2, kSmallIconSize, kSmallIconSize);
        icon().paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // With the margin at 10, the icon covers x 10 to 25 and the label starts at 32, the 22
        // pixels that sizeHint reserves.
        room.setLeft(iconRect.right() + 7);
    }
    // The label is drawn from FLabel rather than from text(), so "&" is never doubled here.
    const QString shown = fontMetrics().elidedText(FLabel, Qt::ElideMiddle, room.width());
    style()->drawItemText(&painter, room, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown,
                          QPalette::ButtonText);
}

// ---------------------------------------------------------------- TRibbonPopup

TRibbonPopup::TRibbonPopup(const QString& name, QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    // Every close() below also frees the popup, so a pointer to it is stale once it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void TRibbonPopup::popupAt(const QPoint& globalPos)
{
    // The popup's size is settled first, so the clamping below uses its final width and height.
    adjustSize();
    QPoint pos = globalPos;
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect room = screen->availableGeometry();
        // A 300-pixel popup asked for at x 1800 on a screen whose right edge is 1919 moves to
        // 1619. At a point on no screen, it stays where it was asked for.
        pos.setX(std::max(room.left(), std::min(pos.x(), room.right() - width())));
        pos.setY(std::max(room.top(), std::min(pos.y(), room.bottom() - height())));
    }
    move(pos);
    // The filter watches the whole application, so it sees clicks and keys aimed at other widgets.
    qApp->installEventFilter(this);
    show();
}

void TRibbonPopup::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
}

bool TRibbonPopup::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A click outside closes the popup and goes on to where it was made.
        auto* widget = qobject_cast<QWidget*>(watched);
        // Clicks on the popup or on its children pass through; a click elsewhere closes it, but
        // the click is not consumed.
        if (widget && widget != this && !isAncestorOf(widget))
            close();
        break;
    }
    case QEvent::KeyPress:
        // Escape is consumed, so the focused editor never receives it.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        break;
    case QEvent::WindowDeactivate:
    case QEvent::Move:
    case QEvent::Resize:
        // Only the parent's top-level window counts; a popup without a parent never closes this
        // way.
        if (parentWidget() && watched == parentWidget()->window())
            close();
        break;
    default:
        break;
    }
    // The base filter returns false, so every event goes on to its target.
    return QFrame::eventFilter(watched, event);
}

} // namespace scribane::ribbon
