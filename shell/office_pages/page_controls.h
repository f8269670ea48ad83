#pragma once
// Small pieces the main window's pages share: making a named control with
// its caption and hint, the read-only help texts at the top of the pages,
// a drop-down list's item index as the settings store it, a check box's
// "ticked" (a grey box is not), and colours as the settings store them
// (0x00BBGGRR), a label that acts on a click, and the grid's painting held
// while rows change in bulk.

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTextEdit;
class QWidget;

namespace scribane {

// Gives `widget` its hint: the tool tip and the status-bar text.
void setHint(QWidget* widget, const QString& hint);

// A check box / label named `name` under `parent`.
QCheckBox* newCheckBox(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});
QLabel* newLabel(QWidget* parent, const char* name, const QString& caption);
// A push button named `name` under `parent`.
QPushButton* newButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});

// The help text at the top of a page: read-only, centred, borderless, on a
// sky-blue background, as high as its lines.
QTextEdit* newHelpText(QWidget* parent, const char* name, const QStringList& lines);

// Selects item `index`; an index outside the items leaves no choice.
void setItemIndex(QComboBox* combo, int index);

// Whether the box is ticked; the grey (mixed) state counts as not ticked.
bool ticked(const QCheckBox* box);

// A stored colour (0x00BBGGRR) and back.
QColor colorFromColorRef(int colorRef);
int colorRefFromColor(const QColor& color);

// Runs `action` when the left button is released over `widget` (a link
// label).
void onLeftClick(QWidget* widget, std::function<void()> action);

// Holds a widget's painting while rows change in bulk; gives it back as it
// was, also when the work raises.
class TUpdateBracket {
public:
    explicit TUpdateBracket(QWidget* widget);
    ~TUpdateBracket();
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    QWidget* FWidget;
    bool FWasEnabled;
};

} // namespace scribane
