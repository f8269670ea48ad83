// The format commands of TForm1 and the grid's format summary. A format
// command opens Word's Font, Paragraph, Style, Language or Frame dialog for
// the focused Find or Replace cell and keeps what the user chose in that
// side's formatting list; "Clear formatting" empties the list. A line with
// formatting gets a row of double height: the cell's text in the upper
// half, the summary of its formatting in the lower half.
#include "shell/main_window/main_form.h"

#include "jobmodel/search_line.h"
#include "officedialogs/office_dialog_arguments_list.h"
#include "officedialogs/word_dialogs.h"
#include "shell/grid/format_summary.h"
#include "shell/office_pages/page_controls.h"
#include "shell/grid/search_line_grid.h"

#include <QAction>
#include <QHeaderView>
#include <QPainter>

namespace scribane {

using officedialogs::IOfficeDialog;
using officedialogs::TOfficeDialogArguments;
using officedialogs::TOfficeDialogArgumentsList;
using officedialogs::TOfficeDialogCustomBase;

namespace {

// How far the summary stands in from the cell's left edge.
constexpr int kSummaryIndent = 8;
// Fixed height of the grid's header row, in pixels; buildFormatCommands sets it.
constexpr int kHeaderHeight = 20;

// Makes an action owned by the form, so Qt deletes it with the window, and tags it with the
// "Format" category. The hint becomes both the tool tip and the status tip; an empty hint, as for
// Frame, leaves both unset.
QAction* newFormatAction(TForm1* owner, const char* name, const QString& caption, const QString& hint)
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    action->setProperty("Category", QStringLiteral("Format"));
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    return action;
}

// A null line counts as having no formatting, so the measuring and painting handlers can pass
// lineAt's result without checking it first.
bool hasFormatChanges(const TSearchLine* line)
{
    return line && line->HasFormatChanges();
}

} // namespace

// ---------------------------------------------------------------- creation

void TForm1::buildFormatCommands()
{
    acnFormatFont = newFormatAction(this, "acnFormatFont", QStringLiteral("Font"),
                                    QStringLiteral("Find/replace font format"));
    acnFormatParagraph = newFormatAction(this, "acnFormatParagraph", QStringLiteral("Paragraph"),
                                         QStringLiteral("Find/replace paragraph format"));
    acnFormatStyle = newFormatAction(this, "acnFormatStyle", QStringLiteral("Style"),
                                     QStringLiteral("Find/replace style by name"));
    acnFormatLanguage = newFormatAction(this, "acnFormatLanguage", QStringLiteral("Language"),
                                        QStringLiteral("Find/replace language"));
    acnFormatFrame = newFormatAction(this, "acnFormatFrame", QStringLiteral("Frame"), QString());
    acnFormatClearAll = newFormatAction(this, "acnFormatClearAll", QStringLiteral("Clear formatting"),
                                        QStringLiteral("Clear formatting"));
    // Pairs each action with its handler so that one loop makes all six connections; every handler
    // then runs through runGuarded.
    const std::pair<QAction*, void (TForm1::*)()> handlers[] = {
        {acnFormatFont, &TForm1::acnFormatFontExecute},
        {acnFormatParagraph, &TForm1::acnFormatParagraphExecute},
        {acnFormatStyle, &TForm1::acnFormatStyleExecute},
        {acnFormatLanguage, &TForm1::acnFormatLanguageExecute},
        {acnFormatFrame, &TForm1::acnFormatFrameExecute},
        {acnFormatClearAll, &TForm1::acnFormatClearAllExecute},
    };
    // The init-capture copies the member pointer into the lambda, so each connection keeps its own
    // handler after the loop ends.
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this,
                [this, handler = handler] { runGuarded([this, handler] { (this->*handler)(); }); });

    // The product's grid: rows of their own height, the selection shown in
    // the focused column and blended with the row's colour, a white
    // background and a low header.
    myTree->setUniformRowHeights(false);
    myTree->setFullRowSelect(false);
    QPalette palette = myTree->palette();
    palette.setColor(QPalette::Base, Qt::white);
    // Only the Active and Inactive groups are changed, so the grid looks the same whether or not
    // the window has focus; the Disabled group keeps its colours.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        QColor highlight = palette.color(group, QPalette::Highlight);
        // An alpha of 80 out of 255 (about 31% opacity) lets the row's colour show through. The
        // highlighted text keeps the normal text colour so that it stays readable on the pale
        // blend.
        highlight.setAlpha(80);
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
    }
    myTree->setPalette(palette);
    myTree->header()->setFixedHeight(kHeaderHeight);
    // One line per cell: a text is cut, never wrapped (a new row never
    // starts multi-line).
    myTree->setWordWrap(false);
    // Each row's height comes from myTreeMeasureItem, which doubles it for a formatted line. This
    // works only because uniform row heights were turned off above.
    myTree->OnMeasureItem = [this](int position, int defaultHeight) {
        return myTreeMeasureItem(position, defaultHeight);
    };
    // Runs before a cell's text is painted; for a formatted line it shrinks the content rectangle
    // so that the text sits in the upper half.
    myTree->OnBeforeCellPaint = [this](int position, int column, QRect& contentRect) {
        myTreeBeforeCellPaint(position, column, contentRect);
    };
    // Runs after the cell is painted and draws the formatting summary in the lower half.
    myTree->OnAfterCellPaint = [this](QPainter& painter, int position, int column, const QRect& cellRect) {
        myTreeAfterCellPaint(painter, position, column, cellRect);
    };
    // Writes an edited cell's new text back to its line.
    myTree->OnNewText = [this](int position, int column, const QString& text) {
        myTreeNewText(position, column, text);
    };
}

// ---------------------------------------------------------------- commands

namespace {

template <typename D>
std::shared_ptr<IOfficeDialog> newDialog()
{
    return TOfficeDialogCustomBase::Create<D>();
}

} // namespace

// D selects the Word dialog class. The focused cell is checked before newDialog runs, because
// EditCellFormat's own check would come only after the dialog already exists.
template <typename D>
void TForm1::formatFocusedCell()
{
    // No dialog (and no Word started for it) where nothing can be formatted.
    if (!cellFormatList(myTree->focusedRow(), myTree->focusedColumn()))
        return;
    EditFocusedCellFormat(newDialog<D>());
}

void TForm1::acnFormatFontExecute() { formatFocusedCell<officedialogs::TWordDialogFormatFont>(); }
void TForm1::acnFormatParagraphExecute() { formatFocusedCell<officedialogs::TWordDialogFormatParagraph>(); }
void TForm1::acnFormatStyleExecute() { formatFocusedCell<officedialogs::TWordDialogFormatStyle>(); }
void TForm1::acnFormatLanguageExecute() { formatFocusedCell<officedialogs::TWordDialogFormatLanguage>(); }
void TForm1::acnFormatFrameExecute() { formatFocusedCell<officedialogs::TWordDialogFormatFrame>(); }
// A null dialog tells EditCellFormat to empty the cell's list instead of showing a dialog.
void TForm1::acnFormatClearAllExecute() { EditFocusedCellFormat(nullptr); }

// Gives the Find or Replace formatting list of the line at `row`. It returns null for a row
// without a line or for any other column, and callers read null as "this cell cannot be
// formatted".
TOfficeDialogArgumentsList* TForm1::cellFormatList(int row, int column) const
{
    TGridRow* node = myTree->row(row);
    TSearchLine* line = node ? node->line() : nullptr;
    if (!line)
        return nullptr;
    switch (column) {
    case TSearchLineGrid::colFind:
        return line->SearchOfficeDlgAttr();
    case TSearchLineGrid::colReplace:
        return line->ReplaceOfficeDlgAttr();
    default:
        return nullptr;
    }
}

void TForm1::EditFocusedCellFormat(const std::shared_ptr<IOfficeDialog>& dialog)
{
    EditCellFormat(myTree->focusedRow(), myTree->focusedColumn(), dialog);
}

// Either shows the dialog on the cell's list or, when dialog is null, clears that list. The
// settings are marked changed only if something actually changed.
void TForm1::EditCellFormat(int row, int column, const std::shared_ptr<IOfficeDialog>& dialog)
{
    TOfficeDialogArgumentsList* list = cellFormatList(row, column);
    if (!list)
        return;
    // row(row) cannot be null here, because cellFormatList has just found a line in it.
    const TSearchLine* line = myTree->row(row)->line();
    // Whatever the dialog does, the grid is updated again and the window
    // comes back to the front.
    struct TRestore {
        // Its destructor compares the line pointer, so a row that no longer holds this line is not
        // repainted.
        TForm1& form;
        int row;
        const TSearchLine* line;
        ~TRestore()
        {
            TGridRow* node = form.myTree->row(row);
            if (node && node->line() == line)
                node->repaint();
        }
    };
    // Declared before both branches, so its destructor runs last, after TRestore and the bracket,
    // and it still runs when the dialog throws.
    struct TForeground {
        TForm1& form;
        ~TForeground()
        {
            form.raise();
            ForceForegroundWindow(&form);
        }
    } foreground{*this};

    bool changed = false;
    if (dialog) {
        TOfficeDialogArguments* arguments = list->GetArguments(dialog->ArgumentsClass());
        // Sends the window behind so that Word's dialog shows in front; TForeground brings the
        // window back afterwards.
        lower();
        TUpdateBracket bracket(myTree);
        // Declared after the bracket, so it is destroyed first and the repaint is requested while
        // the bracket is still open.
        TRestore restore{*this, row, line};
        changed = ShowOfficeDialog(*dialog, arguments);
    } else {
        TUpdateBracket bracket(myTree);
        TRestore restore{*this, row, line};
        // Clearing counts as a change only if the list held something: a Count() of 3 gives true,
        // a Count() of 0 gives false and leaves hasChanged alone.
        changed = list->Count() > 0;
        list->Clear();
    }
    // The change is saved with the settings.
    if (changed)
        SethasChanged(true);
}

// Loads the stored arguments into the dialog and writes them back only when the user confirms with
// OK, so a cancelled dialog leaves them untouched. The result is true only for OK, even when
// arguments is null.
bool TForm1::ShowOfficeDialog(IOfficeDialog& dialog, TOfficeDialogArguments* arguments)
{
    if (arguments)
        dialog.ImportArguments(*arguments);
    const bool ok = dialog.ShowModal() == mrOk;
    if (ok && arguments)
        dialog.ExportArguments(*arguments);
    return ok;
}

// Restores a minimized window before activating it. The return value says whether the window
// really became active, since the windowing system may refuse activation.
bool TForm1::ForceForegroundWindow(QWidget* window)
{
    if (!window)
        return false;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    if (window->isActiveWindow())
        return true;
    window->raise();
    window->activateWindow();
    return window->isActiveWindow();
}

// ---------------------------------------------------------------- the grid's handlers

int TForm1::myTreeMeasureItem(int position, int defaultHeight) const
{
    // A formatted line gets room for two text lines: a default height of 20 gives 40.
    return hasFormatChanges(myTree->lineAt(position)) ? 2 * defaultHeight : defaultHeight;
}

void TForm1::myTreeBeforeCellPaint(int position, int column, QRect& contentRect) const
{
    // The number column keeps its full content rectangle. Every other cell of a formatted line
    // gets only the upper half, so a height of 40 becomes 20.
    if (column != TSearchLineGrid::colNumber && hasFormatChanges(myTree->lineAt(position)))
        contentRect.setHeight(contentRect.height() / 2);
}

// Returns an empty text for a line without formatting and for columns other than Find and Replace;
// myTreeAfterCellPaint then draws nothing.
QString TForm1::cellFormatSummary(int row, int column) const
{
    const TSearchLine* line = myTree->lineAt(row);
    if (!hasFormatChanges(line))
        return {};
    switch (column) {
    case TSearchLineGrid::colFind:
        return FormatSummary(line->SearchOfficeDlgAttrOrNull());
    case TSearchLineGrid::colReplace:
        return FormatSummary(line->ReplaceOfficeDlgAttrOrNull());
    default:
        return {};
    }
}

void TForm1::myTreeAfterCellPaint(QPainter& painter, int position, int column, const QRect& cellRect) const
{
    const QString summary = cellFormatSummary(position, column);
    if (summary.isEmpty())
        return;
    // The summary area is the cell's lower half, indented by kSummaryIndent: a cell at x 0, y 40
    // with height 40 gives an area starting at x 8, y 60.
    QRect area = cellRect;
    area.setLeft(cellRect.left() + kSummaryIndent);
    area.setTop(cellRect.top() + cellRect.height() / 2);
    // Transparent mode keeps the cell's selection or background colour visible behind the summary.
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(myTree->palette().color(QPalette::Text));
    painter.setFont(myTree->font());
    // ElideAtWord shortens the summary to the area's width so that it fits on its single line.
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     ElideAtWord(summary, area.width(), painter.fontMetrics()));
}

// Text typed in Find or Replace goes into the line's box. A row with a line is repainted for any
// column, and hasChanged is set even for a row without a line.
void TForm1::myTreeNewText(int position, int column, const QString& text)
{
    TGridRow* node = myTree->row(position);
    if (TSearchLineBase* line = node ? node->searchLine() : nullptr) {
        if (column == TSearchLineGrid::colFind)
            line->SetSearch_Box(text);
        else if (column == TSearchLineGrid::colReplace)
            line->SetReplace_Box(text);
        node->repaint();
    }
    SethasChanged(true);
}

} // namespace scribane
