#pragma once
// The ribbon's own widgets: buttons that never take the focus and show their
// label on up to two lines, and the popup that holds a gallery's items or the
// application menu. Used by TUIRibbon only.

#include <QFrame>
#include <QString>
#include <QToolButton>

#include <functional>

class QFontMetrics;

namespace scribane::ribbon {

// A label as a widget shows it: a text wider than `maxWidth` pixels with a
// space is split at the space that gives the narrower two lines.
QString WrapRibbonLabel(const QString& text, const QFontMetrics& metrics, int maxWidth);
// A text for a widget that reads "&" as a mnemonic: "&" doubled.
QString EscapeMnemonics(const QString& text);

// A text button that never takes the focus.
class TRibbonButton : public QToolButton {
    Q_OBJECT

public:
    enum class TShape { large, menuItem };
    TRibbonButton(const QString& name, TShape shape, QWidget* parent);
    // Shows `label` as it stands, "&" included: a large button on up to two
    // lines, a menu line on one, elided in the middle when it has no room.
    void setLabel(const QString& label);
    QString label() const { return FLabel; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TShape FShape;
    QString FLabel;
};

// A popup that never takes the focus or activates: the keyboard stays with
// the window's focused control (a cell editor stays open). It closes on
// Escape, on a click outside it, when its window is deactivated, moved or
// resized, or when one of its commands is chosen; it is freed when closed.
class TRibbonPopup : public QFrame {
    Q_OBJECT

public:
    explicit TRibbonPopup(const QString& name, QWidget* parent);
    // Shows the popup with its top left corner at `globalPos`, kept on the
    // screen.
    void popupAt(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

} // namespace scribane::ribbon
