#include "shell/status/result_node.h"

#include "foundation/text/secret_text.h"

namespace scribane {

namespace {

// The row as it may be shown, copied and reported: no address password in
// any text; the file, which opening the result uses, keeps the address with
// its user name, so the remembered log-on is found for it.
TResultNodeData withoutSecrets(TResultNodeData data)
{
    data.filename = WithoutAddressPasswords(data.filename);
    data.text = MaskedText(data.text);
    data.term = MaskedText(data.term);
    data.displayName = MaskedText(data.displayName);
    return data;
}

} // namespace

TResultNodeItem::TResultNodeItem(const TResultNodeData& data) : QTreeWidgetItem(UserType), FData(withoutSecrets(data))
{
    setText(0, FData.shownText());
    setToolTip(0, FData.shownText());
}

const TResultNodeData* TResultNodeItem::dataOf(const QTreeWidgetItem* item)
{
    if (!item || item->type() != UserType)
        return nullptr;
    return &static_cast<const TResultNodeItem*>(item)->FData;
}

QString TResultNodeItem::fileOf(const QTreeWidgetItem* item)
{
    for (; item; item = item->parent()) {
        const TResultNodeData* data = dataOf(item);
        if (data && !data->filename.isEmpty())
            return data->filename;
    }
    return {};
}

} // namespace scribane
