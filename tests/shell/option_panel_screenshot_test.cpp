// A picture of the option panel over a mixed selection for a person to look
// at: with SCRIBANE_SCREENSHOT_DIR set (run under a display, e.g.
// QT_QPA_PLATFORM=xcb xvfb-run -a), the Actions page is shown with three
// differing rows selected and saved there as a PNG file.
#include "tests/shell/option_panel_fixture.h"

#include <QDir>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

namespace scribane::testing {
namespace {

using OptionPanelPicture = OptionPanelTest;

TEST_F(OptionPanelPicture, MixedSelectionSavedForALook)
{
    const QString folder = qEnvironmentVariable("SCRIBANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set SCRIBANE_SCREENSHOT_DIR to save the picture";
    addRow([](TSearchLine& l) {
        l.SetSearch_Box(QStringLiteral("colour"));
        l.SetReplace_Box(QStringLiteral("color"));
        l.SetMatch_Case(true);
        l.SetHighlight(hlHighlight);
    });
    addRow([](TSearchLine& l) {
        l.SetSearch_Box(QStringLiteral("centre"));
        l.SetReplace_Box(QStringLiteral("center"));
        l.SetRanges(1 << liBody | 1 << liHeaders);
        l.SetHighlight(hlHighlight);
        l.SetPrompt(true);
    });
    addRow([](TSearchLine& l) {
        l.SetSearch_Box(QStringLiteral("grey"));
        l.SetReplace_Box(QStringLiteral("gray"));
        l.SetHighlight(hlHighlight);
        l.SetPrompt(true);
    });
    form->resize(1000, 700);
    form->PageControl->setCurrentWidget(form->sheetReplacements);
    form->show();
    select({0, 1, 2});
    QTest::qWait(200);
    ASSERT_TRUE(form->grab().save(QDir(folder).filePath("option_panel_mixed.png")));
    ASSERT_TRUE(form->sbActionsContainer2->grab().save(QDir(folder).filePath("option_panel_mixed_panel.png")));
}

} // namespace
} // namespace scribane::testing
