#include "foundation/windows/unpainted_windows.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace scribane;

namespace {

// A label that counts the paint events it gets.
class TCountedLabel : public QLabel {
public:
    using QLabel::QLabel;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        QLabel::paintEvent(event);
    }
};

// A window holding one counted label, shown and changed as a status window
// is while a job runs; the paint events its label got.
int paintsOfAShownWindowThatChanges(QWidget& window)
{
    auto* layout = new QVBoxLayout(&window);
    auto* label = new TCountedLabel(QStringLiteral("Document 1 of 3"), &window);
    layout->addWidget(label);
    window.resize(300, 100);
    window.show();
    EXPECT_TRUE(window.isVisible());
    QTest::qWait(50);
    for (int i = 2; i <= 3; ++i) {
        label->setText(QStringLiteral("Document %1 of 3").arg(i));
        label->repaint();
        QCoreApplication::processEvents();
    }
    // A label made after the window showed is left unpainted too.
    auto* later = new TCountedLabel(QStringLiteral("3 changes"), &window);
    layout->addWidget(later);
    later->show();
    later->update();
    QTest::qWait(50);
    EXPECT_EQ(label->text(), QStringLiteral("Document 3 of 3"));
    return label->paints + later->paints;
}

} // namespace

TEST(UnpaintedWindows, WindowsShownWhileTheyAreLeftUnpaintedGetNoPaintButKeepTheirContents)
{
    {
        QWidget painted;
        EXPECT_GT(paintsOfAShownWindowThatChanges(painted), 0);
    }
    {
        const TUnpaintedWindows unpainted(*QCoreApplication::instance());
        QWidget window;
        EXPECT_EQ(paintsOfAShownWindowThatChanges(window), 0);
        QDialog dialog;
        EXPECT_EQ(paintsOfAShownWindowThatChanges(dialog), 0);
        // A child that turns its own updates on again stays unpainted.
        QWidget another;
        auto* label = new TCountedLabel(QStringLiteral("Rows"), &another);
        another.show();
        label->setUpdatesEnabled(true);
        label->repaint();
        QTest::qWait(50);
        EXPECT_EQ(label->paints, 0);
    }
    // Once it has gone, windows are painted again.
    QWidget paintedAgain;
    EXPECT_GT(paintsOfAShownWindowThatChanges(paintedAgain), 0);
}
