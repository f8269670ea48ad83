// The tip strip over tip files of the program folder: which lines are tips,
// the arrows, the stored index (clamped into the tips, INT_MIN too), going
// back, scrolling on to the next tip, and files that are empty or missing.

#include "tests/foundation/context/context_fixture.h"

#include "shell/periphery/tip_of_the_day.h"

#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace scribane::testing {
namespace {

// Each test installs a context before building a strip. The tip file must exist beforehand, since
// the first test checks Tips right after construction, before turnOn.
class TipStripTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        installContext();
    }

    // Writes the tip file under `name` only when content is given, so null leaves the folder
    // without it. Then builds a fresh strip, which destroys any earlier one, so the returned
    // reference lives until the next call or the test's end.
    TfTipOfTheDay& strip(const QByteArray* content, const QString& name = QStringLiteral("TIPS.TXT"))
    {
        if (content)
            writeFile(installFolder() + name, *content);
        FStrip = std::make_unique<TfTipOfTheDay>();
        // Fixes the width at 600 pixels, keeping the height the strip chose, so scroll positions
        // do not depend on a default size.
        FStrip->resize(600, FStrip->height());
        return *FStrip;
    }

    void turnOn(TfTipOfTheDay& s) { s.turnOn(settings()); }
    // The three callbacks read the stored tip index, store a new one and store whether tips are
    // shown. All go into the fields below, where tests set and inspect them.
    TTipSettings settings()
    {
        return {[this] { return current; }, [this](int value) { current = value; },
                [this](bool value) { shown = value; }};
    }

    // The stored index. As the tests show, it ends one past the tip just displayed: 1 after
    // showing the first of three.
    int current = 0;
    // Starts true so that false can only come from closing.
    bool shown = true;

private:
    std::unique_ptr<TfTipOfTheDay> FStrip;
};

TEST_F(TipStripTest, EmptyLinesAreNoTipsAndTheFirstCharacterIsNotShown)
{
    // The blank line between the tips is dropped. Each tip keeps its leading "#" in Tips, while
    // cTip shows it without.
    const QByteArray file = "#Tip one\r\n\r\n#Tip two\r\n";
    TfTipOfTheDay& s = strip(&file);
    EXPECT_EQ(s.Tips, (QStringList{"#Tip one", "#Tip two"}));
    EXPECT_TRUE(s.bNext->isEnabled());
    EXPECT_TRUE(s.bPrevious->isEnabled());
    turnOn(s);
    EXPECT_EQ(s.cTip, QStringLiteral("Tip one"));
    EXPECT_EQ(current, 1);
    EXPECT_TRUE(s.ScrollTimer->isActive());
    // The click handler takes its sender: passing bNext moves forward.
    s.bPreviousClick(s.bNext);
    EXPECT_EQ(s.cTip, QStringLiteral("Tip two"));
    EXPECT_EQ(current, 2);
    s.bPreviousClick(s.bNext);
    EXPECT_EQ(s.cTip, QStringLiteral("Tip one")) << "after the last the first again";
}

TEST_F(TipStripTest, OneTipTurnsTheArrowsOffAndScrollsAgain)
{
    // The dropped first character here is a tab, not "#", so whatever character leads is removed.
    const QByteArray file = "\tOnly tip\n";
    TfTipOfTheDay& s = strip(&file);
    EXPECT_FALSE(s.bNext->isEnabled());
    EXPECT_FALSE(s.bPrevious->isEnabled());
    turnOn(s);
    EXPECT_EQ(s.cTip, QStringLiteral("Only tip"));
    // With one tip, moving on wraps round to the same tip.
    s.GetTip(true);
    EXPECT_EQ(s.cTip, QStringLiteral("Only tip"));
}

TEST_F(TipStripTest, AStoredIndexNamesATipWhateverItIs)
{
    const QByteArray file = "#zero\n#one\n#two\n";
    // The expected values match the stored number's size modulo the three tips, and the stored
    // value becomes that index plus one. For example, -4 gives 4 mod 3 = 1, shows "one" and stores
    // 2; INT_MIN gives 2147483648 mod 3 = 2, shows "two" and stores 3.
    const struct {
        int stored;
        const char* shown;
        int next;
    } cases[] = {
        {7, "one", 2},
        {2, "two", 3},
        {3, "zero", 1},
        {-4, "one", 2},
        {INT_MIN, "two", 3},
        {INT_MAX, "one", 2},
    };
    TfTipOfTheDay& s = strip(&file);
    for (const auto& c : cases) {
        // The same strip is turned on again for each case with a new stored index.
        current = c.stored;
        turnOn(s);
        EXPECT_EQ(s.cTip, QString::fromLatin1(c.shown)) << c.stored;
        EXPECT_EQ(current, c.next) << c.stored;
    }
}

TEST_F(TipStripTest, BackFromTheFirstTipShowsTheLast)
{
    const QByteArray file = "#zero\n#one\n#two\n";
    TfTipOfTheDay& s = strip(&file);
    turnOn(s);
    ASSERT_EQ(s.cTip, QStringLiteral("zero"));
    // Going back from the first tip wraps to the last, and the stored value is again the shown
    // index plus one: 3 for "two".
    s.bPreviousClick(s.bPrevious);
    EXPECT_EQ(s.cTip, QStringLiteral("two"));
    EXPECT_EQ(current, 3);
    s.bPreviousClick(s.bPrevious);
    EXPECT_EQ(s.cTip, QStringLiteral("one"));
}

TEST_F(TipStripTest, ATipScrolledOutOfSightMakesWayForTheNext)
{
    const QByteArray file = "#first\n#second\n";
    TfTipOfTheDay& s = strip(&file);
    turnOn(s);
    const int start = s.ScrollTxt->x;
    s.ScrollTimerTimer();
    EXPECT_EQ(s.ScrollTxt->x, start - 1) << "one pixel a tick";
    // The 10000-tick bound ends the loop if the tip never changes; otherwise it stops as soon as
    // "second" is shown.
    for (int tick = 0; tick < 10000 && s.cTip == QStringLiteral("first"); ++tick)
        s.ScrollTimerTimer();
    EXPECT_EQ(s.cTip, QStringLiteral("second"));
    // A new tip starts at the right edge, its x equal to the scroll text's width.
    EXPECT_EQ(s.ScrollTxt->x, s.ScrollTxt->width());
}

TEST_F(TipStripTest, AnEmptyFileShowsNothingAndNothingFails)
{
    // Both a zero-byte file and one holding only line breaks give no tips.
    for (const QByteArray& file : {QByteArray(), QByteArray("\r\n\n\r\n")}) {
        TfTipOfTheDay& s = strip(&file);
        EXPECT_TRUE(s.Tips.isEmpty());
        EXPECT_FALSE(s.bNext->isEnabled());
        EXPECT_FALSE(s.bPrevious->isEnabled());
        // Even the extreme stored index with zero tips must leave cTip empty and the timer
        // stopped.
        current = INT_MIN;
        turnOn(s);
        s.GetTip(false);
        s.GetTip(true);
        EXPECT_TRUE(s.cTip.isEmpty());
        EXPECT_FALSE(s.ScrollTimer->isActive());
    }
}

TEST_F(TipStripTest, TheFileIsFoundInAnyCaseAndReadInItsEncoding)
{
    // The single byte 0xE9 comes back as é, and the name differs in case from the default
    // "TIPS.TXT".
    const QByteArray file = "#Caf\xe9 tip\n";
    TfTipOfTheDay& s = strip(&file, QStringLiteral("Tips.txt"));
    EXPECT_EQ(s.Tips, QStringList{QStringLiteral("#Caf\u00e9 tip")});
}

TEST_F(TipStripTest, AMissingFileIsTheOnlyTip)
{
    // With no file the strip has one tip, a message naming the path it looked for. Unlike tips
    // from a file, it keeps its first character.
    TfTipOfTheDay& s = strip(nullptr);
    ASSERT_EQ(s.Tips.size(), 1);
    turnOn(s);
    EXPECT_EQ(s.cTip, QStringLiteral("Couldn't find Tip Of The Day file ") + installFolder() + QStringLiteral("TIPS.TXT"));
}

TEST_F(TipStripTest, ClosingSwitchesTheTipsOff)
{
    const QByteArray file = "#a\n#b\n";
    QWidget host;
    writeFile(installFolder() + QStringLiteral("TIPS.TXT"), file);
    // The strip is a child of host, so the test can see that closing hides the host as well.
    auto* s = new TfTipOfTheDay(&host);
    host.show();
    s->turnOn(settings());
    ASSERT_TRUE(s->isVisible());
    // Closing stores false through the shown callback, hides strip and host, and stops scrolling.
    s->bClose->click();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(s->isVisible());
    EXPECT_FALSE(host.isVisible());
    EXPECT_FALSE(s->ScrollTimer->isActive());
}

} // namespace
} // namespace scribane::testing
