// The Actions page's grid side: the search-line grid, its row buttons, the
// choice between the grid and a search-line list file, the row commands and
// the Tab walk through the cells.
#include "shell/office_pages/default_office_form.h"

#include "foundation/context/registration.h"
#include "foundation/files/shell_open.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/messages.h"
#include "jobmodel/search_line.h"
#include "persistence/class_registry.h"
#include "persistence/object_creation.h"
#include "persistence/object_lists.h"
#include "platform/rtl/exception.h"
#include "shell/office_pages/file_edit.h"
#include "shell/office_pages/page_controls.h"
#include "shell/grid/search_line_grid.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

#include <functional>

namespace scribane {

namespace {

// The text without leading and trailing blanks and control characters.
QString trimmedBlanks(const QString& text)
{
    // Trimming goes by code value: every character at or below 32 (space, tab, CR, LF and the
    // other control characters) is removed from both ends, and inner ones stay. " \ta b\r\n" gives
    // "a b", and a text of blanks alone gives "". Characters above 32 are never removed.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

} // namespace

// ---------------------------------------------------------------- building

void TdefaultOfficeForm::buildGridArea()
{
    // The grid area is laid out top to bottom: the grid-mode radio button with the search label,
    // the grid, its button row, the file-mode radio button with the help link, and the file-name
    // box.
    auto* layout = new QVBoxLayout(pnlGridArea);
    layout->setContentsMargins(0, 0, 0, 0);

    checkFromGrid = new QRadioButton(QStringLiteral("Using these values"), pnlGridArea);
    checkFromGrid->setObjectName(QStringLiteral("checkFromGrid"));
    lblIncrementalSearch = new QLabel(pnlGridArea);
    lblIncrementalSearch->setObjectName(QStringLiteral("lblIncrementalSearch"));
    {
        QPalette palette = lblIncrementalSearch->palette();
        // The search label is drawn in magenta. It starts empty and shows text only while the grid
        // reports an incremental search (see the searchTextChanged connection below).
        palette.setColor(QPalette::WindowText, QColor(255, 0, 255));
        lblIncrementalSearch->setPalette(palette);
    }
    lblIncrementalSearch->clear();
    auto* top = new QHBoxLayout;
    top->addWidget(checkFromGrid);
    top->addWidget(lblIncrementalSearch, 1);
    layout->addLayout(top);

    myTree = new TSearchLineGrid(pnlGridArea);
    myTree->setMinimumHeight(120);
    layout->addWidget(myTree, 1);

    // The menu belongs to the grid. The requested position arrives in viewport coordinates, which
    // is why it is mapped through the viewport before the menu pops up.
    pmnuMyTree = new QMenu(myTree);
    pmnuMyTree->setObjectName(QStringLiteral("pmnuMyTree"));
    mnuiSearch = pmnuMyTree->addAction(QStringLiteral("&Search"));
    mnuiSearch->setObjectName(QStringLiteral("mnuiSearch"));
    myTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(myTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmnuMyTree->popup(myTree->viewport()->mapToGlobal(pos)); });
    connect(mnuiSearch, &QAction::triggered, this, [this] { mnuiSearchClick(); });

    gridButtonsPanel = new QWidget(pnlGridArea);
    gridButtonsPanel->setObjectName(QStringLiteral("gridButtonsPanel"));
    auto* buttons = new QHBoxLayout(gridButtonsPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    addNode = newButton(gridButtonsPanel, "addNode", QStringLiteral("+"),
                         QStringLiteral("Add a new row at the end of the list"));
    btnInsert = newButton(gridButtonsPanel, "btnInsert", QStringLiteral("&Insert"),
                           QStringLiteral("Create a new row below the current row"));
    deleteButton = newButton(gridButtonsPanel, "deleteButton", QStringLiteral("&Delete"),
                              QStringLiteral("Remove the selected rows"));
    copyButton = newButton(gridButtonsPanel, "copyButton", QStringLiteral("&Copy"),
                            QStringLiteral("Duplicate the selected rows"));
    clearButton = newButton(gridButtonsPanel, "clearButton", QStringLiteral("C&lear All"),
                             QStringLiteral("Remove all the rows"));
    Importsearchreplacelist2 =
        newButton(gridButtonsPanel, "Importsearchreplacelist2", QStringLiteral("Import"),
                   QStringLiteral("Import a file into this list from Excel, CSV or Tab format"));
    Exportsearchreplacelist2 =
        newButton(gridButtonsPanel, "Exportsearchreplacelist2", QStringLiteral("Export"),
                   QStringLiteral("Export this list to a file in Excel, CSV or Tab format"));
    Removeleadingtrailingspaces2 =
        newButton(gridButtonsPanel, "Removeleadingtrailingspaces2", QStringLiteral("Trim"),
                   QStringLiteral("Remove leading and trailing blanks from the text"));
    // The buttons are placed left to right in this order, and the stretch after them keeps the row
    // packed to the left.
    for (QPushButton* button : {addNode, btnInsert, deleteButton, copyButton, clearButton, Importsearchreplacelist2,
                                Exportsearchreplacelist2, Removeleadingtrailingspaces2})
        buttons->addWidget(button);
    buttons->addStretch(1);
    layout->addWidget(gridButtonsPanel);
    connect(addNode, &QPushButton::clicked, this, [this] { addNodeClick(); });
    connect(btnInsert, &QPushButton::clicked, this, [this] { btnInsertClick(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { deleteButtonClick(); });
    connect(copyButton, &QPushButton::clicked, this, [this] { copyButtonClick(); });
    connect(clearButton, &QPushButton::clicked, this, [this] { clearButtonClick(); });
    connect(Removeleadingtrailingspaces2, &QPushButton::clicked, this, [this] { Removeleadingtrailingspaces1Click(); });
    // The list files' buttons: a failure is told, rows read before it stay.
    connect(Importsearchreplacelist2, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Importsearchreplacelist2Click(); }); });
    connect(Exportsearchreplacelist2, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Exportsearchreplacelist2Click(); }); });

    checkFromFile = new QRadioButton(QStringLiteral("Or, use this search/replace list"), pnlGridArea);
    checkFromFile->setObjectName(QStringLiteral("checkFromFile"));
    // File mode is checked here, before the toggled handlers are connected further down. This
    // first check therefore runs neither click handler and does not mark the form changed.
    checkFromFile->setChecked(true);
    lblImportFormat = new QLabel(QStringLiteral("Show special import format"), pnlGridArea);
    lblImportFormat->setObjectName(QStringLiteral("lblImportFormat"));
    {
        QFont font = lblImportFormat->font();
        font.setUnderline(true);
        lblImportFormat->setFont(font);
        QPalette palette = lblImportFormat->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
        lblImportFormat->setPalette(palette);
    }
    lblImportFormat->setCursor(Qt::PointingHandCursor);
    // A left click on the underlined blue label opens help through lblImportFormatClick.
    onLeftClick(lblImportFormat, [this] { lblImportFormatClick(); });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(checkFromFile);
    fileRow->addStretch(1);
    fileRow->addWidget(lblImportFormat);
    layout->addLayout(fileRow);

    pnlUseFile = new QWidget(pnlGridArea);
    pnlUseFile->setObjectName(QStringLiteral("pnlUseFile"));
    auto* useFile = new QHBoxLayout(pnlUseFile);
    useFile->setContentsMargins(0, 0, 0, 0);
    editFromFilename = new TFileEdit(TFileEdit::TKind::file, pnlUseFile);
    editFromFilename->setObjectName(QStringLiteral("editFromFilename"));
    editFromFilename->setHint(QStringLiteral("Select a filename to use"));
    editFromFilename->setDefaultExt(QStringLiteral(".csv"));
    editFromFilename->setDialogTitle(QStringLiteral("Browse for a search/replace list"));
    // The filter is written as description|patterns pairs: Excel, CSV and Tab files together, each
    // kind alone, then all files.
    editFromFilename->setFilter(
        QStringLiteral("Import files (*.xl*;*.csv;*.tab)|*.xl*;*.csv;*.tab|Excel files (*.xl*)|*.xl*|"
                       "CSV files (*.csv)|*.csv|Tab files (*.tab)|*.tab|All files (*.*)|*.*"));
    useFile->addWidget(editFromFilename);
    layout->addWidget(pnlUseFile);
    // Every change to the name, typed or set, goes to editFromFilenameChange, which marks the form
    // changed.
    connect(editFromFilename, &TFileEdit::textChanged, this, [this] { editFromFilenameChange(); });
    // Double-clicking opens the named file through runGuarded, so a failure to open it is
    // reported.
    connect(editFromFilename, &TFileEdit::doubleClicked, this, [this] { runGuarded([this] { editFromFilenameDblClick(); }); });

    // A programmatic check runs the click handler too, as a user's click
    // does; checkFromFileChange keeps it from recursing.
    connect(checkFromGrid, &QRadioButton::toggled, this, [this](bool checked) {
        // toggled fires both on the button being unchecked and on the one being checked. Reacting
        // only to checked == true means a switch runs exactly one click handler.
        if (checked)
            checkFromGridClick();
    });
    connect(checkFromFile, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            checkFromFileClick();
    });

    // Tab and Shift+Tab reach these through the grid and its cell editor
    // only; elsewhere in the window they move the focus as usual.
    TAB = new QAction(QStringLiteral("TAB"), this);
    TAB->setObjectName(QStringLiteral("TAB"));
    TAB->setShortcut(QKeySequence(Qt::Key_Tab));
    // With WidgetShortcut, the key sequence triggers the action only while the widget it belongs
    // to has focus.
    TAB->setShortcutContext(Qt::WidgetShortcut);
    connect(TAB, &QAction::triggered, this, [this] { TABExecute(); });
    BackTab = new QAction(QStringLiteral("BackTab"), this);
    BackTab->setObjectName(QStringLiteral("BackTab"));
    BackTab->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Tab));
    BackTab->setShortcutContext(Qt::WidgetShortcut);
    connect(BackTab, &QAction::triggered, this, [this] { BackTabExecute(); });

    // A selection change made by the user first goes to myTreeChange, then the button states are
    // refreshed for the new selection.
    connect(myTree, &TSearchLineGrid::selectionChangedByUser, this, [this] {
        myTreeChange();
        updateGridButtons();
    });
    connect(myTree, &TSearchLineGrid::focusChanged, this, [this] { updateGridButtons(); });
    // Edited cells and rows reordered by dropping both mark the form changed.
    connect(myTree, &TSearchLineGrid::cellEdited, this, [this] { SethasChanged(true); });
    connect(myTree, &TSearchLineGrid::rowsDropped, this, [this] { SethasChanged(true); });
    // The Delete key in the grid does the same as the Delete button, including the fallback to the
    // focused row.
    connect(myTree, &TSearchLineGrid::deletePressed, this, [this] { deleteButtonClick(); });
    // The grid passes Tab presses on itself with their direction, reaching the same two routines
    // as the TAB and BackTab actions.
    connect(myTree, &TSearchLineGrid::tabPressed, this, [this](bool backwards) {
        if (backwards)
            BackTabExecute();
        else
            TABExecute();
    });
    connect(myTree, &TSearchLineGrid::searchTextChanged, this, [this](const QString& text) {
        // An empty search text clears the label; any other text is shown as "Search: <text>".
        lblIncrementalSearch->setText(
            text.isEmpty() ? QString() : TranslateFormat(-1, QStringLiteral("Search: %s"), {text}));
    });
}

// ---------------------------------------------------------------- lines <-> rows

void TdefaultOfficeForm::copyListToTree(TStringList* searchLines)
{
    TUpdateBracket bracket(myTree);
    // The open cell editor is closed before its row is removed.
    if (myTree->isEditing())
        myTree->endEditing();
    // Lines the list holds that rows hold already change hands, they are
    // not freed with the old rows.
    QSet<QObject*> listed;
    // Null entries in the list are skipped; they have no line to protect.
    for (int i = 0; searchLines && i < searchLines->Count(); ++i)
        if (QObject* object = searchLines->Objects(i))
            listed.insert(object);
    for (int i = 0; i < myTree->rowCount(); ++i)
        if (listed.contains(myTree->row(i)->searchLine()))
            (void)myTree->row(i)->takeLine().release();
    myTree->clearRows();
    if (!searchLines)
        return;
    // The rows own the lines from now on: the list must not free them.
    searchLines->SetOwnsObjects(false);
    QSet<QObject*> taken;
    for (int i = 0; i < searchLines->Count(); ++i) {
        auto* line = qobject_cast<TSearchLineBase*>(searchLines->Objects(i));
        std::unique_ptr<TSearchLineBase> owned;
        // A line the list holds twice gets a clone for its second row, and the list entry is
        // pointed at that clone. A list [A, B, A] becomes rows A, B, A' and the list [A, B, A'],
        // so each row owns a different line.
        if (line && taken.contains(line)) {
            // The same line twice: the second row gets a copy of its own.
            owned = ownedAs<TSearchLineBase>(std::unique_ptr<QObject>(line->Clone(true).release()));
            searchLines->SetObjects(i, owned.get());
        } else if (line) {
            taken.insert(line);
            // The QObject parent is dropped so that only the row's unique_ptr deletes the line.
            line->setParent(nullptr);
            owned.reset(line);
        }
        // An entry that is null or not a TSearchLineBase still adds a row, one with no line, so
        // rows and list entries stay in step.
        myTree->appendRow(std::move(owned));
    }
}

void TdefaultOfficeForm::copyTreeToList(TStringList* searchLines)
{
    // Without a list there is nothing to fill, and the rows are left untouched.
    if (!searchLines)
        return;
    // The list refers to the rows' lines without owning them; lines it
    // owned itself are freed with the old entries.
    QSet<QObject*> rowLines;
    for (int i = 0; i < myTree->rowCount(); ++i)
        if (TSearchLineBase* line = myTree->row(i)->searchLine())
            rowLines.insert(line);
    // A list that owned its objects stops owning them before Clear. Clear then frees no row line,
    // and the lines only the list held are deleted here instead of leaking.
    if (searchLines->OwnsObjects()) {
        searchLines->SetOwnsObjects(false);
        for (int i = 0; i < searchLines->Count(); ++i)
            if (QObject* object = searchLines->Objects(i); object && !rowLines.contains(object))
                delete object;
    }
    searchLines->Clear();
    for (int i = 0; i < myTree->rowCount(); ++i) {
        TSearchLineBase* line = myTree->row(i)->searchLine();
        // Each row adds its find text with its line as the object; a row without a line adds ""
        // and null. Position i in the list always matches row i of the grid.
        searchLines->AddObject(line ? line->Search_Box() : QString(), line);
    }
}

// ---------------------------------------------------------------- grid or list file

void TdefaultOfficeForm::checkFromFileChange(bool useFile)
{
    // The guard sets FCheckFromFileChanging for the whole call and clears it on every exit,
    // exceptions included. The setChecked calls below fire toggled, and the click handlers see the
    // flag and return at once.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(FCheckFromFileChanging);
    checkFromFile->setChecked(useFile);
    checkFromGrid->setChecked(!useFile);
    // In file mode the grid itself is disabled, along with its button row.
    myTree->setEnabled(!useFile);
    // When rows exist but none has focus, the first row's Find cell is focused, so the row buttons
    // have a row to act on.
    if (myTree->focusedRow() < 0 && myTree->rowCount() > 0)
        myTree->setFocusedCell(0, TSearchLineGrid::colFind);
    // The grid buttons and the file-name panel are enabled in opposite states.
    setGroupEnabled(gridButtonsPanel, !useFile);
    setGroupEnabled(pnlUseFile, useFile);
    updateGridButtons();
    updateOptionPanelEnabled();
}

void TdefaultOfficeForm::checkFromFileClick()
{
    // The flag is set only while checkFromFileChange runs. A toggle caused by its own setChecked
    // calls therefore neither recurses nor marks the form changed a second time.
    if (FCheckFromFileChanging)
        return;
    SethasChanged(true);
    checkFromFileChange(true);
}

void TdefaultOfficeForm::checkFromGridClick()
{
    if (FCheckFromFileChanging)
        return;
    SethasChanged(true);
    checkFromFileChange(false);
}

void TdefaultOfficeForm::updateGridButtons()
{
    // This can run during building, before the grid or the radio button exists; then it does
    // nothing.
    if (!myTree || !checkFromGrid)
        return;
    // These five buttons are enabled only in grid mode with a focused or selected row; an empty
    // grid disables them. Add, Insert and Import are not touched here.
    const bool e =
        (myTree->focusedRow() >= 0 || !myTree->selectedRows().isEmpty()) && checkFromGrid->isChecked();
    for (QPushButton* button :
         {deleteButton, copyButton, clearButton, Exportsearchreplacelist2, Removeleadingtrailingspaces2})
        if (button)
            button->setEnabled(e);
}

// ---------------------------------------------------------------- row commands

void TdefaultOfficeForm::editNewRow(int position)
{
    // The new row gets the focus and the only selection, and the buttons are updated before its
    // Find cell opens for editing.
    myTree->setFocusedCell(position, TSearchLineGrid::colFind);
    myTree->clearRowSelection();
    myTree->selectRow(position);
    updateGridButtons();
    myTree->editCell(position, TSearchLineGrid::colFind);
    SethasChanged(true);
}

void TdefaultOfficeForm::addNodeClick()
{
    // Checking grid mode runs checkFromGridClick through toggled when file mode was on; when grid
    // mode is already checked, nothing fires.
    checkFromGrid->setChecked(true);
    if (myTree->isEditing())
        myTree->endEditing();
    int position = 0;
    {
        TUpdateBracket bracket(myTree);
        // The row is appended inside the update bracket, and editing starts only after the bracket
        // has closed.
        position = myTree->positionOf(myTree->appendRow(newSearchLine()));
    }
    editNewRow(position);
}

void TdefaultOfficeForm::btnInsertClick()
{
    checkFromGrid->setChecked(true);
    if (myTree->isEditing())
        myTree->endEditing();
    const int focused = myTree->focusedRow();
    int position = 0;
    {
        TUpdateBracket bracket(myTree);
        // The new row goes below the focused one: with row 2 focused, it becomes row 3. With no
        // focused row, it is appended at the end.
        TGridRow* row = focused >= 0 ? myTree->insertRow(focused + 1, newSearchLine())
                                     : myTree->appendRow(newSearchLine());
        position = myTree->positionOf(row);
    }
    editNewRow(position);
}

void TdefaultOfficeForm::deleteButtonClick()
{
    QList<int> selected = myTree->selectedRows();
    // Without a selection, the focused row alone is deleted.
    if (selected.isEmpty() && myTree->focusedRow() >= 0)
        selected.append(myTree->focusedRow());
    // Nothing selected and nothing focused: nothing to delete.
    if (selected.isEmpty())
        return;
    // Grid mode is switched on only once there is something to delete.
    checkFromGrid->setChecked(true);
    if (myTree->isEditing())
        myTree->endEditing();

    // The row to focus afterwards is chosen before anything is deleted: the row after the last
    // selected one, otherwise the row before the first selected one.
    TGridRow* next = myTree->row(selected.last() + 1);
    if (!next)
        next = myTree->row(selected.first() - 1);
    {
        TUpdateBracket bracket(myTree);
        // Row pointers are collected first because positions shift as rows go. Each row is then
        // deleted at its current position.
        QList<TGridRow*> doomed;
        for (int position : std::as_const(selected))
            doomed.append(myTree->row(position));
        for (TGridRow* row : std::as_const(doomed))
            myTree->deleteRow(myTree->positionOf(row));
        // The chosen neighbour gets the focus; without one, the first remaining row does, or no
        // row (-1) when the grid is now empty.
        const int focus = next ? myTree->positionOf(next) : (myTree->rowCount() > 0 ? 0 : -1);
        myTree->setFocusedCell(focus, TSearchLineGrid::colFind);
        myTree->clearRowSelection();
        updateGridButtons();
        // A row is selected only when one remains.
        if (focus >= 0)
            myTree->selectRow(focus);
    }
    myTree->setFocus();
    SethasChanged(true);
}

void TdefaultOfficeForm::copyButtonClick()
{
    // The destructor marks the form changed on every exit, including when copying throws and even
    // when nothing was selected.
    struct MarkChanged {
        TdefaultOfficeForm* form;
        ~MarkChanged() { form->SethasChanged(true); }
    } markChanged{this};
    if (myTree->isEditing())
        myTree->endEditing();
    QList<TGridRow*> sources;
    // Only selected rows are copied; a focused row that is not selected is not.
    for (int position : myTree->selectedRows())
        sources.append(myTree->row(position));
    TUpdateBracket bracket(myTree);
    for (TGridRow* row : std::as_const(sources)) {
        std::unique_ptr<TSearchLineBase> duplicate;
        if (const TSearchLineBase* line = row->searchLine())
            duplicate = ownedAs<TSearchLineBase>(std::unique_ptr<QObject>(line->Clone(true).release()));
        myTree->appendRow(std::move(duplicate));
    }
}

void TdefaultOfficeForm::clearButtonClick()
{
    // Any answer but OK leaves the rows as they are.
    if (MessageDlg(TranslateString(2051, QStringLiteral("Clear all rows - are you sure?")),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk)
        return;
    {
        TUpdateBracket bracket(myTree);
        if (myTree->isEditing())
            myTree->endEditing();
        myTree->clearRows();
    }
    SethasChanged(true);
    updateGridButtons();
}

void TdefaultOfficeForm::Removeleadingtrailingspaces1Click()
{
    if (myTree->isEditing())
        myTree->endEditing();
    // Fields are counted, not rows: a row whose find and replacement texts were both trimmed
    // counts 2.
    int changed = 0;
    for (int i = 0; i < myTree->rowCount(); ++i) {
        TSearchLineBase* line = myTree->row(i)->searchLine();
        if (!line)
            continue;
        const QString find = trimmedBlanks(line->Search_Box());
        if (find != line->Search_Box()) {
            line->SetSearch_Box(find);
            ++changed;
        }
        const QString replace = trimmedBlanks(line->Replace_Box());
        if (replace != line->Replace_Box()) {
            line->SetReplace_Box(replace);
            ++changed;
        }
    }
    // The lines were changed in place, so the viewport is repainted to show the new texts.
    myTree->viewport()->update();
    ShowInfo(TranslateFormat(10420, QStringLiteral("%d item(s) changed"), {changed}));
}

// ---------------------------------------------------------------- navigation

void TdefaultOfficeForm::MakeTab(int bordColumn, int fColumn, int lastRow, int step)
{
    // bordColumn is the column where Tab leaves the row, fColumn the column it lands on in the
    // next row, lastRow the row where it stops wrapping, and step is +1 or -1. Forward with five
    // rows: Find moves to Replace, Replace on row 2 moves to Find on row 3, and Replace on row 4
    // adds a new row. Backward on row 0's Find, nothing moves and that cell is edited again.
    const int row = myTree->focusedRow();
    if (row < 0)
        return;
    if (myTree->isEditing())
        myTree->endEditing();
    const int column = myTree->focusedColumn();
    if (column != bordColumn) {
        myTree->setFocusedCell(row, column + step);
    } else if (row != lastRow) {
        // The row being left is deselected before the next row is focused and selected.
        myTree->selectRow(row, false);
        myTree->setFocusedCell(row + step, fColumn);
        myTree->selectRow(row + step);
    } else if (step > 0) {
        addNodeClick();
    }
    // Whichever cell holds the focus now is opened for editing, including the Find cell of a row
    // that addNodeClick has just added.
    myTree->editCell(myTree->focusedRow(), myTree->focusedColumn());
}

void TdefaultOfficeForm::TABExecute()
{
    // Outside the grid, Tab moves the focus as usual. Inside an empty grid, it adds the first row.
    if (!myTree->keyboardInGrid())
        focusNextChild();
    else if (myTree->rowCount() > 0)
        MakeTab(TSearchLineGrid::colReplace, TSearchLineGrid::colFind, myTree->rowCount() - 1, +1);
    else
        addNodeClick();
}

void TdefaultOfficeForm::BackTabExecute()
{
    // Shift+Tab never adds a row; outside the grid it moves the focus back.
    if (myTree->keyboardInGrid())
        MakeTab(TSearchLineGrid::colFind, TSearchLineGrid::colReplace, 0, -1);
    else
        focusPreviousChild();
}

// ---------------------------------------------------------------- the rest

void TdefaultOfficeForm::mnuiSearchClick()
{
    ShowInfo(TranslateString(
        -1, QStringLiteral("Searching in the grid is done by clicking in the grid (without editing) and typing the "
                           "search string (.\r\nBy default, the \"Find what\" column is searched. To search in other "
                           "columns, sort the grid by the desired column.")));
}

void TdefaultOfficeForm::editFromFilenameChange()
{
    // Every change marks the form changed, including the one setText makes below.
    SethasChanged(true);
    const QString text = editFromFilename->text();
    // A name pasted with surrounding quotes loses them.
    if (text.startsWith(QLatin1Char('"')))
        editFromFilename->setText(text.mid(1, std::max<qsizetype>(0, text.size() - 2)));
}

void TdefaultOfficeForm::editFromFilenameDblClick()
{
    const QString name = editFromFilename->text();
    if (name.isEmpty())
        return;
    // An empty name opens nothing; any other name is handed to ShellOpen as it stands.
    ShellOpen(name);
}

void TdefaultOfficeForm::lblImportFormatClick()
{
    // Without a registration object, nothing happens.
    if (TRegistration* registration = GetRegistrationOrNil())
        registration->ShowHelpContext(290);
}

} // namespace scribane
