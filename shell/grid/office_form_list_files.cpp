// The search-line list files as the Office window sees them: the text
// parser, the field cleaners and converters, the Import and Export buttons
// and their dialogs, and the scope that keeps the window still while a list
// file is read. The product's window reads and writes the files
// (addStrings, saveStrings).
#include "shell/office_pages/default_office_form.h"

#include "foundation/text/format.h"
#include "foundation/threads/messages.h"
#include "jobmodel/settings_with_list.h"
#include "platform/rtl/exception.h"
#include "shell/office_pages/file_edit.h"
#include "shell/grid/list_file_values.h"
#include "shell/office_pages/page_controls.h"
#include "shell/grid/search_line_grid.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>

namespace scribane {

namespace {

const QString kImportFilter =
    QStringLiteral("Import files (*.xls*;*.csv;*.tab)|*.xls*;*.csv;*.tab|Excel files (*.xls*)|*.xls*|"
                   "CSV files (*.csv)|*.csv|Tab files (*.tab)|*.tab|All files (*.*)|*.*");
const QString kExportFilter =
    QStringLiteral("Excel files (*.xlsx)|*.xlsx|CSV files (*.csv)|*.csv|Tab files (*.tab)|*.tab");

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Refuses the window's close while a list file is read.
class TCloseBlocker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The extension a save dialog's filter puts on a name that has none: the
// first pattern's ("CSV files (*.csv)" gives "csv").
QString suffixOfFilter(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The Import (open) and Export (save) dialogs. They use Qt's own file
// dialog, whose filters match the extensions in any letter case. Nobody could
// answer a dialog in service mode: it counts as cancelled there.
QString runListFileDialog(QWidget* parent, bool save)
{
    if (IsServiceMode())
        return {};
    QFileDialog dialog(parent,
                       save ? QStringLiteral("Export search/replace list") : QStringLiteral("Import search/replace list"),
                       QString(), QtFileFilter(save ? kExportFilter : kImportFilter));
    dialog.setObjectName(save ? QStringLiteral("exportDialog") : QStringLiteral("importDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(save ? QStringLiteral("xlsx") : QStringLiteral("xls"));
    // A name typed without an extension takes the chosen kind's.
    if (save)
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
            const QString suffix = suffixOfFilter(filter);
            if (!suffix.isEmpty())
                dialog.setDefaultSuffix(suffix);
        });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

// ---------------------------------------------------------------- reading scope

TdefaultOfficeForm::TListFileReadScope::TListFileReadScope(TdefaultOfficeForm& form)
    : FForm(&form), FCloseBlocker(std::make_unique<TCloseBlocker>())
{
    // The run commands follow the window's state (a job may end meanwhile);
    // the others are given back as they were.
    ++form.FListFileReads;
    form.setRunButtonsEnabled(form.threadCount == 0);
    if (QWidget* widget = form.Importsearchreplacelist2) {
        FWidgets.emplace_back(widget, !widget->testAttribute(Qt::WA_ForceDisabled));
        widget->setEnabled(false);
    }
    if (QAction* action = form.Exit1) {
        FActions.emplace_back(action, action->isEnabled());
        action->setEnabled(false);
    }
    form.installEventFilter(FCloseBlocker.get());
}

TdefaultOfficeForm::TListFileReadScope::~TListFileReadScope()
{
    // Destroying the blocker removes it from the window's filters.
    FCloseBlocker.reset();
    for (auto it = FActions.rbegin(); it != FActions.rend(); ++it)
        if (it->first)
            it->first->setEnabled(it->second);
    for (auto it = FWidgets.rbegin(); it != FWidgets.rend(); ++it)
        if (it->first)
            it->first->setEnabled(it->second);
    if (FForm) {
        --FForm->FListFileReads;
        FForm->setRunButtonsEnabled(FForm->threadCount == 0);
    }
}

// ---------------------------------------------------------------- reading into the grid

void TdefaultOfficeForm::addStringsToTree(const QString& filename)
{
    TListFileReadScope reading(*this);
    TUpdateBracket bracket(myTree);
    if (myTree->isEditing())
        myTree->endEditing();
    addStrings(filename, nullptr);
}

QStringList TdefaultOfficeForm::listFileHeaders() const
{
    QStringList headers{myTree->headerItem()->text(TSearchLineGrid::colFind),
                        myTree->headerItem()->text(TSearchLineGrid::colReplace)};
    headers += ListFileFixedHeaders();
    return headers;
}

// ---------------------------------------------------------------- text parser

void TdefaultOfficeForm::parseCSVintoBuffer2(const QString& s, const QString& EOL, const QString& delimiter,
                                             bool& incompleteRecord, QStringList& buffer)
{
    if (incompleteRecord) {
        // The record begun on earlier lines goes on.
        incompleteRecord = false;
    } else {
        buffer.clear();
        continuedFieldData.clear();
        linestate = 0;
    }
    const auto isDelimiter = [&delimiter](QChar c) { return delimiter.size() == 1 && c == delimiter.at(0); };
    // Positions count from 0 here: `start` is where the current field
    // begins in s.
    qsizetype start = 0;
    for (qsizetype p = 0; p < s.size(); ++p) {
        const QChar c = s.at(p);
        switch (linestate) {
        case 0:
            if (p == start && isQuote(c)) {
                if (continuedFieldData.isEmpty()) {
                    textdelimiter = c;
                    linestate = 1;
                }
            } else if (isDelimiter(c)) {
                buffer.append(continuedFieldData + s.mid(start, p - start));
                continuedFieldData.clear();
                start = p + 1;
            }
            break;
        case 1:
            // Inside quotes only the quote character counts: a backslash is
            // text like any other (RFC 4180), as the writer wrote it.
            if (c == textdelimiter)
                linestate = 2;
            break;
        default:
            if (c == textdelimiter) {
                // A doubled quote: the field goes on.
                linestate = 1;
            } else {
                // The quote before c closed the field; c (normally the
                // delimiter) is dropped.
                if (!continuedFieldData.isEmpty() && isQuote(continuedFieldData.at(0)))
                    continuedFieldData.remove(0, 1);
                buffer.append(continuedFieldData + s.mid(start, std::max<qsizetype>(0, p - 1 - start)));
                continuedFieldData.clear();
                start = p + 1;
                linestate = 0;
            }
            break;
        }
    }
    switch (linestate) {
    case 0:
        buffer.append(continuedFieldData + s.mid(start));
        continuedFieldData.clear();
        break;
    case 2:
        buffer.append(continuedFieldData + s.mid(start, std::max<qsizetype>(0, s.size() - 1 - start)));
        continuedFieldData.clear();
        linestate = 0;
        break;
    default:
        // Inside a quoted field: it goes on with the next line, the line
        // break kept as the file has it.
        continuedFieldData += s.mid(start) + EOL;
        incompleteRecord = true;
        break;
    }
}

// ---------------------------------------------------------------- field cleaners and converters

QString TdefaultOfficeForm::retrieveTab(const QString& s, bool& notLastField)
{
    notLastField = s.endsWith(QLatin1Char('\t'));
    return notLastField ? s.chopped(1) : s;
}

QString TdefaultOfficeForm::retrieveCSV(const QString& s, bool& notLastField)
{
    notLastField = s.endsWith(QLatin1Char(','));
    QString result = notLastField ? s.chopped(1) : s;
    if (result.endsWith(QLatin1Char('"')))
        result.chop(1);
    if (result.startsWith(QLatin1Char('"')))
        result.remove(0, 1);
    result.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return result;
}

bool TdefaultOfficeForm::StrtoBool(const QString& str, bool def)
{
    const QString word = str.trimmed().toUpper();
    if (word == QLatin1String("TRUE") || word == QLatin1String("YES") || word == QLatin1String("1") ||
        word == QLatin1String("-1"))
        return true;
    if (word == QLatin1String("FALSE") || word == QLatin1String("NO") || word == QLatin1String("0"))
        return false;
    return def;
}

QString TdefaultOfficeForm::BooltoStr(bool bval)
{
    return bval ? QStringLiteral("true") : QStringLiteral("false");
}

int TdefaultOfficeForm::MyStrToInt(const QString& S, int i)
{
    const QString text = S.trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (ok)
        return value;
    const QString message = Format(QStringLiteral("\"%s\" is not a valid integer value on line %d"), {text, i + 1});
    // OK goes on with 0; so does service mode, where the box answers with
    // its default button and the text is logged.
    if (MessageDlg(message, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) == mrCancel)
        throw EConvertError(message);
    return 0;
}

// ---------------------------------------------------------------- Import and Export

void TdefaultOfficeForm::Importsearchreplacelist2Click()
{
    const QString fileName = chooseImportFileName ? chooseImportFileName() : runListFileDialog(this, false);
    if (fileName.isEmpty())
        return;
    // A file that fails adds no row: the error goes to the caller.
    addStringsToTree(fileName);
    myTree->viewport()->update();
    checkFromGrid->setChecked(true);
    SethasChanged(true);
    setGroupEnabled(gridButtonsPanel, !checkFromFile->isChecked());
    if (myTree->focusedRow() < 0 && myTree->rowCount() > 0)
        myTree->setFocusedCell(0, TSearchLineGrid::colFind);
    updateGridButtons();
}

void TdefaultOfficeForm::Exportsearchreplacelist2Click()
{
    const QString fileName = chooseExportFileName ? chooseExportFileName() : runListFileDialog(this, true);
    if (fileName.isEmpty())
        return;
    saveStrings(officeSettings()->SearchLines(), fileName);
}

} // namespace scribane
