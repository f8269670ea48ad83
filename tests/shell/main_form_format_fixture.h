#pragma once
// The product's window with Word's format dialogs available through the
// Word stand-in; a test scripts what the user does in a dialog with a GUI
// runner.

#include "jobmodel/search_line.h"
#include "officedialogs/word_dialog_arguments.h"
#include "platform/word/automation/dialogs_object.h"
#include "platform/word/dialogs/gui_runner.h"
#include "platform/word/dialogs/word_dialogs.h"
#include "platform/word/word_registration.h"
#include "tests/shell/search_line_grid_form_fixture.h"

#include <QCheckBox>
#include <QTabWidget>

namespace scribane::testing {

class MainFormFormatTest : public SearchLineGridFormTest {
protected:
    void SetUp() override
    {
        word::registerWordStandIn();
        word::dialogs::registerWordDialogs();
        SearchLineGridFormTest::SetUp();
    }
    void TearDown() override { word::setWordDialogFactory({}); }

    void showActions()
    {
        form->PageControl->setCurrentWidget(form->sheetReplacements);
        form->resize(900, 600);
        form->show();
        QCoreApplication::processEvents();
    }

    int rowHeight(int position) const { return grid->visualItemRect(grid->row(position)).height(); }

    // Bold ticked in a Font dialog, or the Font dialog itself.
    static void tickBold(QDialog& dialog)
    {
        auto* bold = dialog.findChild<QCheckBox*>(QStringLiteral("Bold"));
        ASSERT_NE(bold, nullptr);
        bold->setCheckState(Qt::Checked);
    }

    static void setBold(officedialogs::TOfficeDialogArgumentsList* list)
    {
        list->Arguments<officedialogs::TWordFormatFontArgs>()->SetOfficeValue(QStringLiteral("Bold"),
                                                                             ole::OleVariant(true));
    }
};

} // namespace scribane::testing
