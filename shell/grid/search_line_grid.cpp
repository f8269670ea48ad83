/*
 * Shows a list of search lines as a three-column tree widget: a computed row number, the Find text
 * and the Replace text, with each row owning its line. Rows read and write their line through data
 * and setData, and hand edits to the OnNewText callback when one is set. A delegate paints,
 * measures and edits cells and routes Tab in the editor back to the grid. Private state holds the
 * sort column and direction, the type-ahead text with its clock and timer, and editing flags that
 * turn editor opening and closing into editingStarted, editingEnded or editingCancelled. Drag and
 * drop serializes rows into a payload tagged with the process id and grid address: drops from this
 * grid move or copy rows, and drops from another grid of the same process always copy.
 */
#include "shell/grid/search_line_grid.h"

#include "foundation/threads/messages.h"
#include "jobmodel/search_line.h"
#include "persistence/object_creation.h"
#include "persistence/object_loader.h"
#include "persistence/object_saver.h"
#include "platform/rtl/exception.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace scribane {

namespace {

// Starting widths in pixels; fitTextColumns later gives both text columns a shared width on each
// resize, while N keeps this one.
constexpr int kNumberColumnWidth = 50;
constexpr int kTextColumnWidth = 250;

// Only plain Tab or Shift+Tab counts; Tab with Ctrl, Alt or Meta is left to the normal key
// handling.
bool isTabKey(const QKeyEvent* key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
}

// Shift+Tab may arrive as Key_Backtab or as Key_Tab with Shift, and either means backwards;
// callers test isTabKey first, so Shift on other keys never reaches here.
bool isBackTab(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
}

// A modifier pressed alone neither adds to nor clears the type-ahead text, because keyPressEvent
// hands these keys to the base before clearSearchText.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// Text a key adds to the incremental search: printable characters typed
// without Ctrl, Alt or Meta.
QString searchTextOf(const QKeyEvent* key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString text = key->text();
    if (text.isEmpty())
        return {};
    // One non-printable character rejects the whole text, so keys such as Enter or Escape, whose
    // text is a control character, fall through to the normal key handling.
    for (QChar c : text)
        if (!c.isPrint())
            return {};
    return text;
}

} // namespace

// ---------------------------------------------------------------- rows

TGridRow::TGridRow(std::unique_ptr<TSearchLineBase> line) : FLine(std::move(line))
{
    // No ItemIsDropEnabled here: dropEvent works out where a drop lands from the cursor position
    // and the row under it.
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled |
             Qt::ItemNeverHasChildren);
}

TGridRow::~TGridRow()
{
    // The row owns its line: the line goes with it.
    FLine.reset();
}

// Null when the row has no line or when its line is not a TSearchLine, since qobject_cast fails
// for other TSearchLineBase types.
TSearchLine* TGridRow::line() const
{
    return qobject_cast<TSearchLine*>(FLine.get());
}

// The row is left without a line and shows empty cells; emitDataChanged makes the view repaint
// them. The caller now owns the line.
std::unique_ptr<TSearchLineBase> TGridRow::takeLine()
{
    std::unique_ptr<TSearchLineBase> line = std::move(FLine);
    emitDataChanged();
    return line;
}

// Assigning to the unique_ptr destroys any line the row held before.
void TGridRow::setLine(std::unique_ptr<TSearchLineBase> line)
{
    FLine = std::move(line);
    emitDataChanged();
}

// Display and edit values are computed from the line on every call and never stored in the item;
// other roles use the item's own storage.
QVariant TGridRow::data(int column, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QTreeWidgetItem::data(column, role);
    switch (column) {
    case TSearchLineGrid::colNumber: {
        auto* grid = static_cast<TSearchLineGrid*>(treeWidget());
        if (!grid)
            return QString();
        // The number is the 1-based position, recomputed on each call, so it follows moves and
        // sorts: the third row shows "3". A row outside any grid shows nothing.
        return QString::number(grid->positionOf(this) + 1);
    }
    case TSearchLineGrid::colFind:
        return FLine ? FLine->Search_Box() : QString();
    case TSearchLineGrid::colReplace:
        return FLine ? FLine->Replace_Box() : QString();
    default:
        return QString();
    }
}

void TGridRow::setData(int column, int role, const QVariant& value)
{
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        QTreeWidgetItem::setData(column, role, value);
        return;
    }
    if (!FLine || (column != TSearchLineGrid::colFind && column != TSearchLineGrid::colReplace))
        return;
    const QString text = value.toString();
    // Unchanged text returns here: no callback runs and no cellEdited is emitted, e.g. when an
    // editor is closed with its text untouched.
    if (text == (column == TSearchLineGrid::colFind ? FLine->Search_Box() : FLine->Replace_Box()))
        return;
    auto* grid = static_cast<TSearchLineGrid*>(treeWidget());
    // With OnNewText set, the callback gets the row position, column and text and decides how the
    // line changes; the row neither writes the line nor emits dataChanged itself.
    if (grid && grid->OnNewText) {
        grid->OnNewText(grid->positionOf(this), column, text);
    } else {
        if (column == TSearchLineGrid::colFind)
            FLine->SetSearch_Box(text);
        else
            FLine->SetReplace_Box(text);
        emitDataChanged();
    }
    // cellEdited goes out whichever path stored the text.
    if (grid)
        grid->noteCellEdited(this, column);
}

// Used by sortItems. Two rows without a line compare equal, and a row without a line comes before
// one with a line.
bool TGridRow::operator<(const QTreeWidgetItem& other) const
{
    const auto& that = static_cast<const TGridRow&>(other);
    const TSearchLineBase* mine = FLine.get();
    const TSearchLineBase* theirs = that.FLine.get();
    // A row without a line sorts first.
    if (!mine || !theirs)
        return !mine && theirs;
    // Outside a tree widget the Find column is compared.
    const int column = treeWidget() ? treeWidget()->sortColumn() : TSearchLineGrid::colFind;
    if (column == TSearchLineGrid::colFind)
        return QString::compare(mine->Search_Box(), theirs->Search_Box(), Qt::CaseSensitive) < 0;
    if (column == TSearchLineGrid::colReplace)
        return QString::compare(mine->Replace_Box(), theirs->Replace_Box(), Qt::CaseSensitive) < 0;
    // Any other column compares all rows as equal.
    return false;
}

// ---------------------------------------------------------------- cell editor

// Edits the Find and Replace cells (never "N"); Tab and Shift+Tab in the
// editor go to the grid, which walks the cells.
class TGridRowDelegate : public QStyledItemDelegate {
public:
    // Parented to the grid, so the grid's QObject tree deletes the delegate.
    explicit TGridRowDelegate(TSearchLineGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Returning null means no editor opens on the N column.
        if (index.column() == TSearchLineGrid::colNumber)
            return nullptr;
        // Called before the editor exists, so editingStarted is emitted ahead of any editor event.
        FGrid->noteEditorOpening(index.row(), index.column());
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Remembered so endEditing can commit and close it; the QPointer turns null once the
        // editor widget is destroyed.
        FEditor = editor;
        return editor;
    }

    // The most recently created editor, or null once that widget is gone.
    QWidget* editor() const { return FEditor; }

    // The row's height as the window measures it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // OnMeasureItem receives the row and the default height and returns the height to use;
        // with uniform row heights the view may ask for one row and apply it to all.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (FGrid->OnMeasureItem)
            size.setHeight(FGrid->OnMeasureItem(index.row(), size.height()));
        return size;
    }

    // The editor covers the cell's text part only.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        // The same callback that narrows the painted text part narrows the editor, so the editor
        // sits over the text it edits.
        QStyleOptionViewItem opt = option;
        if (FGrid->OnBeforeCellPaint)
            FGrid->OnBeforeCellPaint(index.row(), index.column(), opt.rect);
        QStyledItemDelegate::updateEditorGeometry(editor, opt, index);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        // Without whole-row selection only the focused column (the Find
        // column while no cell has the focus) shows a row as selected.
        if (!FGrid->fullRowSelect() && index.column() != FGrid->focusedColumn())
            opt.state &= ~QStyle::State_Selected;
        // The full cell is kept for the background pass and for OnAfterCellPaint.
        const QRect cell = opt.rect;
        QRect content = cell;
        if (FGrid->OnBeforeCellPaint)
            FGrid->OnBeforeCellPaint(index.row(), index.column(), content);
        // The callback left the rect unchanged: the default painting serves.
        if (content == cell) {
            QStyledItemDelegate::paint(painter, opt, index);
        } else {
            // The background and selection fill the whole cell, the text
            // goes into the content part.
            QStyleOptionViewItem back = opt;
            initStyleOption(&back, index);
            // First pass: background, selection and focus over the whole cell, with the text left
            // out.
            back.text.clear();
            QStyle* style = FGrid->style();
            style->drawControl(QStyle::CE_ItemViewItem, &back, painter, FGrid);
            QStyleOptionViewItem text = opt;
            initStyleOption(&text, index);
            text.rect = content;
            // Second pass: text only, in the content part. Selection and focus state are cleared
            // so the style does not paint a highlight or focus frame over the smaller rect, and a
            // selected cell gets HighlightedText so its text stays readable on the highlight from
            // the first pass.
            text.backgroundBrush = Qt::NoBrush;
            const bool selected = text.state.testFlag(QStyle::State_Selected);
            text.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
            if (selected)
                text.palette.setColor(QPalette::Text, text.palette.color(QPalette::HighlightedText));
            style->drawControl(QStyle::CE_ItemViewItem, &text, painter, FGrid);
        }
        if (FGrid->OnAfterCellPaint) {
            // Save and restore keep pen, brush or clip changes made by the callback out of the
            // painting of later cells.
            painter->save();
            FGrid->OnAfterCellPaint(*painter, index.row(), index.column(), cell);
            painter->restore();
        }
    }

protected:
    // The delegate filters its editors' events; a Tab key is swallowed here so the editor never
    // sees it, and the grid emits tabPressed instead of the default move to the next cell.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (isTabKey(key)) {
                FGrid->handleTab(isBackTab(key));
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    TSearchLineGrid* FGrid;
    mutable QPointer<QWidget> FEditor;
};

// ---------------------------------------------------------------- grid

struct TSearchLineGrid::Private {
    // Owned through its QObject parent, the grid.
    TGridRowDelegate* delegate = nullptr;
    // -1 means no sort column; headerClick sets it, and incrementalSearch uses it to pick the
    // column it searches.
    int sortColumn = -1;
    Qt::SortOrder sortDirection = Qt::AscendingOrder;
    // Type-ahead text; searchClock measures the pause between keys and searchTimer clears the text
    // once a pause has passed.
    QString searchText;
    QElapsedTimer searchClock;
    QTimer searchTimer;
    // Above zero while Tab or Delete is being handled, so keyboardInGrid reports true even if a
    // handler moves the focus away; a count allows nested handling.
    int handlingKey = 0;
    // The keyboard is in the grid or its editor; an editor is open, and its
    // text was taken.
    bool keyboardInside = false;
    bool editing = false;
    bool committed = false;
    bool fullRowSelect = true;
};

QColor TSearchLineGrid::oddRowColor()
{
    // 16772846 is $FFEEEE in blue-green-red order.
    return QColor(238, 238, 255);
}

// A private format: only readDraggedRows understands it, and drags without it are refused.
QString TSearchLineGrid::rowsMimeType()
{
    return QStringLiteral("application/x-scribane-search-lines");
}

TSearchLineGrid::TSearchLineGrid(QWidget* parent) : QTreeWidget(parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("myTree"));
    setColumnCount(3);
    setHeaderLabels({QStringLiteral("N"), QStringLiteral("Find what"), QStringLiteral("Replace with")});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    // Tab never moves between cells by itself; event() catches it and emits tabPressed.
    setTabKeyNavigation(false);
    // Automatic sorting is off, so edits never re-sort the rows; headerClick sorts once per click.
    setSortingEnabled(false);
    setAutoScroll(true);

    QHeaderView* head = header();
    head->setStretchLastSection(false);
    head->setSectionsClickable(true);
    head->setSectionsMovable(true);
    head->setSortIndicatorShown(true);
    // No indicator at the start, matching a sortColumn of -1.
    head->setSortIndicator(-1, Qt::AscendingOrder);
    head->setSectionResizeMode(QHeaderView::Interactive);
    setColumnWidth(colNumber, kNumberColumnWidth);
    setColumnWidth(colFind, kTextColumnWidth);
    setColumnWidth(colReplace, kTextColumnWidth);
    // Clicks on a section sort; clicks on the header past the last section are caught by the event
    // filter installed next.
    connect(head, &QHeaderView::sectionClicked, this, [this](int section) { headerClick(section); });
    head->viewport()->installEventFilter(this);

    // setItemDelegate does not take ownership; the delegate's parent is the grid.
    d->delegate = new TGridRowDelegate(this);
    setItemDelegate(d->delegate);

    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);

    // Single-shot: the text is cleared once, after one pause with no typing.
    d->searchTimer.setSingleShot(true);
    connect(&d->searchTimer, &QTimer::timeout, this, [this] { clearSearchText(); });

    // The vertical scroll bar coming or going changes the room for the columns.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        // Refits only while the grid is visible; resizeEvent refits on every resize.
        if (isVisible())
            fitTextColumns();
    });

    // Forwarded for every change the selection model reports, whichever code or user action caused
    // it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit selectionChangedByUser(); });
    // Focus moves anywhere in the application reach noteFocusMovedTo, which filters them down to
    // entering and leaving this grid.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { noteFocusMovedTo(now); });
}

TSearchLineGrid::~TSearchLineGrid()
{
    // Focus moves while the widgets go are no business of the grid any more.
    disconnect(qApp, nullptr, this, nullptr);
    // The rows (and with them their lines) go before the private part.
    QSignalBlocker block(this);
    // With the blocker in place, signals the grid emits while its rows are deleted reach no
    // receiver.
    clear();
}

int TSearchLineGrid::rowCount() const
{
    return topLevelItemCount();
}

TGridRow* TSearchLineGrid::row(int position) const
{
    // Out-of-range positions give null, which callers treat as "no row".
    if (position < 0 || position >= topLevelItemCount())
        return nullptr;
    return static_cast<TGridRow*>(topLevelItem(position));
}

int TSearchLineGrid::positionOf(const QTreeWidgetItem* row) const
{
    // -1 for null or for an item of another widget; otherwise the top-level index.
    if (!row || row->treeWidget() != this)
        return -1;
    return indexFromItem(row).row();
}

TSearchLine* TSearchLineGrid::lineAt(int position) const
{
    TGridRow* r = row(position);
    return r ? r->line() : nullptr;
}

TGridRow* TSearchLineGrid::appendRow(std::unique_ptr<TSearchLineBase> line)
{
    // The grid owns the new row, and the row owns the line.
    auto* r = new TGridRow(std::move(line));
    addTopLevelItem(r);
    return r;
}

TGridRow* TSearchLineGrid::insertRow(int position, std::unique_ptr<TSearchLineBase> line)
{
    auto* r = new TGridRow(std::move(line));
    // The position is clamped: -5 inserts first, and 99 with four rows appends as the fifth.
    insertTopLevelItem(std::clamp(position, 0, rowCount()), r);
    return r;
}

void TSearchLineGrid::deleteRow(int position)
{
    if (position >= 0 && position < rowCount())
        delete takeTopLevelItem(position);
}

void TSearchLineGrid::clearRows()
{
    clear();
}

int TSearchLineGrid::focusedRow() const
{
    // -1 when no item is current.
    return currentItem() ? positionOf(currentItem()) : -1;
}

int TSearchLineGrid::focusedColumn() const
{
    // Falls back to Find when nothing is current; the delegate's paint uses this to decide where a
    // selection shows.
    return currentIndex().isValid() ? currentColumn() : colFind;
}

void TSearchLineGrid::setFocusedCell(int position, int column)
{
    TGridRow* r = row(position);
    if (!r) {
        // An invalid position clears the current cell and leaves the selection as it is.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    // Focus is not selection: the focused row keeps its selection state.
    selectionModel()->setCurrentIndex(indexFromItem(r, std::clamp(column, int(colFind), int(colReplace))),
                                      QItemSelectionModel::NoUpdate);
}

QList<int> TSearchLineGrid::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    // Ascending, whatever order the rows were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TSearchLineGrid::selectRow(int position, bool selected)
{
    if (TGridRow* r = row(position))
        r->setSelected(selected);
}

void TSearchLineGrid::clearRowSelection()
{
    clearSelection();
}

int TSearchLineGrid::sortColumn() const
{
    return d->sortColumn;
}

Qt::SortOrder TSearchLineGrid::sortDirection() const
{
    return d->sortDirection;
}

void TSearchLineGrid::headerClick(int column)
{
    if (column != colFind && column != colReplace) {
        // "N" or outside every column: the rows stay as they are.
        d->sortColumn = -1;
        d->sortDirection = Qt::AscendingOrder;
        header()->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    // Clicking the same column flips the direction and a new column starts ascending: Find, Find,
    // Replace gives ascending, descending, then ascending on Replace.
    if (d->sortColumn == column)
        d->sortDirection = d->sortDirection == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        d->sortDirection = Qt::AscendingOrder;
    d->sortColumn = column;
    // The editor is committed and closed before the rows move, so its text is stored first.
    if (isEditing())
        endEditing();
    // Reorders the rows themselves (selection and focus follow them); the
    // grid does not sort again by itself, so later edits stay where they are.
    sortItems(column, d->sortDirection);
}

bool TSearchLineGrid::fullRowSelect() const
{
    return d->fullRowSelect;
}

void TSearchLineGrid::setFullRowSelect(bool value)
{
    d->fullRowSelect = value;
    // A repaint is needed because the delegate reads this flag while painting.
    viewport()->update();
}

bool TSearchLineGrid::isEditing() const
{
    return state() == QAbstractItemView::EditingState;
}

void TSearchLineGrid::editCell(int position, int column)
{
    TGridRow* r = row(position);
    // Ignored without a row, outside the Find and Replace columns, or while an editor is already
    // open.
    if (!r || column < colFind || column > colReplace || isEditing())
        return;
    const QModelIndex index = indexFromItem(r, column);
    // The cell becomes current without changing the selection, and is scrolled into view before
    // the editor opens.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
    edit(index);
}

void TSearchLineGrid::endEditing()
{
    if (!isEditing())
        return;
    QWidget* editor = d->delegate->editor();
    // The view still reports editing but the editor widget is gone: only the state is reset.
    if (!editor) {
        setState(QAbstractItemView::NoState);
        return;
    }
    // Read before closing, since closing destroys the editor; if the editor had the focus it goes
    // back to the grid, keeping the keyboard there.
    const bool hadFocus = editor->hasFocus();
    // Writes the text through setData and marks the edit committed, so closeEditor emits
    // editingEnded.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (hadFocus)
        setFocus();
}

bool TSearchLineGrid::keyboardInGrid() const
{
    // True during Tab or Delete handling, while an editor is open, or when the grid or one of its
    // children has the focus.
    if (d->handlingKey > 0 || isEditing() || hasFocus())
        return true;
    QWidget* focus = QApplication::focusWidget();
    return focus && isAncestorOf(focus);
}

QString TSearchLineGrid::searchText() const
{
    return d->searchText;
}

void TSearchLineGrid::clearSearchText()
{
    // The timer always stops; the signal goes out only when there was text to clear.
    d->searchTimer.stop();
    if (d->searchText.isEmpty())
        return;
    d->searchText.clear();
    emit searchTextChanged(QString());
}

void TSearchLineGrid::typeSearchText(const QString& text)
{
    const int pause = QApplication::keyboardInputInterval();
    // A pause longer than the platform's keyboard input interval starts a new word: with 400 ms,
    // "f" then "o" 100 ms later gives "fo", while "o" after 500 ms gives "o".
    if (d->searchClock.isValid() && d->searchClock.elapsed() > pause)
        d->searchText.clear();
    d->searchClock.restart();
    d->searchText += text;
    // Restarted on each key, so the text is also cleared, with an empty searchTextChanged, after
    // one interval of no typing.
    d->searchTimer.start(pause);
    emit searchTextChanged(d->searchText);
    incrementalSearch(d->searchText);
}

// Finds the first row from the top whose text contains the search text, ignoring case ("ab"
// matches "xAby"), and makes it current and the only selected row. Empty text or no match leaves
// the selection alone.
bool TSearchLineGrid::incrementalSearch(const QString& text)
{
    if (text.isEmpty())
        return false;
    // The Replace texts are searched only while Replace is the sort column; otherwise the Find
    // texts.
    const bool inReplace = d->sortColumn == colReplace;
    for (int i = 0; i < rowCount(); ++i) {
        const TSearchLineBase* line = row(i)->searchLine();
        if (!line)
            continue;
        const QString hay = inReplace ? line->Replace_Box() : line->Search_Box();
        if (!hay.contains(text, Qt::CaseInsensitive))
            continue;
        // The current column is kept unless there is none or it lies before Find.
        const int column = currentIndex().isValid() && currentColumn() >= colFind ? currentColumn() : colFind;
        const QModelIndex index = indexFromItem(row(i), column);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
        return true;
    }
    return false;
}

void TSearchLineGrid::noteCellEdited(const TGridRow* r, int column)
{
    emit cellEdited(positionOf(r), column);
}

void TSearchLineGrid::handleTab(bool backwards)
{
    // Done's destructor lowers the count again even if a slot connected to tabPressed throws.
    ++d->handlingKey;
    struct Done {
        int& count;
        ~Done() { --count; }
    } done{d->handlingKey};
    // The grid moves no cell itself: receivers of tabPressed do, and the type-ahead text is
    // dropped first.
    clearSearchText();
    emit tabPressed(backwards);
}

// ---------------------------------------------------------------- serialized rows

QByteArray TSearchLineGrid::saveRow(const TGridRow& row)
{
    // A row without a line gives empty bytes, which loadRow turns back into no line.
    TSearchLineBase* line = row.searchLine();
    if (!line)
        return {};
    return SaveToBytes(*line, smBinary, TSerializationFlags());
}

std::unique_ptr<TSearchLineBase> TSearchLineGrid::loadRow(const QByteArray& bytes)
{
    // Empty bytes give a null line, so a lineless row stays lineless after a copy.
    if (bytes.isEmpty())
        return nullptr;
    // QBuffer needs a non-const array, so it reads a copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<TSerializableObject> object = LoadFromStream<TSearchLineBase>(buffer);
    if (!object)
        return nullptr;
    // Ownership moves to the result only after the cast succeeds; any other object is destroyed
    // when the function returns.
    if (auto* line = qobject_cast<TSearchLineBase*>(object.get())) {
        object.release();
        return std::unique_ptr<TSearchLineBase>(line);
    }
    // Not a search line: the row shows nothing rather than a foreign object.
    return nullptr;
}

// ---------------------------------------------------------------- dropping

QList<TGridRow*> TSearchLineGrid::insertLines(std::vector<std::unique_ptr<TSearchLineBase>> lines, TGridRow* target,
                                              TAttachMode mode)
{
    // Rows go at the end by default, or before or after the target: with the target at position 2
    // and after, the lines land at 3, 4 and so on, in their given order. A null line still becomes
    // an empty row.
    int at = rowCount();
    if (target && mode != TAttachMode::noWhere)
        at = positionOf(target) + (mode == TAttachMode::after ? 1 : 0);
    QList<TGridRow*> rows;
    for (auto& line : lines) {
        rows.append(insertRow(at, std::move(line)));
        ++at;
    }
    return rows;
}

void TSearchLineGrid::selectDropped(const QList<TGridRow*>& rows)
{
    if (rows.isEmpty())
        return;
    // The dropped rows become the whole selection and the first one becomes current in the current
    // column, or in Find when none is usable.
    clearSelection();
    for (TGridRow* r : rows)
        r->setSelected(true);
    const int column = currentIndex().isValid() && currentColumn() >= colFind ? currentColumn() : colFind;
    selectionModel()->setCurrentIndex(indexFromItem(rows.first(), column), QItemSelectionModel::NoUpdate);
}

bool TSearchLineGrid::dropRows(const QList<int>& rows, int target, TAttachMode mode, bool copy)
{
    QList<TGridRow*> sources;
    // Out-of-range and repeated positions are dropped, and the rows are ordered by position so a
    // move keeps their relative order.
    for (int position : rows)
        if (TGridRow* r = row(position))
            if (!sources.contains(r))
                sources.append(r);
    if (sources.isEmpty())
        return false;
    std::sort(sources.begin(), sources.end(),
              [this](const TGridRow* a, const TGridRow* b) { return positionOf(a) < positionOf(b); });
    TGridRow* targetRow = mode == TAttachMode::noWhere ? nullptr : row(target);
    // A missing target row means the rows go to the end.
    if (!targetRow)
        mode = TAttachMode::noWhere;

    // The editor is committed and closed before rows are copied or taken out.
    if (isEditing())
        endEditing();

    if (copy) {
        // Each copy is written and read back, so it has a line of its own.
        std::vector<std::unique_ptr<TSearchLineBase>> lines;
        for (TGridRow* r : sources)
            lines.push_back(loadRow(saveRow(*r)));
        selectDropped(insertLines(std::move(lines), targetRow, mode));
        return true;
    }

    // A move onto one of the moved rows leaves that row in place and
    // gathers the others around it.
    sources.removeAll(targetRow);
    // Worked example: rows A B C D E, moving B and D before D. D is removed from the sources, B is
    // taken out (A C D E), D is at 2, and B goes in at 2: A C B D E. With after instead, B goes in
    // at 3: A C D B E.
    if (sources.isEmpty())
        return false;
    QList<TGridRow*> before;
    // A snapshot of the order, so the result reports whether anything actually moved: moving B
    // before C in A B C gives A B C again and returns false.
    for (int i = 0; i < rowCount(); ++i)
        before.append(row(i));

    for (TGridRow* r : sources)
        takeTopLevelItem(positionOf(r));
    int at = rowCount();
    if (targetRow)
        at = positionOf(targetRow) + (mode == TAttachMode::after ? 1 : 0);
    for (TGridRow* r : sources)
        insertTopLevelItem(at++, r);
    selectDropped(sources);

    for (int i = 0; i < rowCount(); ++i)
        if (row(i) != before.at(i))
            return true;
    return false;
}

QStringList TSearchLineGrid::mimeTypes() const
{
    // Only the grid's own format is offered and accepted.
    return {rowsMimeType()};
}

// Called by startDrag with the selected items; their positions are packed by rowsMimeData.
QMimeData* TSearchLineGrid::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    QList<int> positions;
    for (const QTreeWidgetItem* item : items)
        positions.append(positionOf(item));
    return rowsMimeData(positions);
}

QMimeData* TSearchLineGrid::rowsMimeData(const QList<int>& positions) const
{
    QList<int> rows;
    for (int position : positions)
        if (row(position) && !rows.contains(position))
            rows.append(position);
    std::sort(rows.begin(), rows.end());
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // Layout: process id, grid address and row count, then a position and the serialized line for
    // each row. Readers accept only payloads of this process and use the address to tell this grid
    // from others.
    out << qint64(QCoreApplication::applicationPid()) << quint64(reinterpret_cast<quintptr>(this))
        << qint32(rows.size());
    for (int position : rows)
        out << qint32(position) << saveRow(*row(position));
    auto* data = new QMimeData;
    data->setData(rowsMimeType(), payload);
    return data;
}

namespace {

struct TDraggedRows {
    // valid stays false for payloads of another process or a stream that breaks; positions and
    // lines are parallel lists, one entry per row.
    bool valid = false;
    bool fromThisGrid = false;
    QList<int> positions;
    QList<QByteArray> lines;
};

// The rows of a drag; valid only for rows of this process.
TDraggedRows readDraggedRows(const QMimeData* data, const TSearchLineGrid* grid)
{
    TDraggedRows rows;
    if (!data || !data->hasFormat(TSearchLineGrid::rowsMimeType()))
        return rows;
    QDataStream in(data->data(TSearchLineGrid::rowsMimeType()));
    qint64 pid = 0;
    quint64 source = 0;
    qint32 count = 0;
    in >> pid >> source >> count;
    // A stream that ends early or fails sets a status other than Ok; that, another process id or a
    // negative count rejects the payload.
    if (in.status() != QDataStream::Ok || pid != QCoreApplication::applicationPid() || count < 0)
        return rows;
    for (qint32 i = 0; i < count; ++i) {
        qint32 position = 0;
        QByteArray bytes;
        in >> position >> bytes;
        if (in.status() != QDataStream::Ok)
            return rows;
        rows.positions.append(position);
        rows.lines.append(bytes);
    }
    // Only a payload from this grid can move rows; one from another grid is copied.
    rows.fromThisGrid = source == quint64(reinterpret_cast<quintptr>(grid));
    rows.valid = true;
    return rows;
}

// Copy with Ctrl alone; with no modifier, move inside the grid and copy
// from elsewhere; anything else (Alt: link) moves.
bool dropCopies(Qt::KeyboardModifiers modifiers, bool fromThisGrid)
{
    // Only Shift, Ctrl, Alt and Meta count. Shift alone or Ctrl+Shift moves, Ctrl alone copies,
    // and no modifier moves within the grid and copies from another grid.
    const Qt::KeyboardModifiers keys = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                    Qt::MetaModifier);
    if (keys == Qt::NoModifier)
        return !fromThisGrid;
    return keys == Qt::ControlModifier;
}

} // namespace

void TSearchLineGrid::startDrag(Qt::DropActions supportedActions)
{
    (void)supportedActions;
    // The supported actions are ignored: the drag always offers copy and move, with move as
    // default.
    const QList<QTreeWidgetItem*> items = selectedItems();
    if (items.isEmpty())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData(items));
    // The drop moves or copies the rows itself: whatever the drag reports,
    // nothing is removed here.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void TSearchLineGrid::dragEnterEvent(QDragEnterEvent* event)
{
    // A payload that is not readable rows of this process is refused, so no drop indicator shows.
    const TDraggedRows rows = readDraggedRows(event->mimeData(), this);
    if (!rows.valid) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
    // The base accepts first; the action it proposed is then replaced by the one dropCopies picks.
    event->setDropAction(dropCopies(event->modifiers(), rows.fromThisGrid) ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void TSearchLineGrid::dragMoveEvent(QDragMoveEvent* event)
{
    const TDraggedRows rows = readDraggedRows(event->mimeData(), this);
    if (!rows.valid) {
        event->ignore();
        return;
    }
    // The base places the drop indicator.
    QTreeWidget::dragMoveEvent(event);
    event->setDropAction(dropCopies(event->modifiers(), rows.fromThisGrid) ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void TSearchLineGrid::dropEvent(QDropEvent* event)
{
    // The base dropEvent is not called, so this resets what a drag leaves behind: auto-scroll, the
    // dragging state and the painted drop indicator.
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    const TDraggedRows rows = readDraggedRows(event->mimeData(), this);
    if (!rows.valid) {
        event->ignore();
        return;
    }
    // Above or on a row: before it; in its lower quarter: after it;
    // elsewhere: at the end.
    const QPoint pos = event->position().toPoint();
    TGridRow* target = static_cast<TGridRow*>(itemAt(pos));
    TAttachMode mode = TAttachMode::noWhere;
    if (target) {
        const QRect rect = visualItemRect(target);
        // With a row whose top is 100 and height 20, y up to 114 drops before it and y from 115 on
        // drops after it, since three quarters of 20 is 15.
        mode = pos.y() < rect.top() + rect.height() * 3 / 4 ? TAttachMode::before : TAttachMode::after;
    }
    const bool copy = dropCopies(event->modifiers(), rows.fromThisGrid);
    bool changed = false;
    try {
        if (rows.fromThisGrid) {
            // With no row under the cursor, positionOf gives -1 and dropRows appends the rows.
            changed = dropRows(rows.positions, positionOf(target), mode, copy);
        } else {
            // Rows of another grid of this program are copied, never taken away.
            std::vector<std::unique_ptr<TSearchLineBase>> lines;
            for (const QByteArray& bytes : rows.lines)
                lines.push_back(loadRow(bytes));
            if (isEditing())
                endEditing();
            selectDropped(insertLines(std::move(lines), target, mode));
            // Any drop of at least one row counts as a change.
            changed = !rows.lines.isEmpty();
        }
    } catch (const Exception& e) {
        // A row that cannot be read fails the drop with the reader's message.
        event->ignore();
        ShowError(e.message());
        return;
    }
    // The source never removes anything: the rows were moved here.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (changed)
        emit rowsDropped();
}

// ---------------------------------------------------------------- keys, focus, painting

bool TSearchLineGrid::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab is caught here before the widget's usual focus-chain navigation sees it.
        if (isTabKey(key)) {
            handleTab(isBackTab(key));
            return true;
        }
    }
    return QTreeWidget::event(event);
}

void TSearchLineGrid::keyPressEvent(QKeyEvent* event)
{
    // While an editor is open, every key goes to the base.
    if (isEditing()) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    // Printable text feeds the type-ahead before any other handling, so letters never reach the
    // base's own keyboard search.
    const QString text = searchTextOf(event);
    if (!text.isEmpty()) {
        typeSearchText(text);
        event->accept();
        return;
    }
    if (isModifierKey(event->key())) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    // Any other key ends the type-ahead word.
    clearSearchText();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the editor on a current Find or Replace cell; otherwise it goes to the base.
        if (currentIndex().isValid() && currentColumn() > colNumber) {
            edit(currentIndex());
            event->accept();
            return;
        }
        break;
    case Qt::Key_Delete: {
        // The grid deletes nothing itself; receivers of deletePressed do, and keyboardInGrid stays
        // true while they run.
        ++d->handlingKey;
        emit deletePressed();
        --d->handlingKey;
        event->accept();
        return;
    }
    default:
        break;
    }
    QTreeWidget::keyPressEvent(event);
}

bool TSearchLineGrid::eventFilter(QObject* watched, QEvent* event)
{
    // sectionClicked does not fire past the last section, so a left release there is caught here;
    // logicalIndexAt gives -1 outside every section.
    if (watched == header()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Outside every column: no sort column any more.
        if (mouse->button() == Qt::LeftButton && header()->logicalIndexAt(mouse->position().toPoint()) < 0)
            headerClick(-1);
    }
    return QTreeWidget::eventFilter(watched, event);
}

void TSearchLineGrid::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    fitTextColumns();
}

void TSearchLineGrid::fitTextColumns()
{
    // Example: viewport 600 wide and N at 50 gives 275 each; the widget 620 wide gives (620 - 30)
    // / 2 = 295; the smaller, 275, is used. The width never goes below 0.
    const int available = (viewport()->width() - columnWidth(colNumber)) / 2;
    const int width = std::max(0, std::min((this->width() - 30) / 2, available));
    setColumnWidth(colFind, width);
    setColumnWidth(colReplace, width);
}

void TSearchLineGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Setting the Find cell current calls this again with the Find index, which does the base work
    // and emits focusChanged; returning here avoids doing it twice.
    if (current.isValid() && current.column() == colNumber) {
        // "N" takes no focus: the row's Find cell does.
        selectionModel()->setCurrentIndex(current.siblingAtColumn(colFind), QItemSelectionModel::NoUpdate);
        return;
    }
    QTreeWidget::currentChanged(current, previous);
    // Selected rows show their selection in the focused column.
    if (!d->fullRowSelect && current.column() != previous.column())
        viewport()->update();
    emit focusChanged();
}

QModelIndex TSearchLineGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = QTreeWidget::moveCursor(cursorAction, modifiers);
    // Cursor moves that would land on N land on the same row's Find cell.
    if (index.isValid() && index.column() == colNumber)
        return index.siblingAtColumn(colFind);
    return index;
}

void TSearchLineGrid::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect rowRect(0, option.rect.y(), viewport()->width(), option.rect.height());
    // Rows at odd 0-based positions, the second, fourth and so on, are tinted across the full
    // viewport width before the base paints their cells.
    if (index.row() % 2 == 1)
        painter->fillRect(rowRect, oddRowColor());
    QTreeWidget::drawRow(painter, option, index);
    // Horizontal and vertical grid lines in black.
    painter->save();
    painter->setPen(Qt::black);
    painter->drawLine(rowRect.left(), rowRect.bottom(), rowRect.right(), rowRect.bottom());
    const QHeaderView* head = header();
    for (int section = 0; section < head->count(); ++section) {
        if (head->isSectionHidden(section))
            continue;
        // A vertical line at the right edge of each visible section, placed from the header, so
        // the lines follow moved and resized sections.
        const int x = head->sectionViewportPosition(section) + head->sectionSize(section) - 1;
        painter->drawLine(x, rowRect.top(), x, rowRect.bottom());
    }
    painter->restore();
}

// ---------------------------------------------------------------- focus and edit events

void TSearchLineGrid::noteFocusMovedTo(QWidget* now)
{
    // Focus going to another window or to no widget is ignored, so switching windows emits neither
    // entered nor left.
    if (!now || now->window() != window())
        return;
    const bool inside = now == this || isAncestorOf(now);
    // Signals go out only when the inside state changes, not on each move within the grid.
    if (inside == d->keyboardInside)
        return;
    d->keyboardInside = inside;
    if (inside)
        emit entered();
    else
        emit left();
}

void TSearchLineGrid::noteEditorOpening(int position, int column)
{
    d->editing = true;
    // Each new editor starts uncommitted.
    d->committed = false;
    emit editingStarted(position, column);
}

void TSearchLineGrid::commitData(QWidget* editor)
{
    QTreeWidget::commitData(editor);
    // Marked committed even when the text did not change, since setData is what skips unchanged
    // text.
    d->committed = true;
}

void TSearchLineGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeWidget::closeEditor(editor, hint);
    // The editing flag makes each editor yield one signal, even if closeEditor is called more than
    // once.
    if (!d->editing)
        return;
    d->editing = false;
    // An editor closed without commitData, e.g. by Escape, gives editingCancelled instead of
    // editingEnded.
    if (d->committed)
        emit editingEnded();
    else
        emit editingCancelled();
}

} // namespace scribane
