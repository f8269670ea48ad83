/*
 * Wraps a result node's data in a tree item of type UserType and shows its text as label and
 * tooltip. The static helpers read the data back, or the nearest filename, from any item of the
 * tree.
 */
#include "shell/result_node.h"

namespace scribane {

TResultNodeItem::TResultNodeItem(const TResultNodeData& data) : QTreeWidgetItem(UserType), FData(data)
{
    setText(0, FData.shownText());
    setToolTip(0, FData.shownText());
}

const TResultNodeData* TResultNodeItem::dataOf(const QTreeWidgetItem* item)
{
    // The type check makes plain items of the same tree give nullptr instead of a wrong cast.
    if (!item || item->type() != UserType)
        return nullptr;
    return &static_cast<const TResultNodeItem*>(item)->FData;
}

QString TResultNodeItem::fileOf(const QTreeWidgetItem* item)
{
    // Walks up to the root. The first item, this one included, with a non-empty filename wins;
    // none gives an empty string.
    for (; item; item = item->parent()) {
        const TResultNodeData* data = dataOf(item);
        if (data && !data->filename.isEmpty())
            return data->filename;
    }
    return {};
}

} // namespace scribane
