// The product's window comes up with its pages and a settings object; where
// nobody sees it, without what only a person would look at.
#include "jobmodel/settings.h"
#include "shell/main_window/main_form.h"
#include "tests/shell/job_start_fixture.h"

#include "foundation/windows/unseen_windows.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/ribbon_widgets.h"
#include "shell/main_window/unseen_look.h"
#include "shell/periphery/help_panel.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace scribane {
namespace {

TEST(MainFormCreation, HasFivePagesAndSettings)
{
    auto form = createForm<TForm1>();
    ASSERT_NE(form->GetSettings(), nullptr);
    EXPECT_NE(qobject_cast<TSettings*>(form->GetSettings()), nullptr);
    EXPECT_EQ(form->PageControl->count(), 5);
}

// Whether the middle of `picture` is covered (a tile, a sign), not blank.
bool coveredInTheMiddle(const QImage& picture)
{
    return !picture.isNull() && qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)) == 255;
}

// The window made as the program makes it on a display (false) and without
// one (true: the windows unseen, the unseen look), its deferred start-up run
// and the window shown (only marked as shown where nobody sees it).
class MainFormSeenOrNot : public testing::JobStartTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (unseen()) {
            FStyleBefore = QApplication::style()->name();
            SetWindowsUnseen(true);
            UseUnseenLook(*qApp);
        }
        testing::JobStartTest::SetUp();
        ShowWindow(form.get());
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        testing::JobStartTest::TearDown();
        if (unseen()) {
            SetWindowsUnseen(false);
            QApplication::setStyle(FStyleBefore);
        }
    }

    bool unseen() const { return GetParam(); }

private:
    QString FStyleBefore;
};

INSTANTIATE_TEST_SUITE_P(Windows, MainFormSeenOrNot, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Unseen" : "OnADisplay"; });

// On a display the tool bar shows its pictures, the help panel its texts and
// every ribbon command an icon that draws a tile at whatever size it is
// asked for. Where nobody sees the window the tool bar has no pictures and
// there is no help panel; the ribbon's commands keep their icons (made, not
// drawn).
TEST_P(MainFormSeenOrNot, PicturesAndHelpTextsAreMadeOnlyWhereTheWindowIsSeen)
{
    for (QToolButton* button : {form->ToolButton2, form->ToolButton3, form->ToolButton5})
        EXPECT_EQ(button->icon().isNull(), unseen()) << button->objectName().toStdString();

    if (unseen()) {
        EXPECT_EQ(form->helpPanel, nullptr);
        EXPECT_TRUE(form->helpPanelLocation->isHidden());
    } else {
        ASSERT_NE(form->helpPanel, nullptr);
        EXPECT_FALSE(form->helpPanelLocation->isHidden());
        EXPECT_EQ(form->helpPanel->heading->text(), QStringLiteral("Need Help?"));
        EXPECT_EQ(form->helpPanel->prompt->text(),
                  QStringLiteral("Click here to email your questions and Scribane settings directly to Quorvel Support"));
        EXPECT_EQ(form->helpPanel->helpLabel->text(), QStringLiteral("Open Help File"));
        EXPECT_FALSE(form->helpPanel->bClose->icon().isNull());
        EXPECT_FALSE(form->helpPanel->Image->pixmap().isNull());
    }

    const auto buttons = form->rbMain->findChildren<ribbon::TRibbonButton*>();
    ASSERT_GE(buttons.size(), 30);
    for (ribbon::TRibbonButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QIcon icon = button->icon();
        ASSERT_FALSE(icon.isNull());
        if (unseen())
            continue;
        // The sizes the tile is drawn at and one between them.
        for (int size : {16, 20, 32, 48}) {
            const QPixmap picture = icon.pixmap(QSize(size, size));
            EXPECT_EQ(picture.size(), QSize(size, size)) << size;
            EXPECT_TRUE(coveredInTheMiddle(picture.toImage())) << size;
        }
        QImage painted(40, 40, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        {
            QPainter painter(&painted);
            icon.paint(&painter, QRect(4, 4, 32, 32));
        }
        EXPECT_TRUE(coveredInTheMiddle(painted));
        EXPECT_EQ(qAlpha(painted.pixel(1, 1)), 0) << "drawn inside the rectangle it was given";
    }
}

// Everything a job reads from the window is made either way: the pages, the
// settings, the grid, the ribbon's commands and the tool bar's hints.
TEST_P(MainFormSeenOrNot, WhatAJobReadsIsMadeEitherWay)
{
    EXPECT_TRUE(WindowShown(form.get()));
    EXPECT_EQ(form->isVisible(), !unseen());
    EXPECT_EQ(form->PageControl->count(), 5);
    ASSERT_NE(qobject_cast<TSettings*>(form->GetSettings()), nullptr);
    EXPECT_NE(form->myTree, nullptr);
    EXPECT_TRUE(form->rbMain->IsLoaded());
    EXPECT_EQ(form->rbMain->TabLabels().size(), 3);
    EXPECT_EQ(form->ToolButton3->toolTip(), QStringLiteral("Save the current settings"));
}

} // namespace
} // namespace scribane
