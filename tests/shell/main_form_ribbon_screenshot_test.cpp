// Pictures of the ribbon for a person to look at: with
// SCRIBANE_SCREENSHOT_DIR set (run under a display, e.g.
// QT_QPA_PLATFORM=xcb xvfb-run -a), each tab, the application menu with
// recent files and both Word tab sets (one with a gallery open) are saved
// there as PNG files.
#include "tests/shell/main_form_ribbon_fixture.h"

#include "shell/main_window/code_galleries.h"
#include "shell/main_window/ribbon_elements.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTabBar>
#include <QTemporaryDir>

namespace scribane {
namespace {

using RibbonPicture = testing::MainFormRibbonTest;

// The window with the popup (when one is open) drawn where it shows.
QImage windowPicture(QWidget* window, QWidget* popup)
{
    QImage picture = window->grab().toImage();
    if (popup && popup->isVisible()) {
        QPainter painter(&picture);
        painter.drawPixmap(popup->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()), popup->grab());
    }
    return picture;
}

TEST_F(RibbonPicture, SavedForALook)
{
    const QString folder = qEnvironmentVariable("SCRIBANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set SCRIBANE_SCREENSHOT_DIR to save the pictures";
    const QDir out(folder);
    QTemporaryDir files;
    for (const char* name : {"spelling.sbj", "house style/contracts.sbj", "letters 2026.sbj"}) {
        const QString path = files.filePath(QLatin1String(name));
        QDir().mkpath(QFileInfo(path).path());
        QFile made(path);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        form->AddToRecent(path);
    }
    setRows({{"colour", "color"}, {"Organisation", "Organization"}, {"behaviour", "behavior"}});
    showActive();
    QTest::qWait(200);

    const char* tabs[] = {"ribbon_home.png", "ribbon_options.png", "ribbon_help.png"};
    for (int i = 0; i < 3; ++i) {
        ribbon->TabBar()->setCurrentIndex(i);
        QTest::qWait(100);
        ASSERT_TRUE(windowPicture(form.get(), nullptr).save(out.filePath(QLatin1String(tabs[i]))));
    }
    ribbon->TabBar()->setCurrentIndex(0);

    // The key tips after Alt, and those of the Home tab after H.
    focus(grid);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt);
    QTest::qWait(100);
    ASSERT_TRUE(windowPicture(form.get(), nullptr).save(out.filePath(QStringLiteral("ribbon_keytips.png"))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H);
    QTest::qWait(100);
    ASSERT_TRUE(windowPicture(form.get(), nullptr).save(out.filePath(QStringLiteral("ribbon_keytips_home.png"))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    click(ribbon->ApplicationMenuButton());
    ASSERT_TRUE(QTest::qWaitFor([this] { return ribbon->ApplicationMenu() && ribbon->ApplicationMenu()->isVisible(); }, 10000));
    QTest::qWait(200);
    ASSERT_TRUE(windowPicture(form.get(), ribbon->ApplicationMenu()).save(out.filePath("ribbon_application_menu.png")));
    QTest::keyClick(ribbon->ApplicationMenu(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ribbon->ApplicationMenu(); }, 10000));

    focus(grid);
    grid->setFocusedCell(1, TSearchLineGrid::colFind);
    QTest::qWait(200);
    ASSERT_TRUE(windowPicture(form.get(), nullptr).save(out.filePath("ribbon_word_styles.png")));

    openEditor(1, TSearchLineGrid::colFind);
    click(ribbon->ButtonFor(galCommon));
    ASSERT_TRUE(QTest::qWaitFor([this] { return ribbon->GalleryPopup() && ribbon->GalleryPopup()->isVisible(); }, 10000));
    QTest::qWait(200);
    ASSERT_TRUE(windowPicture(form.get(), ribbon->GalleryPopup()).save(out.filePath("ribbon_word_find_replace.png")));
}

} // namespace
} // namespace scribane
