// Pictures of the replace prompt for a person to look at: with
// SCRIBANE_SCREENSHOT_DIR set (run under a display, e.g.
// QT_QPA_PLATFORM=xcb xvfb-run -a), the prompt is shown with a realistic
// question, on each of its tabs and narrowed to its buttons, and saved there
// as PNG files.

#include "tests/engine/query_replace_fixture.h"

#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace scribane::testing {
namespace {

using QueryReplacePicture = QueryReplaceTest;

TEST_F(QueryReplacePicture, SavedForALook)
{
    const QString folder = qEnvironmentVariable("SCRIBANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set SCRIBANE_SCREENSHOT_DIR to save the pictures";
    PromptQuestion question;
    question.found = QStringLiteral("the Landlord\u00a0shall\tprovide");
    question.replace = QStringLiteral("the Lessor shall provide");
    question.extra = QStringLiteral("Find what:the Landlord^sshall^tprovide\r\nReplace with:the Lessor shall provide");
    question.filename = QStringLiteral("/home/ann/Documents/contracts/2024/lease agreement (final).docx");
    question.lastResponse = raReplaceInFile;
    bool saved = false;
    ask(question, [&](TQueryReplace& shown) {
        QTest::qWait(300);
        saved = shown.grab().save(QDir(folder).filePath("query_replace.png"));
        for (int tab : {1, 2}) {
            shown.PageControl1->setCurrentIndex(tab);
            QTest::qWait(200);
            saved = shown.grab().save(QDir(folder).filePath(QStringLiteral("query_replace_tab%1.png").arg(tab + 1))) &&
                    saved;
        }
        shown.PageControl1->setCurrentIndex(0);
        shown.sizeToButtonPanel();
        QTest::qWait(200);
        saved = shown.grab().save(QDir(folder).filePath("query_replace_narrow.png")) && saved;
        shown.yesButton->click();
    });
    EXPECT_TRUE(saved);
}

} // namespace
} // namespace scribane::testing
