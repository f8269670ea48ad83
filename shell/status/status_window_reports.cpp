// The status window's reports: the report file, the Save button and the two
// copy buttons.
#include "shell/status/status_window.h"

#include "foundation/context/registration.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>

namespace scribane {

namespace {

// The real save dialog, used when no chooser was set. A name typed without an extension gets
// ".htm", an existing file must be confirmed before it is overwritten, and a cancel or an empty
// selection returns an empty name.
QString chooseReportFile(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Save report to file"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Web page (*.htm)"), QStringLiteral("CSV (*.csv)"),
                           QStringLiteral("Tab-delimited (*.tab)"), QStringLiteral("XML (*.xml)")});
    dialog.setDefaultSuffix(QStringLiteral("htm"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

TReportSection sectionOf(const QTabWidget* pages, int index, const QTreeWidget* list)
{
    // The section's caption is the tab's text as shown, so a translated caption reaches the report
    // as it stands.
    return TReportSection{pages->tabText(index), SnapshotRows(list)};
}

} // namespace

TReportSnapshot TTstatusForm::reportSnapshot() const
{
    TReportSnapshot s;
    const TRegistration& registration = GetRegistration();
    s.programName = registration.programName;
    s.version = registration.version;
    const QUrl home(registration.productHomePage(QStringLiteral("report")));
    // The query of the home page address is dropped, so the report names the page alone.
    s.homeAddress = home.adjusted(QUrl::RemoveQuery).toString();
    s.changed = sectionOf(PageControl1, tabIndexOf(TResultList::changed), changed);
    s.notChanged = sectionOf(PageControl1, tabIndexOf(TResultList::notChanged), notChanged);
    s.errors = sectionOf(PageControl1, tabIndexOf(TResultList::errors), errors);
    s.links = sectionOf(PageControl1, tabIndexOf(TResultList::links), links);
    s.infos = sectionOf(PageControl1, tabIndexOf(TResultList::infos), infos);
    // The links and infos tabs can be hidden, so the snapshot records whether each was showing;
    // their rows are taken either way.
    s.linksVisible = PageControl1->isTabVisible(tabIndexOf(TResultList::links));
    s.infosVisible = PageControl1->isTabVisible(tabIndexOf(TResultList::infos));
    return s;
}

QString TTstatusForm::formattedResult(int format, const QString& filename)
{
    // The snapshot is taken anew on each call, so the text holds the rows the lists have now. The
    // text is returned whether or not it was also written.
    const QString text = FormattedReport(reportSnapshot(), format);
    if (!filename.isEmpty())
        WriteReportFile(filename, text);
    return text;
}

QString TTstatusForm::GetTabResults(TTabResultType TextType, int index, bool IncludeCaption) const
{
    const QWidget* page = PageControl1->widget(index);
    // An index with no page gives no list, and the first tree found on the page is the one
    // reported.
    const QTreeWidget* list = page ? page->findChild<QTreeWidget*>() : nullptr;
    const QString caption = PageControl1->tabText(index);
    return TabResultText(TextType, list, IncludeCaption ? &caption : nullptr);
}

QString TTstatusForm::tabsText(TTabResultType type, int index, bool includeCaption) const
{
    const int count = PageControl1->count();
    // Index 0 joins every tab from 1 on, each with its caption, with an empty line between them.
    // mid(4) drops the four characters of the leading separator: for tabs "A" and "B" the loop
    // builds "\r\n\r\nA\r\n\r\nB" and returns "A\r\n\r\nB". With no tab beyond 0 the result is
    // empty.
    if (index == 0) {
        QString text;
        for (int tab = 1; tab < count; ++tab)
            text += QStringLiteral("\r\n\r\n") + GetTabResults(type, tab, true);
        return text.mid(4);
    }
    if (index >= 1 && index < count)
        return GetTabResults(type, index, includeCaption);
    // Negative indexes and indexes past the last tab give empty text.
    return QString();
}

QString TTstatusForm::getResults(int index) const
{
    return tabsText(TTabResultType::trtFiles, index, false);
}

QString TTstatusForm::LogTypeResult(int index) const
{
    return tabsText(TTabResultType::trtLog, index, true);
}

void TTstatusForm::saveButtonClick()
{
    // An empty name means the dialog was cancelled, and nothing is written. Otherwise the report
    // format is taken from the chosen file name.
    const QString fileName = FReportFileChooser ? FReportFileChooser(this) : chooseReportFile(this);
    if (fileName.isEmpty())
        return;
    formattedResult(ReportFormatForFileName(fileName), fileName);
}

void TTstatusForm::copyToClipboardClick()
{
    // On tab 0 this copies the log of every result tab, each with its caption.
    QGuiApplication::clipboard()->setText(LogTypeResult(PageControl1->currentIndex()));
}

void TTstatusForm::copyFilenamesClick()
{
    QGuiApplication::clipboard()->setText(getResults(PageControl1->currentIndex()));
}

} // namespace scribane
