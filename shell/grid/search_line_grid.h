#pragma once
// The search-line grid of the Actions page (myTree): one flat row per search
// line with the columns "N", "Find what" and "Replace with". Each row owns its
// line; the settings' SearchLines list only refers to the rows' lines.
//
// The grid sorts by a header click (ascending, then reversed; the rows
// themselves are reordered, and with them the job's lines), searches as the
// user types while not editing, edits the Find and Replace cells in place,
// moves rows by dragging (copies with Ctrl) and paints every second row light
// blue. Row commands, keyboard navigation and the option panel live in the
// main window, which reaches rows by position.
//
// The "N" column shows the row's position + 1 and can be neither edited nor
// focused: the focused cell is always a Find or Replace cell. Tab and
// Shift+Tab pressed in the grid or in its cell editor are reported through
// tabPressed (the window walks the cells); elsewhere they move the focus as
// usual. Drags carry the rows' lines in the serializer's binary form together
// with this process's id: rows dragged from another process are refused.

#include <QString>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

namespace scribane {

class TSearchLineBase;
class TSearchLine;

// One row: it owns its line (freed with the row).
class TGridRow : public QTreeWidgetItem {
public:
    explicit TGridRow(std::unique_ptr<TSearchLineBase> line);
    ~TGridRow() override;

    TSearchLineBase* searchLine() const { return FLine.get(); }
    // The line as the product's search line (null when it is another kind).
    TSearchLine* line() const;
    // Gives up the line (the row then shows nothing).
    std::unique_ptr<TSearchLineBase> takeLine();
    void setLine(std::unique_ptr<TSearchLineBase> line);

    // Has the row measured and drawn again (after its line changed).
    void repaint() { emitDataChanged(); }

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    std::unique_ptr<TSearchLineBase> FLine;
};

class TSearchLineGrid : public QTreeWidget {
    Q_OBJECT

public:
    enum Column { colNumber = 0, colFind = 1, colReplace = 2 };
    // The background of every second row (the platform's 16772846).
    static QColor oddRowColor();

    explicit TSearchLineGrid(QWidget* parent = nullptr);
    ~TSearchLineGrid() override;

    int rowCount() const;
    TGridRow* row(int position) const;
    int positionOf(const QTreeWidgetItem* row) const;
    // The row's line (null when the position is out of range or the row has
    // none).
    TSearchLine* lineAt(int position) const;

    // Appends or inserts a row owning `line`; returns it.
    TGridRow* appendRow(std::unique_ptr<TSearchLineBase> line);
    TGridRow* insertRow(int position, std::unique_ptr<TSearchLineBase> line);
    // Removes and frees the rows (and their lines).
    void deleteRow(int position);
    void clearRows();

    // The focused row (-1 when none) and column.
    int focusedRow() const;
    int focusedColumn() const;
    void setFocusedCell(int position, int column);
    // The selected rows' positions, top to bottom.
    QList<int> selectedRows() const;
    void selectRow(int position, bool selected = true);
    void clearRowSelection();

    // The column the grid is sorted by (-1: not sorted) and its direction.
    int sortColumn() const;
    Qt::SortOrder sortDirection() const;
    // A header click: sorts by "Find what" or "Replace with" (a further click
    // on the same header reverses), or stops sorting ("N", or outside every
    // column), leaving the rows as they are. The rows are sorted at the click
    // only: edited, added and dropped rows stay where they are, while the
    // sort column still chooses the column the incremental search reads.
    void headerClick(int column);

    // Whether a cell editor is open; starting and ending an edit (ending
    // takes the editor's text).
    bool isEditing() const;
    void editCell(int position, int column);
    void endEditing();

    // ---- handlers a window installs (empty: the grid's own way)
    // The row's height, given the default height of one text line.
    std::function<int(int position, int defaultHeight)> OnMeasureItem;
    // Narrows the part of a cell its text (and its cell editor) takes.
    std::function<void(int position, int column, QRect& contentRect)> OnBeforeCellPaint;
    // Draws over a painted cell (whole cell rectangle, without grid lines).
    std::function<void(QPainter& painter, int position, int column, const QRect& cellRect)> OnAfterCellPaint;
    // The new text of an edited cell (only when it differs from the old
    // one); in place of the grid's own assignment to the line.
    std::function<void(int position, int column, const QString& text)> OnNewText;

    // Whether a selected row is highlighted across the whole row (the
    // default) or only in the focused column.
    bool fullRowSelect() const;
    void setFullRowSelect(bool value);

    // Whether the keyboard is the grid's: it or its cell editor has the
    // focus, a cell is being edited, or the grid is handling a key it got.
    bool keyboardInGrid() const;

    // The incremental search text ("" when none); typing while not editing
    // adds to it, a pause or a key that is no text ends it.
    QString searchText() const;
    void clearSearchText();
    // Finds the first row (from the top) whose Find text (or Replace text
    // when sorted by "Replace with") contains `text`, ignoring case, focuses
    // and selects it; false when none does.
    bool incrementalSearch(const QString& text);

    // A row written to and read from the serializer's binary form (drag
    // copies and clipboard transfers of rows).
    static QByteArray saveRow(const TGridRow& row);
    static std::unique_ptr<TSearchLineBase> loadRow(const QByteArray& bytes);

    // Drops `rows` (positions, top to bottom) before or after `target`
    // (-1 or noWhere: at the end), copying or moving them; the dropped rows
    // are selected afterwards. Returns whether anything changed.
    enum class TAttachMode { before, after, noWhere };
    bool dropRows(const QList<int>& rows, int target, TAttachMode mode, bool copy);

    // The drag format: this process's id, the grid's identity and the rows'
    // positions and lines.
    static QString rowsMimeType();
    // The rows at `positions` in that format; the caller owns the result.
    QMimeData* rowsMimeData(const QList<int>& positions) const;

signals:
    // The focus moved to another row or cell (focus changing).
    void focusChanged();
    // The selection changed (myTreeChange).
    void selectionChangedByUser();
    // A cell's text was edited (the settings changed).
    void cellEdited(int position, int column);
    // The incremental search text changed (the label shows it).
    void searchTextChanged(const QString& text);
    // Rows were moved or copied by a drop.
    void rowsDropped();
    // Keys the window handles: Delete, and Tab / Shift+Tab.
    void deletePressed();
    void tabPressed(bool backwards);
    // The keyboard came to the grid or its cell editor from another control
    // of the window (myTreeEnter), or went from them to another control of
    // the window (myTreeExit); focus going to another window or nowhere is
    // neither.
    void entered();
    void left();
    // A cell editor is about to open on the row and column (myTreeEditing);
    // it closed taking its text (myTreeEdited) or dropping it (Escape,
    // myTreeEditCancelled).
    void editingStarted(int position, int column);
    void editingEnded();
    void editingCancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class TGridRow;
    friend class TGridRowDelegate;
    struct Private;
    std::unique_ptr<Private> d;

    // A Tab or Shift+Tab the grid or its editor received.
    void handleTab(bool backwards);
    // A text key typed while not editing.
    void typeSearchText(const QString& text);
    void noteCellEdited(const TGridRow* row, int column);
    // Inserts rows owning `lines` before or after `target` (null: at the
    // end); returns the new rows.
    QList<TGridRow*> insertLines(std::vector<std::unique_ptr<TSearchLineBase>> lines, TGridRow* target,
                                 TAttachMode mode);
    void selectDropped(const QList<TGridRow*>& rows);
    // The keyboard moved to `now`: entered or left when that crosses the
    // grid's edge within its window.
    void noteFocusMovedTo(QWidget* now);
    void noteEditorOpening(int position, int column);
    // Find and Replace share the width: (grid width - 30) / 2 each, but no
    // more than keeps the "N" column in view.
    void fitTextColumns();
};

} // namespace scribane
