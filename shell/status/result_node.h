#pragma once
// One row of the status window's result lists: the record the later reports
// read, kept in the row itself.

#include <QString>
#include <QTreeWidgetItem>

namespace scribane {

struct TResultNodeData {
    // The document's number in the job; 0 means none (shown empty).
    int fileNumber = 0;
    // The document's path or address (never with a password); empty in
    // child rows.
    QString filename;
    // The row's message.
    QString text;
    // Child rows: the search text the row counts.
    QString term;
    // Changes or finds; -1 where it does not apply.
    int count = -1;
    // Shown when `text` is empty: the caller's display name, else `filename`.
    QString displayName;

    // What the list shows: `text`, else `displayName`.
    QString shownText() const { return text.isEmpty() ? displayName : text; }
};

// A list row carrying its TResultNodeData, taken without the passwords of
// addresses (secret_text.h): the row's file loses them, its texts show "***".
class TResultNodeItem : public QTreeWidgetItem {
public:
    explicit TResultNodeItem(const TResultNodeData& data);

    const TResultNodeData& data() const { return FData; }

    // The row's record; null for rows of another kind.
    static const TResultNodeData* dataOf(const QTreeWidgetItem* item);
    // The row's file: its own `filename`, else its parent's, and so on up.
    static QString fileOf(const QTreeWidgetItem* item);

private:
    TResultNodeData FData;
};

} // namespace scribane
