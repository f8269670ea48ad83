#pragma once
// The product's window with a grid of search lines the test builds itself,
// for the option panel beside the grid. Message boxes are recorded.

#include "jobmodel/search_line.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"
#include "shell/main_window/main_form.h"
#include "shell/grid/search_line_grid.h"
#include "tests/support/scripted_messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace scribane::testing {

class OptionPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = createForm<TForm1>();
        QCoreApplication::processEvents(); // the deferred start-up
        form->myTree->clearRows();
        form->checkFromGrid->setChecked(true);
        form->SethasChanged(false);
    }

    TSettings* settings() const { return qobject_cast<TSettings*>(form->GetSettings()); }

    // Appends a row whose line `setup` prepares; returns the line.
    TSearchLine* addRow(const std::function<void(TSearchLine&)>& setup = {})
    {
        auto line = create<TSearchLine>();
        if (setup)
            setup(*line);
        TSearchLine* raw = line.get();
        form->myTree->appendRow(std::move(line));
        return raw;
    }

    TSearchLine* line(int row) const { return form->myTree->lineAt(row); }

    // Selects exactly `rows`, focuses the first and lets the window show them.
    void select(std::initializer_list<int> rows)
    {
        form->myTree->clearRowSelection();
        for (int row : rows)
            form->myTree->selectRow(row);
        if (rows.size() > 0)
            form->myTree->setFocusedCell(*rows.begin(), TSearchLineGrid::colFind);
        form->myTree->clearRowSelection();
        for (int row : rows)
            form->myTree->selectRow(row);
        form->myTreeChange();
    }

    QListWidgetItem* lookIn(int bit) const { return form->lookInType->item(bit); }

    ScopedMessageScript messages;
    std::unique_ptr<TForm1> form;
};

} // namespace scribane::testing
