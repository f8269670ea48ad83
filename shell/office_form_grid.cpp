// First cut: replaced by the grid's commands.
#include "shell/default_office_form.h"

#include "jobmodel/search_line.h"
#include "persistence/object_lists.h"
#include "shell/search_line_grid.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace scribane {

// Stacks the grid-source radio button, the search-line grid and the list-file radio button from
// top to bottom; the layout and all three widgets are children of pnlGridArea.
void TdefaultOfficeForm::buildGridArea()
{
    auto* layout = new QVBoxLayout(pnlGridArea);
    checkFromGrid = new QRadioButton(pnlGridArea);
    myTree = new TSearchLineGrid(pnlGridArea);
    checkFromFile = new QRadioButton(pnlGridArea);
    layout->addWidget(checkFromGrid);
    layout->addWidget(myTree);
    layout->addWidget(checkFromFile);
}

// Hands each search line to the grid, detaching it from its QObject parent so the grid's
// unique_ptr owns it alone. An entry whose object is not a TSearchLineBase still appends a row,
// which keeps row i in step with entry i.
void TdefaultOfficeForm::copyListToTree(TStringList* searchLines)
{
    myTree->clearRows();
    for (int i = 0; i < searchLines->Count(); ++i) {
        auto* line = qobject_cast<TSearchLineBase*>(searchLines->Objects(i));
        if (line)
            line->setParent(nullptr);
        myTree->appendRow(std::unique_ptr<TSearchLineBase>(line));
    }
}

// Rebuilds the list from the grid's rows: each entry's string is its line's Search_Box text and
// its object is the line itself. A row without a line gives an empty string and a null object.
void TdefaultOfficeForm::copyTreeToList(TStringList* searchLines)
{
    searchLines->Clear();
    for (int i = 0; i < myTree->rowCount(); ++i) {
        TSearchLine* line = myTree->lineAt(i);
        searchLines->AddObject(line ? line->Search_Box() : QString(), line);
    }
}

// Keeps the two radio buttons opposite to each other, whichever one is clicked.
void TdefaultOfficeForm::checkFromFileChange(bool useFile)
{
    checkFromFile->setChecked(useFile);
    checkFromGrid->setChecked(!useFile);
}
void TdefaultOfficeForm::checkFromFileClick() { checkFromFileChange(true); }
void TdefaultOfficeForm::checkFromGridClick() { checkFromFileChange(false); }
void TdefaultOfficeForm::updateGridButtons() {}
void TdefaultOfficeForm::addNodeClick() {}
void TdefaultOfficeForm::btnInsertClick() {}
void TdefaultOfficeForm::deleteButtonClick() {}
void TdefaultOfficeForm::copyButtonClick() {}
void TdefaultOfficeForm::clearButtonClick() {}
void TdefaultOfficeForm::Removeleadingtrailingspaces1Click() {}
void TdefaultOfficeForm::TABExecute() {}
void TdefaultOfficeForm::BackTabExecute() {}
void TdefaultOfficeForm::MakeTab(int, int, int, int) {}
void TdefaultOfficeForm::mnuiSearchClick() {}
void TdefaultOfficeForm::editFromFilenameChange() {}
void TdefaultOfficeForm::editFromFilenameDblClick() {}
void TdefaultOfficeForm::lblImportFormatClick() {}

} // namespace scribane
