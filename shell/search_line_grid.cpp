// First cut: replaced by the grid.
#include "shell/search_line_grid.h"

#include "jobmodel/search_line.h"

namespace scribane {

// Private holds nothing, yet make_unique in the constructor still gives d an object, so d is never
// null.
struct TSearchLineGrid::Private {};

// The row owns its line; deleting the row, whether by deleteRow or by the tree's clear, frees the
// line with it.
TGridRow::TGridRow(std::unique_ptr<TSearchLineBase> line) : FLine(std::move(line)) {}
TGridRow::~TGridRow() = default;
// qobject_cast gives nullptr when there is no line or the line is not a TSearchLine, so callers
// must check the result.
TSearchLine* TGridRow::line() const { return qobject_cast<TSearchLine*>(FLine.get()); }
// Leaves the row without a line; line() then gives nullptr until setLine hands it another.
std::unique_ptr<TSearchLineBase> TGridRow::takeLine() { return std::move(FLine); }
void TGridRow::setLine(std::unique_ptr<TSearchLineBase> line) { FLine = std::move(line); }
QVariant TGridRow::data(int column, int role) const { return QTreeWidgetItem::data(column, role); }
void TGridRow::setData(int column, int role, const QVariant& value) { QTreeWidgetItem::setData(column, role, value); }
bool TGridRow::operator<(const QTreeWidgetItem& other) const { return QTreeWidgetItem::operator<(other); }

QColor TSearchLineGrid::oddRowColor() { return QColor(238, 238, 255); }
TSearchLineGrid::TSearchLineGrid(QWidget* parent) : QTreeWidget(parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("myTree"));
    setColumnCount(3);
}
TSearchLineGrid::~TSearchLineGrid() = default;
int TSearchLineGrid::rowCount() const { return topLevelItemCount(); }
// The static_cast relies on every top-level item being a TGridRow, as appendRow and insertRow make
// them. Out of range, topLevelItem gives nullptr, and so does this.
TGridRow* TSearchLineGrid::row(int position) const { return static_cast<TGridRow*>(topLevelItem(position)); }
int TSearchLineGrid::positionOf(const QTreeWidgetItem* row) const
{
    // The cast only fits Qt's signature. A child item or an item of another tree gives -1.
    return indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(row));
}
TSearchLine* TSearchLineGrid::lineAt(int position) const
{
    // An out-of-range position gives no row and so no line.
    TGridRow* r = row(position);
    return r ? r->line() : nullptr;
}
TGridRow* TSearchLineGrid::appendRow(std::unique_ptr<TSearchLineBase> line)
{
    // The tree takes ownership of the new item; the returned pointer stays valid until the row is
    // deleted or the grid is cleared.
    auto* r = new TGridRow(std::move(line));
    addTopLevelItem(r);
    return r;
}
TGridRow* TSearchLineGrid::insertRow(int position, std::unique_ptr<TSearchLineBase> line)
{
    auto* r = new TGridRow(std::move(line));
    insertTopLevelItem(position, r);
    return r;
}
// takeTopLevelItem gives nullptr out of range, and deleting nullptr does nothing.
void TSearchLineGrid::deleteRow(int position) { delete takeTopLevelItem(position); }
void TSearchLineGrid::clearRows() { clear(); }
// Gives -1 when there is no current item, and also when the current item is not a top-level row.
int TSearchLineGrid::focusedRow() const { return currentItem() ? positionOf(currentItem()) : -1; }
int TSearchLineGrid::focusedColumn() const { return currentColumn(); }
// An out-of-range position makes the current item null.
void TSearchLineGrid::setFocusedCell(int position, int column) { setCurrentItem(row(position), column); }
// Only top-level rows are scanned, so the positions come out in ascending order.
QList<int> TSearchLineGrid::selectedRows() const
{
    QList<int> rows;
    for (int i = 0; i < rowCount(); ++i)
        if (row(i)->isSelected())
            rows.append(i);
    return rows;
}
// The position must be in range: row() would otherwise give nullptr here.
void TSearchLineGrid::selectRow(int position, bool selected) { row(position)->setSelected(selected); }
void TSearchLineGrid::clearRowSelection() { clearSelection(); }
int TSearchLineGrid::sortColumn() const { return -1; }
Qt::SortOrder TSearchLineGrid::sortDirection() const { return Qt::AscendingOrder; }
void TSearchLineGrid::headerClick(int) {}
bool TSearchLineGrid::isEditing() const { return false; }
void TSearchLineGrid::editCell(int, int) {}
void TSearchLineGrid::endEditing() {}
QString TSearchLineGrid::searchText() const { return {}; }
bool TSearchLineGrid::incrementalSearch(const QString&) { return false; }
QByteArray TSearchLineGrid::saveRow(const TGridRow&) { return {}; }
std::unique_ptr<TSearchLineBase> TSearchLineGrid::loadRow(const QByteArray&) { return nullptr; }
bool TSearchLineGrid::dropRows(const QList<int>&, int, TAttachMode, bool) { return false; }
// This override and each one below pass straight to QTreeWidget, so keys, painting and drag and
// drop behave as in a plain tree.
void TSearchLineGrid::keyPressEvent(QKeyEvent* event) { QTreeWidget::keyPressEvent(event); }
bool TSearchLineGrid::event(QEvent* event) { return QTreeWidget::event(event); }
void TSearchLineGrid::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeWidget::drawRow(painter, option, index);
}
void TSearchLineGrid::dragEnterEvent(QDragEnterEvent* event) { QTreeWidget::dragEnterEvent(event); }
void TSearchLineGrid::dragMoveEvent(QDragMoveEvent* event) { QTreeWidget::dragMoveEvent(event); }
void TSearchLineGrid::dropEvent(QDropEvent* event) { QTreeWidget::dropEvent(event); }
void TSearchLineGrid::startDrag(Qt::DropActions supportedActions) { QTreeWidget::startDrag(supportedActions); }
QStringList TSearchLineGrid::mimeTypes() const { return QTreeWidget::mimeTypes(); }
QMimeData* TSearchLineGrid::mimeData(const QList<QTreeWidgetItem*>& items) const { return QTreeWidget::mimeData(items); }

} // namespace scribane
