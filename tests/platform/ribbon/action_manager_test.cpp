// The action list the ribbon binds its commands to: names compared without
// the case of ASCII letters, the first match winning, aliases, and the actions
// found below an owner.
#include "platform/ribbon/action_manager.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace scribane::ribbon {
namespace {

TEST(ActionNames, SameIgnoringTheCaseOfAsciiLettersOnly)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool same;
    };
    // '[' and '{' differ by 0x20, like an ASCII case pair, but are not letters and stay distinct;
    // ä and Ä are letters outside ASCII and are not folded either.
    const Case cases[] = {
        {u"acnOpen1", u"acnOpen1", true},
        {u"acnOpen1", u"ACNOPEN1", true},
        {u"acnCuTAction", u"acncutaction", true},
        {u"", u"", true},
        {u"acnOpen1", u"acnOpen", false},
        {u"acnOpen1", u"", false},
        {u"acn\u00E4", u"ACN\u00C4", false},
        {u"acn\u00E4", u"acn\u00E4", true},
        {u"a_b", u"A_B", true},
        {u"a[b", u"A{B", false},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf16(c.a);
        const QString b = QString::fromUtf16(c.b);
        EXPECT_EQ(SameActionName(a, b), c.same) << a.toStdString() << " / " << b.toStdString();
        // Both orders are checked, so the comparison must be symmetric.
        EXPECT_EQ(SameActionName(b, a), c.same) << b.toStdString() << " / " << a.toStdString();
    }
}

TEST(ActionManager, FindsTheFirstActionOfTheNameAndSkipsDeletedOnes)
{
    QWidget owner;
    // Every action is owned by owner, which deletes those still alive when the test ends.
    auto* first = new QAction(QStringLiteral("one"), &owner);
    first->setObjectName(QStringLiteral("acnOne"));
    auto* second = new QAction(QStringLiteral("two"), &owner);
    second->setObjectName(QStringLiteral("ACNONE"));
    auto* unnamed = new QAction(QStringLiteral("three"), &owner);
    TActionManager actions;
    actions.AddAction(first);
    actions.AddAction(second);
    actions.AddAction(unnamed);

    // Both names equal "acnone" regardless of case; the one added first wins.
    EXPECT_EQ(actions.FindActionByName(QStringLiteral("acnone")), first);
    EXPECT_EQ(FindActionByName(actions, QStringLiteral("AcnOne")), first);
    // An empty name finds the action that has no object name.
    EXPECT_EQ(actions.FindActionByName(QString()), unnamed);
    EXPECT_EQ(actions.FindActionByName(QStringLiteral("acnTwo")), nullptr);

    // A deleted action is skipped, so the next one of that name is found, and after both are gone,
    // none.
    delete first;
    EXPECT_EQ(actions.FindActionByName(QStringLiteral("acnOne")), second);
    delete second;
    EXPECT_EQ(actions.FindActionByName(QStringLiteral("acnOne")), nullptr);
}

TEST(ActionManager, ListsOneActionUnderASecondName)
{
    QWidget owner;
    auto* open = new QAction(QStringLiteral("&Open..."), &owner);
    open->setObjectName(QStringLiteral("Open1"));
    TActionManager actions;
    // Listed once under the alias; AddActionsOf then lists it again under its object name, so one
    // action fills two entries.
    actions.AddAction(open, QStringLiteral("acnOpen1"));
    actions.AddActionsOf(&owner);

    EXPECT_EQ(actions.FindActionByName(QStringLiteral("acnopen1")), open);
    EXPECT_EQ(actions.FindActionByName(QStringLiteral("Open1")), open);
    EXPECT_EQ(actions.ActionCount(), 2);
}

TEST(ActionManager, FindsEveryNamedActionBelowTheOwnerOnce)
{
    QWidget owner;
    auto* menu = new QMenu(&owner);
    auto* nested = new QAction(QStringLiteral("nested"), menu);
    nested->setObjectName(QStringLiteral("acnNested"));
    auto* direct = new QAction(QStringLiteral("direct"), &owner);
    direct->setObjectName(QStringLiteral("acnDirect"));
    // An action without an object name is skipped by AddActionsOf.
    new QAction(QStringLiteral("no name"), &owner);

    TActionManager actions;
    actions.AddActionsOf(&owner);
    // The action inside the menu is found because the search covers every descendant; the second
    // call adds no duplicates, so the count stays 2.
    actions.AddActionsOf(&owner);
    EXPECT_EQ(actions.ActionCount(), 2);
    EXPECT_EQ(actions.FindActionByName(QStringLiteral("ACNNESTED")), nested);
    EXPECT_EQ(actions.FindActionByName(QStringLiteral("acndirect")), direct);
}

} // namespace
} // namespace scribane::ribbon
