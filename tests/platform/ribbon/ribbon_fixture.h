/*
 * Defines RibbonTest and the markup it loads. Each SetUp registers the markup again and then
 * builds a window that owns the ribbon, a line edit and a TActionManager. It fills the manager
 * with counting actions named after markup elements before handing the manager and the resource
 * name to the ribbon. Tests call Load themselves, and showWithEditFocused before any real mouse
 * click. runs maps an action's object name to how often it was triggered.
 */
#pragma once
// A small ribbon for the tests: a window holding a line edit with the focus
// and a ribbon loaded from a markup registered here, its buttons bound to
// actions that count their runs.

#include "platform/ribbon/action_manager.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/ribbon_markup.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace scribane::ribbon::testing {

// Ids of the test markup.
enum TTestId {
    // Grouped by place: 1 to 5 the application menu, 10 to 14 the Home tab, 20 to 22 the Options
    // tab, 30 to 34 the Word set, 40 and 41 the Style set; the layout refers to elements only by
    // these ids.
    idAppMenu = 1,
    idFileHeading = 2,
    idOpen = 3,
    idMissing = 4,
    idRecent = 5,
    idHome = 10,
    idEditGroup = 11,
    idPaste = 12,
    idLong = 13,
    idCodes = 14,
    idOptions = 20,
    idOptionsGroup = 21,
    idHidden = 22,
    idWordSet = 30,
    idWordTab = 31,
    idStylesGroup = 32,
    idBold = 33,
    idMore = 34,
    idStyleSet = 40,
    idStyleTab = 41,
};

inline void RegisterTestMarkup()
{
    // Registered as "Ribbon_Test" while SetUp names the resource "RIBBON_TEST", so loading relies
    // on the markup name matching regardless of case.
    auto list = std::make_shared<TRibbonMarkupElementList>(QStringLiteral("Ribbon_Test"));
    const auto add = [&list](const char* name, int id, const QString& label, const QString& tipTitle = {},
                             const QString& tipDescription = {}) {
        // Fields in order: element name, id, label, an empty field, tip title, tip description;
        // the tips default to empty.
        list->Add({QLatin1String(name), id, label, {}, tipTitle, tipDescription});
    };
    add("appMenu", idAppMenu, {});
    add("menuFile", idFileHeading, QStringLiteral("File"));
    // The "&" key-tip mark stays in the label; the tests expect it removed when shown.
    add("actOpen", idOpen, QStringLiteral("&Open"), QStringLiteral("Open (Ctrl+O)"), QStringLiteral("Open a file"));
    add("actMissing", idMissing, QStringLiteral("Missing"));
    add("cmdRecent", idRecent, QStringLiteral("Recent files"));
    add("tabHome", idHome, QStringLiteral("Home"));
    add("grpEdit", idEditGroup, QStringLiteral("Edit"));
    add("actPaste", idPaste, QStringLiteral("Paste"), QStringLiteral("Paste Ctl+V"));
    add("actLong", idLong, QStringLiteral("Video: How to use Tabrivo"));
    add("galCodes", idCodes, QStringLiteral("Codes"));
    add("tabOptions", idOptions, QStringLiteral("Options"));
    add("grpOptions", idOptionsGroup, {});
    add("actHidden", idHidden, QStringLiteral("Hidden"));
    add("ctxWord", idWordSet, QStringLiteral("Word"));
    // The doubled "&&" stands for one literal ampersand.
    add("tabWord", idWordTab, QStringLiteral("Styles, Find&&Replace"));
    add("grpStyles", idStylesGroup, QStringLiteral("Styles"));
    add("actBold", idBold, QStringLiteral("Bold"));
    add("galMore", idMore, QStringLiteral("More"));
    add("ctxStyle", idStyleSet, QStringLiteral("Word"));
    add("tabStyle", idStyleTab, QStringLiteral("Styles"));

    using Kind = TRibbonControlKind;
    TRibbonLayout layout;
    // One group headed by idFileHeading holding Open, a second with id 0 holding Missing, then
    // idRecent for the recent items.
    layout.applicationMenu = {idAppMenu, {{idFileHeading, {idOpen}}, {0, {idMissing}}}, idRecent};
    layout.tabs = {
        {idHome, {{idEditGroup, {{idPaste, Kind::button}, {idLong, Kind::button}, {idCodes, Kind::gallery}}}}},
        {idOptions, {{idOptionsGroup, {{idHidden, Kind::button}}}}},
    };
    const TRibbonGroup styles{idStylesGroup, {{idBold, Kind::button}}};
    TRibbonGroup stylesAndMore = styles;
    // Only the copy gains the More gallery, so the Word set shows Bold and More and the Style set
    // only Bold, with Bold in both.
    stylesAndMore.controls.append({idMore, Kind::gallery});
    layout.contextSets = {
        {idWordSet, {{idWordTab, {stylesAndMore}}}},
        {idStyleSet, {{idStyleTab, {styles}}}},
    };
    list->SetLayout(layout);
    RegisterRibbonMarkup(std::move(list));
}

class RibbonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestMarkup();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        ribbon = new TUIRibbon(window.get());
        layout->addWidget(ribbon);
        edit = new QLineEdit(window.get());
        layout->addWidget(edit);
        layout->addStretch(1);
        // Parented to the window like the ribbon and the edit, so all of them go when window is
        // destroyed.
        actions = new TActionManager(window.get());
        // Names match markup elements so buttons bind to them; code1 to code3 exist only for
        // filling galleries; actMissing deliberately gets no action.
        for (const char* name : {"actOpen", "actPaste", "actLong", "actHidden", "actBold", "cmdRecent", "code1",
                                 "code2", "code3"}) {
            auto* action = new QAction(QStringLiteral("Caption of %1").arg(QLatin1String(name)), window.get());
            action->setObjectName(QLatin1String(name));
            // The action is the context object, so the counting connection ends when the action is
            // deleted.
            QObject::connect(action, &QAction::triggered, action, [this, action] { ++runs[action->objectName()]; });
            actions->AddAction(action);
        }
        // Hidden before the manager is attached, so the Hidden button starts hidden.
        action("actHidden")->setVisible(false);
        ribbon->SetActionManager(actions);
        ribbon->SetResourceName(QStringLiteral("RIBBON_TEST"));
    }

    // Goes through the manager, so the name matches regardless of ASCII case and a missing one
    // gives null.
    QAction* action(const char* name) const { return actions->FindActionByName(QLatin1String(name)); }

    // Shows the window, active, with the keyboard in the line edit.
    void showWithEditFocused()
    {
        window->resize(800, 300);
        window->show();
        window->activateWindow();
        // Activation and focus arrive through the window system later, so both are waited for; a
        // failed ASSERT leaves only this helper.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == edit; }, 10000));
    }

    void click(QWidget* widget, QPoint at = {})
    {
        ASSERT_NE(widget, nullptr);
        // A null point means the widget's centre.
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    }

    std::unique_ptr<QWidget> window;
    TUIRibbon* ribbon = nullptr;
    QLineEdit* edit = nullptr;
    TActionManager* actions = nullptr;
    // QMap::value gives 0 for an action that never ran.
    QMap<QString, int> runs;
};

} // namespace scribane::ribbon::testing
