// A picture of the grid with formatted lines for a person to look at: with
// SCRIBANE_SCREENSHOT_DIR set (run under a display, e.g.
// QT_QPA_PLATFORM=xcb xvfb-run -a), rows of double height with their
// formatting summaries, one cut at a word, are saved there as a PNG file.
#include "tests/shell/main_form_format_fixture.h"

#include <QDir>
#include <QTest>

namespace scribane {
namespace {

using officedialogs::TWordFormatFontArgs;
using officedialogs::TWordStyleArgs;
using testing::MainFormFormatTest;
using word::dialogs::DisplayOk;
using word::dialogs::ScopedGuiRunner;

using MainFormFormatPicture = MainFormFormatTest;

TEST_F(MainFormFormatPicture, SavedForALook)
{
    const QString folder = qEnvironmentVariable("SCRIBANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set SCRIBANE_SCREENSHOT_DIR to save the pictures";
    setRows({{"colour", "color"}, {"Organisation", "Organization"}, {"behaviour", "behavior"},
             {"catalogue", "catalog"}, {"centre", "center"}});
    TSearchLine* styled = grid->lineAt(3);
    styled->SearchOfficeDlgAttr()->Arguments<TWordStyleArgs>()->SetOfficeValue(QStringLiteral("Name"),
                                                                               ole::OleVariant("Heading 1"));
    auto* font = styled->ReplaceOfficeDlgAttr()->Arguments<TWordFormatFontArgs>();
    font->SetOfficeValue(QStringLiteral("Font"), ole::OleVariant("Times New Roman"));
    font->SetOfficeValue(QStringLiteral("Italic"), ole::OleVariant(true));
    font->SetOfficeValue(QStringLiteral("Points"), ole::OleVariant(14.0f));
    font->SetOfficeValue(QStringLiteral("ColorRGB"), ole::OleVariant(std::int32_t(0x0000ff)));
    grid->row(3)->repaint();
    showActions();
    QTest::qWait(100);

    // Bold on the first line's replacement, through Word's Font dialog.
    grid->setFocusedCell(0, TSearchLineGrid::colReplace);
    ScopedGuiRunner runner([](QDialog& dialog) {
        tickBold(dialog);
        return DisplayOk;
    });
    form->acnFormatFont->trigger();
    grid->selectRow(2);
    grid->selectRow(3);
    grid->setFocusedCell(3, TSearchLineGrid::colReplace);
    QTest::qWait(200);
    ASSERT_TRUE(form->grab().save(QDir(folder).filePath("main_form_format.png")));
}

} // namespace
} // namespace scribane
