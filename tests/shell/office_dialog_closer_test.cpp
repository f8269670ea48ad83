// The Office dialog closer over a window finder.

#include "shell/status/office_dialog_closer.h"

#include "platform/rtl/exception.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

class FakeWindows : public IOfficeDialogWindows {
public:
    QHash<QString, Handle> byTitle;
    QHash<Handle, QList<int>> controls;
    QString failing;
    QStringList actions;

    Handle findWindow(const QString& title) override
    {
        if (title == failing)
            throw Exception("no access");
        return byTitle.value(title);
    }
    bool pressButton(Handle window, int controlId) override
    {
        if (!controls.value(window).contains(controlId))
            return false;
        actions << QString("press %1 %2").arg(window).arg(controlId);
        return true;
    }
    void closeWindow(Handle window) override { actions << QString("close %1").arg(window); }
};

TEST(OfficeDialogCloserTest, PressesTheKnownButtonElseCloses)
{
    FakeWindows windows;
    windows.byTitle = {{"Show Repairs", 1}, {"Microsoft Office PowerPoint Compatibility Checker", 2},
                       {"Microsoft Office PowerPoint", 3}, {"Microsoft Word", 4}};
    windows.controls = {{1, {1, 2}}, {3, {1, 2}}};
    CloseOfficeDialogs(windows);
    EXPECT_EQ(windows.actions, QStringList({"press 1 1", "close 2", "press 3 2"}));
}

TEST(OfficeDialogCloserTest, AFailingRowDoesNotStopTheOthers)
{
    FakeWindows windows;
    windows.byTitle = {{"Microsoft Office PowerPoint", 3}};
    windows.failing = "Show Repairs";
    EXPECT_NO_THROW(CloseOfficeDialogs(windows));
    EXPECT_EQ(windows.actions, QStringList({"close 3"}));
}

TEST(OfficeDialogCloserTest, TheDesktopHasNoOfficeDialogs)
{
    EXPECT_EQ(DesktopOfficeDialogWindows().findWindow("Show Repairs"), 0u);
    EXPECT_NO_THROW(CloseOfficeDialogs(DesktopOfficeDialogWindows()));
}

} // namespace
} // namespace scribane::testing
