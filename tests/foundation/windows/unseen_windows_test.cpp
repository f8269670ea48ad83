#include "foundation/windows/unseen_windows.h"

#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace scribane;

namespace {

// A layout that counts how often it is laid out.
class TCountedLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    int layouts = 0;

    void setGeometry(const QRect& rect) override
    {
        ++layouts;
        QVBoxLayout::setGeometry(rect);
    }
};

// Sets the unseen state for one test and puts it back.
struct UnseenFor {
    explicit UnseenFor(bool unseen) { SetWindowsUnseen(unseen); }
    ~UnseenFor() { SetWindowsUnseen(false); }
};

} // namespace

// Where nobody can see a window, showing one marks it as shown and nothing
// more: it is never made visible or laid out, and what it holds
// stays as it was set. Elsewhere it is shown (and raised) as ever.
TEST(UnseenWindows, AWindowShownWhereNobodySeesItIsMarkedShownButNeverLaidOut)
{
    for (const bool unseen : {true, false}) {
        SCOPED_TRACE(unseen ? "unseen" : "seen");
        const UnseenFor state(unseen);
        EXPECT_EQ(WindowsUnseen(), unseen);
        QWidget window;
        auto* layout = new TCountedLayout(&window);
        auto* label = new QLabel(QStringLiteral("Document 1 of 3"), &window);
        layout->addWidget(label);
        EXPECT_FALSE(WindowShown(&window));
        ShowWindow(&window, true);
        QTest::qWait(20);
        label->setText(QStringLiteral("Document 3 of 3"));
        EXPECT_TRUE(WindowShown(&window));
        EXPECT_EQ(window.isVisible(), !unseen);
        EXPECT_EQ(layout->layouts > 0, !unseen);
        EXPECT_EQ(label->text(), QStringLiteral("Document 3 of 3"));
    }
}

// A window that was never shown is not shown, in either state.
TEST(UnseenWindows, AWindowNeverShownIsNotShown)
{
    for (const bool unseen : {true, false}) {
        const UnseenFor state(unseen);
        QWidget window;
        EXPECT_FALSE(WindowShown(&window));
    }
}
