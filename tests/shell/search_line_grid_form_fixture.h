#pragma once
// The product's window with its grid filled from given Find and Replace
// texts, the grid being the source of lines; message boxes scripted.

#include "foundation/threads/messages.h"
#include "persistence/object_lists.h"
#include "shell/main_window/main_form.h"
#include "tests/shell/search_line_grid_fixture.h"
#include "tests/support/scripted_messages.h"

#include <QCoreApplication>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace scribane::testing {

class SearchLineGridFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetServiceModeForced(false);
        form = createForm<TForm1>();
        QCoreApplication::processEvents();
        grid = form->myTree;
        ASSERT_NE(grid, nullptr);
    }

    // Rows with the texts, grid as the source, nothing focused or selected,
    // settings unchanged.
    void setRows(const std::vector<std::pair<QString, QString>>& rows)
    {
        TStringList list;
        for (const auto& [find, replace] : rows)
            list.AddObject(find, makeLine(find, replace).release());
        form->copyListToTree(&list);
        form->checkFromFileChange(false);
        grid->setFocusedCell(-1, 1);
        grid->clearRowSelection();
        form->SethasChanged(false);
    }

    QStringList replaceTexts() const
    {
        QStringList texts;
        for (int i = 0; i < grid->rowCount(); ++i)
            texts.append(grid->row(i)->searchLine() ? grid->row(i)->searchLine()->Replace_Box() : QString());
        return texts;
    }

    ScopedMessageScript messages;
    std::unique_ptr<TForm1> form;
    TSearchLineGrid* grid = nullptr;
};

} // namespace scribane::testing
