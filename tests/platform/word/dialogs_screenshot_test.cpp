// Pictures of the five dialogs in a real window, for a person to look at:
// run under a display with SCRIBANE_DIALOG_SCREENSHOTS=<folder> and
// QT_QPA_PLATFORM=xcb (e.g. under xvfb-run). Skipped otherwise.

#include "platform/ole/progid.h"
#include "platform/word/dialogs/gui_runner.h"
#include "platform/word/dialogs/word_dialogs.h"
#include "platform/word/word_registration.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

TEST(WordDialogScreenshots, ShowEachDialogInARealWindow)
{
    const QString folder = qEnvironmentVariable("SCRIBANE_DIALOG_SCREENSHOTS");
    // Grabbing the screen needs a real display, so the test is skipped without a folder or under
    // the offscreen platform.
    if (folder.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "set SCRIBANE_DIALOG_SCREENSHOTS and run under a display";
    QDir().mkpath(folder);
    registerWordStandIn();
    dialogs::registerWordDialogs();
    ole::OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Add"));
    int page = 0;
    QString name;
    // The runner receives each dialog that Display shows. The loop sets page and name before each
    // Display, so the lambda reads the current shot's values through its reference captures.
    dialogs::ScopedGuiRunner runner([&](QDialog& dialog) {
        // Only dialogs with a QTabWidget named "Pages" switch tabs; others ignore page.
        if (auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("Pages")))
            tabs->setCurrentIndex(page);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(400);
        const QRect frame = dialog.frameGeometry();
        // Grabs the screen region at the frame geometry, so the window frame is in the picture
        // along with the dialog.
        const QPixmap picture = dialog.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        EXPECT_TRUE(picture.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
        dialog.hide();
        // Cancelling returns control to the loop without the dialog applying anything.
        return dialogs::DisplayCancel;
    });
    struct Shot {
        int number;
        const char* name;
        int page;
        std::vector<std::pair<const char*, ole::OleVariant>> values;
    };
    // Several shots reuse a dialog number to picture a different page. Values are put by field
    // name before Display, so the dialog opens showing them.
    const std::vector<Shot> shots{
        {181, "font", 0, {{"Font", "DejaVu Sans"}, {"Bold", std::int32_t(1)}, {"Points", 12.0f}, {"ColorRGB", std::int32_t(255)}, {"Underline", std::int32_t(1)}}},
        {181, "font-script-fonts", 1, {}},
        {182, "paragraph", 0, {{"LeftIndent", 36.0f}, {"Alignment", std::int32_t(3)}, {"LineSpacingRule", std::int32_t(0)}}},
        {182, "paragraph-breaks", 1, {{"KeepWithNext", std::int32_t(1)}}},
        {182, "paragraph-asian", 2, {}},
        {180, "style", 0, {{"Name", "Heading 1"}}},
        {186, "language", 0, {{"Language", std::int32_t(1031)}}},
        {184, "frame", 0, {{"Wrap", std::int32_t(1)}, {"PositionHorz", std::int32_t(-999995)}, {"FixedWidth", 144.0f}}},
    };
    for (const Shot& shot : shots) {
        const ole::OleObject dialog =
            word.getObject(QStringLiteral("Dialogs")).call(QStringLiteral("Item"), {std::int32_t(shot.number)}).toObject();
        for (const auto& [field, value] : shot.values)
            dialog.put(QString::fromLatin1(field), value);
        name = QString::fromLatin1(shot.name);
        page = shot.page;
        dialog.call(QStringLiteral("Display"));
    }
    word.call(QStringLiteral("Quit"));
}

} // namespace
} // namespace scribane::word
