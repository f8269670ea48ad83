#pragma once
// TUIRibbon: a ribbon in place of a menu bar and tool bar. Load() builds it
// from the markup registered under its resource name (ribbon_markup.h): an
// application menu button with the menu's commands and a recent-items list,
// tabs of groups of buttons and galleries, and contextual tab sets that the
// program shows and hides by id. Buttons run the actions of their elements'
// names, found in the ribbon's action manager when it loads; a name without
// an action gives a disabled button.
//
// No part of the ribbon takes the keyboard focus: a click on a tab, a button,
// a gallery item or a recent item leaves the focus (and an open cell editor)
// where it was. Galleries and the application menu open as popups that close
// before their command runs.
//
// OnLoaded (the `loaded` signal) comes once after Load, when the ribbon is
// first shown (at once when it already shows).

#include "platform/ribbon/action_manager.h"
#include "platform/ribbon/ribbon_commands.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QTabBar;

namespace scribane::ribbon {

class TRibbonMarkupElementList;
class TRibbonPopup;

class TUIRibbon : public QWidget {
    Q_OBJECT

public:
    explicit TUIRibbon(QWidget* parent = nullptr);
    ~TUIRibbon() override;

    const QString& ResourceName() const { return FResourceName; }
    void SetResourceName(const QString& name) { FResourceName = name; }
    TActionManager* ActionManager() const { return FActionManager.data(); }
    void SetActionManager(TActionManager* actions) { FActionManager = actions; }
    // The application modes the program is in (kept; every command of the
    // markup shows in mode 0).
    QList<int> ApplicationModes() const { return FApplicationModes; }
    void SetApplicationModes(const QList<int>& modes) { FApplicationModes = modes; }

    // Builds the ribbon from the markup of ResourceName, binding the
    // commands to the action manager's actions; raises when no markup is
    // registered under that name. A second Load builds it afresh.
    void Load();
    bool IsLoaded() const { return FMarkup != nullptr; }

    // ---- commands
    // The command with this id (null: none).
    TUICommand* CommandById(int id) const;
    // The gallery with this id (null: none, or no gallery).
    TUICommandCollection* GetCommandCollection(int id) const;
    // The command bound to `action`, or else a new action command for it.
    TUICommandAction* CommandForAction(QAction* action);
    // The application menu's recent items (null before Load or when the
    // menu has none).
    TUICommandRecentItems* RecentItems() const;

    // Fills the gallery `id` with the actions named in `names` (empty names
    // and names without an action skipped), each item labelled with its
    // action's text; `clear` empties it first. The selected item is 0
    // afterwards. `onSelect` becomes the gallery's select handler; without
    // one a gallery that has none gets ExecuteSelectedItem.
    void FillGallery(int id, const QStringList& names, bool clear,
                     TUICommandCollection::TSelectHandler onSelect = {});
    // A gallery is enabled exactly when it has items.
    void UpdateCollectionEnabled(int id);
    // The default select handler: for the execute verb only, runs the
    // action of the chosen item's command.
    static void ExecuteSelectedItem(TUICommandCollection& sender, TUICommandVerb verb, int itemIndex);

    // ---- contextual tab sets
    // Hides every contextual tab set but the one with `exceptId`.
    void HideAllContextTabs(int exceptId = 0);
    // Shows the set with `id` and selects its first tab (no set: nothing).
    void ActivateContextTab(int id);

    // ---- what shows (tests and pictures look at these)
    QTabBar* TabBar() const { return FTabBar; }
    // The id of the selected tab (0: none).
    int CurrentTabId() const;
    // The labels of the tabs shown, in order.
    QStringList TabLabels() const;
    // The button showing command `id`: the one on the selected tab, else in
    // the application menu, else the first one (null: none).
    QAbstractButton* ButtonFor(int id) const;
    QAbstractButton* ApplicationMenuButton() const { return FAppButton; }
    // The application menu and the gallery popup (null while closed).
    QWidget* ApplicationMenu() const;
    QWidget* GalleryPopup() const;
    // Opens the application menu (as a click on its button does).
    void ShowApplicationMenu();

    // ---- key tips
    // Alt, pressed and released alone in the ribbon's window, shows the key
    // tips of the application menu button and of the tabs; a tab's key tip
    // selects the tab and shows the key tips of its commands, a command's key
    // tip runs it (the application menu's shows the key tips of its items).
    // Escape goes back one level; a click, Alt again or another window ends
    // them. While they show, keys go to them, not to the focused control.
    bool KeyTipsShown() const;
    // The key tips showing now, in the order they were placed.
    QStringList ShownKeyTips() const;
    // The key tip of the command or tab with this id (empty: none).
    QString KeyTipOf(int id) const;

signals:
    // OnLoaded.
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    QString FResourceName;
    QPointer<TActionManager> FActionManager;
    QList<int> FApplicationModes;
    std::shared_ptr<const TRibbonMarkupElementList> FMarkup;
    QTabBar* FTabBar = nullptr;
    QAbstractButton* FAppButton = nullptr;

    void clearContent();
    void buildCommands();
    void buildTabs();
    void updateContextTabs();
    void selectTab(int tabId);
    void showGallery(TUICommandCollection* gallery, QWidget* button);
    void runAfterPopup(TRibbonPopup* popup, std::function<void()> command);

    friend class TRibbonKeyTipFilter;
    void showKeyTips(int level);
    void hideKeyTips();
    // A key while the key tips show; true when the ribbon took it.
    bool keyTipKey(int key, const QString& text);
};

} // namespace scribane::ribbon
