#pragma once
// The status window's result lists as text: the report files (HTML, CSV,
// tab-separated, XML) and the tab texts of the two copy buttons. Reports are
// built from a snapshot of the lists, so they never read a list that changes
// or goes away under them.

#include "shell/status/result_node.h"

#include <QList>
#include <QString>

class QTreeWidget;

namespace scribane {

enum class TTabResultType { trtFiles, trtLog };

struct TReportRow {
    TResultNodeData data;
    QList<TResultNodeData> children;
};

struct TReportSection {
    // The tab's caption as shown (with its accelerator prefix, if any).
    QString caption;
    QList<TReportRow> rows;
};

struct TReportSnapshot {
    QString programName;
    QString version;
    // The product's home address (XML comment).
    QString homeAddress;
    TReportSection changed;
    TReportSection notChanged;
    TReportSection errors;
    TReportSection links;
    TReportSection infos;
    bool linksVisible = false;
    bool infosVisible = false;
};

// The top-level rows of `list` and their child rows.
QList<TReportRow> SnapshotRows(const QTreeWidget* list);

// A caption without its accelerator prefix and surrounding blanks.
QString ReportCaption(const QString& caption);
// A row's number text: empty for 0.
QString getRawFileNumber(const TResultNodeData& row);

// The report text in `format` (1 HTML, 2 CSV, 3 tab-separated, 4 XML); any
// other format raises "Invalid format <n>". Every line ends with CR LF.
// Each format carries any text whole: HTML and XML escape it (a document's
// link is its percent-encoded file URL), CSV quotes every field as RFC 4180
// does, and a tab-separated field that holds a tab, a line break or a double
// quote is quoted the same way.
QString FormattedReport(const TReportSnapshot& snapshot, int format);
// Writes `text` to `fileName` as UTF-8 without a byte-order mark, replacing
// the file only once all of it is written; raises EFCreateError otherwise.
void WriteReportFile(const QString& fileName, const QString& text);
// Why `fileName` cannot take a report, told before a job starts: its folder
// is missing or cannot be written to, or the name is a folder. Empty when
// nothing stands in the way.
QString ReportFileProblem(const QString& fileName);
// The report format a chosen file name asks for: .htm/.html 1, .tab 3,
// .xml 4, anything else 2.
int ReportFormatForFileName(const QString& fileName);

// The shown texts of the selected rows of `list`, in list order, each
// followed by CR LF.
QString SelectedRowsText(const QTreeWidget* list);

// The text of one tab's list; with `caption` not null it starts with the
// cleaned caption and CR LF.
QString TabResultText(TTabResultType type, const QTreeWidget* list, const QString* caption);

} // namespace scribane
