/*
 * Builds the ribbon widget from markup registered under FResourceName: Load clears the previous
 * content, makes one TUICommand per markup id (buildCommands), then builds the pages, buttons and
 * tab bar that look those commands up by id (buildTabs). Each bar tab carries its tab id as data;
 * selectTab keeps the bar and the page stack in step, and updateContextTabs rebuilds the bar
 * whenever a context set's availability changes. The application menu and gallery popups are built
 * anew each time they open. An application-wide event filter turns a lone Alt press and release
 * into key tip badges, and typed letters then run the badge's callback, stepping from level 1 to
 * level 2 or 3.
 */
#include "platform/ribbon/ribbon.h"

#include "platform/ribbon/action_manager.h"
#include "platform/ribbon/ribbon_icons.h"
#include "platform/ribbon/ribbon_markup.h"
#include "platform/ribbon/ribbon_widgets.h"
#include "platform/rtl/exception.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>

namespace scribane::ribbon {

namespace {

// The property that names the command a button shows.
const char* const kCommandIdProperty = "ribbonCommandId";
// The colour of contextual tabs and of their set's caption.
const QColor kContextColor(176, 86, 0);
// The widest a recent item's line gets before its label is elided.
constexpr int kRecentItemWidth = 420;

// A null command gives an empty label, so callers may pass a look-up that found nothing.
QString shownLabel(const TUICommand* command)
{
    return command ? RibbonDisplayText(command->LabelTitle) : QString();
}

// Needs a non-null command. Title and description join on a line break; with no title the
// description alone is used, and with neither the shown label, e.g. title "Paste" with no
// description gives "Paste".
QString tooltipOf(const TUICommand* command)
{
    const QString title = RibbonDisplayText(command->TooltipTitle);
    const QString description = RibbonDisplayText(command->TooltipDescription);
    if (title.isEmpty())
        return description.isEmpty() ? shownLabel(command) : description;
    return description.isEmpty() ? title : title + QLatin1Char('\n') + description;
}

QFrame* separatorLine(QFrame::Shape shape, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Watches the keys of the ribbon's window for Alt and, while key tips show,
// hands every key to the ribbon.
class TRibbonKeyTipFilter : public QObject {
public:
    // The filter has no parent: between Load and the ribbon's destructor it lives installed on
    // qApp, and the destructor deletes it.
    explicit TRibbonKeyTipFilter(TUIRibbon* ribbon) : QObject(nullptr), FRibbon(ribbon) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TUIRibbon* FRibbon;
};

struct TUIRibbon::Private {
    struct TPage {
        int tabId = 0;
        int contextId = 0; // 0: a tab of the ribbon itself
        QString label;
        QWidget* page = nullptr;
    };
    // Every command the ribbon made, in creation order; guarded, so a command deleted elsewhere
    // reads as null instead of dangling.
    QList<QPointer<TUICommand>> commands;
    QList<TPage> pages;
    // Only the buttons on tab pages; application menu items are found through the popup's children
    // instead.
    QList<QPointer<QAbstractButton>> buttons;
    // Pairs a context set's id with its caption label in the tab row.
    QList<QPair<int, QLabel*>> contextCaptions;
    QStackedWidget* stack = nullptr;
    QHBoxLayout* tabRow = nullptr;
    // The last non-contextual tab selected; updateContextTabs falls back to it when the current
    // tab leaves the bar.
    int lastNormalTab = 0;
    // Set by Load and cleared when loaded() is emitted, so the signal waits until the ribbon is
    // shown.
    bool loadedPending = false;
    QPointer<TRibbonPopup> applicationMenu;
    QPointer<TRibbonPopup> galleryPopup;

    // Key tips: 0 none showing, 1 the application menu button and the tabs,
    // 2 the selected tab's commands, 3 the application menu's items.
    struct TKeyTip {
        // Upper-case text compared with the typed key.
        QString tip;
        QPointer<QLabel> badge;
        // What choosing this tip does; it may rebuild keyTips itself.
        std::function<void()> run;
    };
    int keyTipLevel = 0;
    QList<TKeyTip> keyTips;
    QPointer<QObject> keyTipFilter;
    // True from an Alt press that is not auto-repeated until any other key press; only then does
    // Alt's release toggle the key tips.
    bool altAlone = false;

    // Linear search; null for an id with no built page.
    const TPage* pageOf(int tabId) const
    {
        for (const TPage& page : pages)
            if (page.tabId == tabId)
                return &page;
        return nullptr;
    }
};

// Builds the fixed frame only: a tab row with the hidden application menu button, the tab bar and
// a trailing stretch, and below it the page stack. Content comes later from Load.
TUIRibbon::TUIRibbon(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("rbMain"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(0);

    auto* tabRowWidget = new QWidget(this);
    d->tabRow = new QHBoxLayout(tabRowWidget);
    d->tabRow->setContentsMargins(0, 0, 0, 0);
    d->tabRow->setSpacing(4);
    auto* appButton = new QToolButton(tabRowWidget);
    appButton->setObjectName(QStringLiteral("ribbonApplicationMenuButton"));
    appButton->setFocusPolicy(Qt::NoFocus);
    appButton->setStyleSheet(QStringLiteral("QToolButton { background: #2b579a; color: white; border: none; "
                                            "padding: 3px 16px; } QToolButton:hover { background: #3c6eb4; }"));
    appButton->hide();
    connect(appButton, &QToolButton::clicked, this, [this] { ShowApplicationMenu(); });
    FAppButton = appButton;
    d->tabRow->addWidget(appButton);

    FTabBar = new QTabBar(tabRowWidget);
    FTabBar->setObjectName(QStringLiteral("ribbonTabs"));
    FTabBar->setFocusPolicy(Qt::NoFocus);
    FTabBar->setDrawBase(false);
    FTabBar->setExpanding(false);
    FTabBar->setDocumentMode(true);
    d->tabRow->addWidget(FTabBar);
    d->tabRow->addStretch(1);
    layout->addWidget(tabRowWidget);

    d->stack = new QStackedWidget(this);
    d->stack->setObjectName(QStringLiteral("ribbonPages"));
    d->stack->setFrameShape(QFrame::StyledPanel);
    d->stack->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(d->stack);

    // Only the user's or Qt's own tab changes reach here: code in this class that changes tabs
    // blocks the bar's signals and calls selectTab itself.
    connect(FTabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            selectTab(FTabBar->tabData(index).toInt());
    });
}

TUIRibbon::~TUIRibbon()
{
    // The badges are children of the window, not of the ribbon, so they are deleted here.
    hideKeyTips();
    delete d->keyTipFilter.data();
    // The popups are windows of their own: they go with the ribbon.
    delete d->applicationMenu.data();
    delete d->galleryPopup.data();
}

// ---------------------------------------------------------------- loading

void TUIRibbon::Load()
{
    // The markup is looked up before anything is cleared, so an unknown name throws and leaves the
    // current content as it was.
    std::shared_ptr<const TRibbonMarkupElementList> markup = FindRibbonMarkup(FResourceName);
    if (!markup)
        throw Exception(QStringLiteral("No ribbon markup is registered as \"%1\"").arg(FResourceName));
    clearContent();
    FMarkup = std::move(markup);
    // Commands come before widgets: buildTabs finds each control's command by id and leaves out
    // controls without one.
    buildCommands();
    buildTabs();
    // Installed once per ribbon; later loads reuse it.
    if (!d->keyTipFilter) {
        d->keyTipFilter = new TRibbonKeyTipFilter(this);
        qApp->installEventFilter(d->keyTipFilter);
    }
    // Emitted now when the ribbon is visible, else from the next showEvent.
    d->loadedPending = true;
    if (isVisible()) {
        d->loadedPending = false;
        emit loaded();
    }
}

void TUIRibbon::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (d->loadedPending) {
        d->loadedPending = false;
        emit loaded();
    }
}

// Deletes everything Load built and resets to an empty ribbon; FMarkup is null afterwards, which
// makes RecentItems, KeyTipOf and the popups do nothing.
void TUIRibbon::clearContent()
{
    hideKeyTips();
    delete d->applicationMenu.data();
    delete d->galleryPopup.data();
    {
        // Removing tabs under a blocker keeps currentChanged from calling selectTab on pages about
        // to be deleted.
        const QSignalBlocker block(FTabBar);
        while (FTabBar->count() > 0)
            FTabBar->removeTab(0);
    }
    for (const Private::TPage& page : std::as_const(d->pages))
        delete page.page;
    d->pages.clear();
    for (const auto& [id, caption] : std::as_const(d->contextCaptions))
        delete caption;
    d->contextCaptions.clear();
    // The buttons went with their pages; only their guarded pointers remain to drop.
    d->buttons.clear();
    for (const QPointer<TUICommand>& command : std::as_const(d->commands))
        delete command.data();
    d->commands.clear();
    d->lastNormalTab = 0;
    FMarkup.reset();
}

// Creates the commands the layout uses: action commands for application menu and button controls,
// one recent-items command, collections for other controls, and a context command for each context
// set. CommandById guards every addition, so an id used by several controls yields one command,
// and the first control with an id decides its kind.
void TUIRibbon::buildCommands()
{
    const TRibbonLayout& layout = FMarkup->Layout();
    const auto element = [this](int id) {
        const TRibbonMarkupElement* found = FMarkup->FindById(id);
        // An id the markup lacks gets an empty element carrying only the id, so its command has no
        // name or texts.
        return found ? *found : TRibbonMarkupElement{QString(), id, {}, {}, {}, {}};
    };
    const auto actionNamed = [this](const QString& name) {
        return FActionManager ? FActionManager->FindActionByName(name) : nullptr;
    };
    const auto add = [this, &element](TUICommand* command) {
        command->SetTexts(element(command->CommandId()));
        d->commands.append(command);
    };
    const auto addButton = [&](int id) {
        if (CommandById(id))
            return;
        const TRibbonMarkupElement e = element(id);
        auto* command = new TUICommandAction(id, e.Name, this);
        add(command);
        // Null when there is no action manager or no action has the element's name.
        command->SetActionLink(actionNamed(e.Name));
    };

    for (const TRibbonMenuGroup& group : layout.applicationMenu.groups)
        for (int id : group.commands)
            addButton(id);
    // A recent-items id of 0 means the menu has no recent list.
    if (layout.applicationMenu.recentItems != 0) {
        const TRibbonMarkupElement e = element(layout.applicationMenu.recentItems);
        auto* recent = new TUICommandRecentItems(e.ID, e.Name, this);
        add(recent);
        recent->SetActionLink(actionNamed(e.Name));
    }
    const auto addTabCommands = [&](const TRibbonTab& tab) {
        for (const TRibbonGroup& group : tab.groups)
            for (const TRibbonControl& control : group.controls) {
                if (control.kind == TRibbonControlKind::button) {
                    addButton(control.id);
                } else if (!CommandById(control.id)) {
                    const TRibbonMarkupElement e = element(control.id);
                    add(new TUICommandCollection(e.ID, e.Name, this));
                }
            }
    };
    for (const TRibbonTab& tab : layout.tabs)
        addTabCommands(tab);
    for (const TRibbonContextSet& set : layout.contextSets) {
        const TRibbonMarkupElement e = element(set.id);
        auto* context = new TUICommandContext(e.ID, e.Name, this);
        add(context);
        // Any change of a context command rebuilds the tab row.
        connect(context, &TUICommand::changed, this, [this] { updateContextTabs(); });
        for (const TRibbonTab& tab : set.tabs)
            addTabCommands(tab);
    }
}

// ---------------------------------------------------------------- building the widgets

namespace {

// Mirrors the command's Enabled and Visible onto the button now and on each change; the connection
// ends when the button is deleted.
void followCommand(TRibbonButton* button, TUICommandAction* command)
{
    const auto update = [button, command] {
        button->setEnabled(command->Enabled());
        button->setHidden(!command->Visible());
    };
    QObject::connect(command, &TUICommand::changed, button, update);
    update();
}

} // namespace

void TUIRibbon::buildTabs()
{
    const TRibbonLayout& layout = FMarkup->Layout();

    // The application menu's button shows the menu's label, else the
    // heading of its first group.
    QString appLabel;
    if (const TRibbonMarkupElement* menuElement = FMarkup->FindById(layout.applicationMenu.id))
        appLabel = RibbonDisplayText(menuElement->LabelTitle);
    if (appLabel.isEmpty() && !layout.applicationMenu.groups.isEmpty())
        if (const TRibbonMarkupElement* heading = FMarkup->FindById(layout.applicationMenu.groups.first().id))
            appLabel = RibbonDisplayText(heading->LabelTitle);
    // The button shows when the menu has groups or a recent list, even if its label is empty.
    const bool hasMenu = !layout.applicationMenu.groups.isEmpty() || layout.applicationMenu.recentItems != 0;
    static_cast<QToolButton*>(FAppButton)->setText(EscapeMnemonics(appLabel));
    FAppButton->setVisible(hasMenu);

    // Builds one tab page: a row of group boxes, each a row of large buttons over a caption, with
    // a vertical line after each group; the page goes into the stack and into pages with its
    // context id (0 for a ribbon tab).
    const auto buildPage = [this](const TRibbonTab& tab, int contextId) {
        auto* page = new QWidget;
        const TRibbonMarkupElement* tabElement = FMarkup->FindById(tab.id);
        page->setObjectName(tabElement ? tabElement->Name : QString());
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(4, 3, 4, 1);
        row->setSpacing(4);
        for (const TRibbonGroup& group : tab.groups) {
            auto* box = new QWidget(page);
            const TRibbonMarkupElement* groupElement = FMarkup->FindById(group.id);
            box->setObjectName(groupElement ? groupElement->Name : QString());
            auto* column = new QVBoxLayout(box);
            column->setContentsMargins(2, 0, 2, 0);
            column->setSpacing(1);
            auto* controls = new QHBoxLayout;
            controls->setSpacing(2);
            for (const TRibbonControl& control : group.controls) {
                TUICommand* command = CommandById(control.id);
                // Controls without a command, such as id 0, are left out.
                if (!command)
                    continue;
                auto* button = new TRibbonButton(command->Name(), TRibbonButton::TShape::large, box);
                // ButtonFor and the key tips read the command id back from this property.
                button->setProperty(kCommandIdProperty, control.id);
                button->setToolTip(tooltipOf(command));
                button->setIcon(RibbonIcon(FMarkup->LookOf(control.id).iconName, shownLabel(command)));
                if (auto* action = qobject_cast<TUICommandAction*>(command)) {
                    button->setLabel(shownLabel(command));
                    followCommand(button, action);
                    connect(button, &QAbstractButton::clicked, action, &TUICommandAction::Execute);
                } else if (auto* gallery = qobject_cast<TUICommandCollection*>(command)) {
                    // Gallery buttons get a down triangle after the label and open a popup instead
                    // of running a command; their enabled state follows the gallery, their
                    // visibility does not.
                    button->setLabel(shownLabel(command) + QStringLiteral(" \u25BE"));
                    const auto update = [button, gallery] { button->setEnabled(gallery->Enabled()); };
                    connect(gallery, &TUICommand::changed, button, update);
                    update();
                    connect(button, &QAbstractButton::clicked, this, [this, gallery, button] { showGallery(gallery, button); });
                }
                controls->addWidget(button);
                d->buttons.append(button);
            }
            controls->addStretch(1);
            column->addLayout(controls);
            auto* caption = new QLabel(groupElement ? RibbonDisplayText(groupElement->LabelTitle) : QString(), box);
            caption->setAlignment(Qt::AlignHCenter);
            caption->setForegroundRole(QPalette::PlaceholderText);
            column->addWidget(caption);
            row->addWidget(box);
            row->addWidget(separatorLine(QFrame::VLine, page));
        }
        row->addStretch(1);
        d->stack->addWidget(page);
        d->pages.append({tab.id, contextId, tabElement ? RibbonDisplayText(tabElement->LabelTitle) : QString(), page});
    };

    for (const TRibbonTab& tab : layout.tabs)
        buildPage(tab, 0);
    for (const TRibbonContextSet& set : layout.contextSets) {
        for (const TRibbonTab& tab : set.tabs)
            buildPage(tab, set.id);
        // The set's caption shows the context command's label.
        auto* caption = new QLabel(shownLabel(CommandById(set.id)));
        caption->setObjectName(QStringLiteral("ribbonContextCaption%1").arg(set.id));
        caption->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; padding: 1px 8px; }")
                                   .arg(kContextColor.name()));
        caption->hide();
        // Inserted before the trailing stretch, so captions sit right of the tab bar in set order.
        d->tabRow->insertWidget(d->tabRow->count() - 1, caption);
        d->contextCaptions.append({set.id, caption});
    }
    // The bar is still empty, so updateContextTabs below finds no current tab and selects this
    // first ribbon tab.
    if (!layout.tabs.isEmpty())
        d->lastNormalTab = layout.tabs.first().id;
    updateContextTabs();
}

// Works out the tabs that should show: every ribbon tab, plus each contextual tab whose set is not
// caNotAvailable, in page order. Captions follow the same rule. The bar is rebuilt only when this
// list differs from what it shows, e.g. shown [1, 2] and wanted [1, 2, 7] after a context set
// becomes available.
void TUIRibbon::updateContextTabs()
{
    QList<int> wanted;
    for (const Private::TPage& page : std::as_const(d->pages)) {
        if (page.contextId == 0) {
            wanted << page.tabId;
            continue;
        }
        const auto* context = qobject_cast<TUICommandContext*>(CommandById(page.contextId));
        if (context && context->Availability() != TUIContextAvailability::caNotAvailable)
            wanted << page.tabId;
    }
    for (const auto& [id, caption] : std::as_const(d->contextCaptions)) {
        const auto* context = qobject_cast<TUICommandContext*>(CommandById(id));
        caption->setVisible(context && context->Availability() != TUIContextAvailability::caNotAvailable);
    }

    QList<int> shown;
    for (int i = 0; i < FTabBar->count(); ++i)
        shown << FTabBar->tabData(i).toInt();
    if (shown == wanted)
        return;
    // Read before the rebuild, so the same tab stays selected when it survives; otherwise the last
    // ribbon tab is chosen.
    const int current = CurrentTabId();
    {
        const QSignalBlocker block(FTabBar);
        while (FTabBar->count() > 0)
            FTabBar->removeTab(0);
        for (int id : std::as_const(wanted)) {
            const Private::TPage* page = d->pageOf(id);
            // The page exists: every wanted id came from pages.
            const int index = FTabBar->addTab(EscapeMnemonics(page->label));
            FTabBar->setTabData(index, id);
            if (page->contextId != 0)
                FTabBar->setTabTextColor(index, kContextColor);
        }
    }
    selectTab(wanted.contains(current) ? current : d->lastNormalTab);
}

// Selects the tab with this id in both the bar and the stack; an id not in the bar changes
// nothing. The bar's index is set under a signal blocker so currentChanged does not call back in,
// and only ribbon tabs update lastNormalTab.
void TUIRibbon::selectTab(int tabId)
{
    for (int i = 0; i < FTabBar->count(); ++i) {
        if (FTabBar->tabData(i).toInt() != tabId)
            continue;
        if (FTabBar->currentIndex() != i) {
            const QSignalBlocker block(FTabBar);
            FTabBar->setCurrentIndex(i);
        }
        if (const Private::TPage* page = d->pageOf(tabId)) {
            d->stack->setCurrentWidget(page->page);
            if (page->contextId == 0)
                d->lastNormalTab = tabId;
        }
        return;
    }
}

int TUIRibbon::CurrentTabId() const
{
    const int index = FTabBar->currentIndex();
    // 0 when the bar has no tabs.
    return index >= 0 ? FTabBar->tabData(index).toInt() : 0;
}

QStringList TUIRibbon::TabLabels() const
{
    // Labels of the tabs the bar shows now, in bar order; hidden contextual tabs are not included.
    QStringList labels;
    for (int i = 0; i < FTabBar->count(); ++i)
        if (const Private::TPage* page = d->pageOf(FTabBar->tabData(i).toInt()))
            labels << page->label;
    return labels;
}

// ---------------------------------------------------------------- commands

TUICommand* TUIRibbon::CommandById(int id) const
{
    // Id 0 never matches, so commands made by CommandForAction (id 0) stay out of look-ups by id.
    for (const QPointer<TUICommand>& command : d->commands)
        if (command && command->CommandId() == id && id != 0)
            return command.data();
    return nullptr;
}

TUICommandCollection* TUIRibbon::GetCommandCollection(int id) const
{
    return qobject_cast<TUICommandCollection*>(CommandById(id));
}

TUICommandRecentItems* TUIRibbon::RecentItems() const
{
    // Null before Load or when the menu has no recent list.
    return FMarkup ? qobject_cast<TUICommandRecentItems*>(CommandById(FMarkup->Layout().applicationMenu.recentItems))
                   : nullptr;
}

// Reuses the first action command already linked to `action`, else makes one with id 0 named after
// the action's objectName; it is listed in commands, so it lives until the next clearContent.
TUICommandAction* TUIRibbon::CommandForAction(QAction* action)
{
    for (const QPointer<TUICommand>& command : std::as_const(d->commands))
        if (auto* bound = qobject_cast<TUICommandAction*>(command.data()); bound && bound->ActionLink() == action)
            return bound;
    auto* command = new TUICommandAction(0, action ? action->objectName() : QString(), this);
    command->SetActionLink(action);
    d->commands.append(command);
    return command;
}

// Empty names are dropped first, and a name the action manager does not know is skipped. Each
// found action is wrapped by CommandForAction and added with its caption. Afterwards item 0 is
// selected; a given handler replaces the current one, and without one the gallery gets
// ExecuteSelectedItem only if it has no handler yet.
void TUIRibbon::FillGallery(int id, const QStringList& names, bool clear, TUICommandCollection::TSelectHandler onSelect)
{
    QStringList wanted;
    for (const QString& name : names)
        if (!name.isEmpty())
            wanted << name;
    TUICommandCollection* gallery = GetCommandCollection(id);
    // An unknown id or a command that is not a gallery leaves everything as it was.
    if (!gallery)
        return;
    gallery->BeginUpdate();
    if (clear) {
        gallery->SetSelectedItem(-1);
        gallery->Clear();
    }
    for (const QString& name : std::as_const(wanted)) {
        QAction* action = FActionManager ? FActionManager->FindActionByName(name) : nullptr;
        if (!action)
            continue;
        TUICommandAction* command = CommandForAction(action);
        gallery->Add(command, command->Caption());
    }
    gallery->EndUpdate();
    gallery->SetSelectedItem(0);
    if (onSelect)
        gallery->SetOnSelect(std::move(onSelect));
    else if (!gallery->OnSelect())
        gallery->SetOnSelect(&TUIRibbon::ExecuteSelectedItem);
}

void TUIRibbon::UpdateCollectionEnabled(int id)
{
    // Enabled exactly when the gallery has items.
    if (TUICommandCollection* gallery = GetCommandCollection(id))
        gallery->SetEnabled(gallery->Count() > 0);
}

void TUIRibbon::ExecuteSelectedItem(TUICommandCollection& sender, TUICommandVerb verb, int itemIndex)
{
    // Acts only on an execute verb with an index inside the list, and only when the item's command
    // is an action command with a linked action, which is triggered.
    if (verb != TUICommandVerb::cvExecute || itemIndex < 0 || itemIndex >= sender.Count())
        return;
    if (auto* command = qobject_cast<TUICommandAction*>(sender.Item(itemIndex).Command.data()))
        if (QAction* action = command->ActionLink())
            action->trigger();
}

// ---------------------------------------------------------------- contextual tab sets

void TUIRibbon::HideAllContextTabs(int exceptId)
{
    // Each set's changed signal, if emitted, rebuilds the tab row through updateContextTabs; the
    // excepted set keeps its availability.
    for (const QPointer<TUICommand>& command : std::as_const(d->commands))
        if (auto* context = qobject_cast<TUICommandContext*>(command.data()); context && context->CommandId() != exceptId)
            context->SetAvailability(TUIContextAvailability::caNotAvailable);
}

// Makes the set active, then selects its first tab in page order; selectTab finds that tab only
// once the rebuilt bar contains it.
void TUIRibbon::ActivateContextTab(int id)
{
    auto* context = qobject_cast<TUICommandContext*>(CommandById(id));
    if (!context)
        return;
    context->SetAvailability(TUIContextAvailability::caActive);
    for (const Private::TPage& page : std::as_const(d->pages))
        if (page.contextId == id) {
            selectTab(page.tabId);
            return;
        }
}

// ---------------------------------------------------------------- popups

QWidget* TUIRibbon::ApplicationMenu() const
{
    return d->applicationMenu.data();
}

QWidget* TUIRibbon::GalleryPopup() const
{
    return d->galleryPopup.data();
}

void TUIRibbon::runAfterPopup(TRibbonPopup* popup, std::function<void()> command)
{
    // The popup goes first, so the focus is back where it was when the
    // command runs (and a dialog it opens is not under the popup).
    popup->close();
    command();
}

void TUIRibbon::showGallery(TUICommandCollection* gallery, QWidget* button)
{
    // At most one gallery popup exists; an empty gallery shows none.
    delete d->galleryPopup.data();
    if (gallery->Count() == 0)
        return;
    auto* popup = new TRibbonPopup(gallery->Name() + QStringLiteral("Popup"), this);
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    // The guarded target lets a click after the gallery was deleted do nothing.
    QPointer<TUICommandCollection> target(gallery);
    for (int i = 0; i < gallery->Count(); ++i) {
        auto* item = new TRibbonButton(QStringLiteral("item%1").arg(i), TRibbonButton::TShape::menuItem, popup);
        item->setLabel(gallery->Item(i).Label);
        if (const TUICommand* command = gallery->Item(i).Command.data())
            item->setEnabled(command->Enabled());
        connect(item, &QAbstractButton::clicked, this, [this, popup, target, i] {
            runAfterPopup(popup, [target, i] {
                if (target)
                    target->Select(i);
            });
        });
        column->addWidget(item);
    }
    d->galleryPopup = popup;
    // Opens under the button's bottom-left corner, mapped to screen coordinates.
    popup->popupAt(button->mapToGlobal(button->rect().bottomLeft()));
}

// Rebuilds the menu on each call from the current markup and command states: a column of groups,
// with a line between groups and a bold heading when the group's element has a label, and, when
// there is a recent list, a second column of recent items. Nothing opens before Load.
void TUIRibbon::ShowApplicationMenu()
{
    delete d->applicationMenu.data();
    if (!FMarkup)
        return;
    const TRibbonApplicationMenu& menu = FMarkup->Layout().applicationMenu;
    auto* popup = new TRibbonPopup(QStringLiteral("applicationMenu"), this);
    // Closed (Escape, a click elsewhere) while its key tips show: back to
    // the key tips of the tabs.
    connect(popup, &QObject::destroyed, this, [this] {
        if (d->keyTipLevel == 3)
            showKeyTips(1);
    });
    auto* columns = new QHBoxLayout(popup);
    columns->setContentsMargins(2, 2, 2, 2);
    columns->setSpacing(4);

    const auto heading = [popup](const QString& text) {
        auto* label = new QLabel(text, popup);
        label->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; padding: 4px 10px; }"));
        return label;
    };

    auto* commands = new QVBoxLayout;
    commands->setSpacing(0);
    bool first = true;
    for (const TRibbonMenuGroup& group : menu.groups) {
        if (!first)
            commands->addWidget(separatorLine(QFrame::HLine, popup));
        first = false;
        // A group id of 0 skips the look-up and so gets no heading.
        if (const TRibbonMarkupElement* element = group.id ? FMarkup->FindById(group.id) : nullptr)
            if (!element->LabelTitle.isEmpty())
                commands->addWidget(heading(RibbonDisplayText(element->LabelTitle)));
        for (int id : group.commands) {
            auto* action = qobject_cast<TUICommandAction*>(CommandById(id));
            // Menu entries whose command is not an action command are left out.
            if (!action)
                continue;
            auto* button = new TRibbonButton(action->Name(), TRibbonButton::TShape::menuItem, popup);
            // Level 3 key tips find menu items by this property; recent items lack it, read as 0,
            // and get no key tips.
            button->setProperty(kCommandIdProperty, id);
            button->setIcon(RibbonIcon(FMarkup->LookOf(id).iconName, shownLabel(action)));
            button->setLabel(shownLabel(action));
            // Keeps the layout from squeezing the label below its natural width.
            button->setMinimumWidth(button->sizeHint().width());
            button->setToolTip(tooltipOf(action));
            followCommand(button, action);
            QPointer<TUICommandAction> target(action);
            connect(button, &QAbstractButton::clicked, this, [this, popup, target] {
                runAfterPopup(popup, [target] {
                    if (target)
                        target->Execute();
                });
            });
            commands->addWidget(button);
        }
    }
    commands->addStretch(1);
    columns->addLayout(commands);

    if (TUICommandRecentItems* recent = RecentItems()) {
        columns->addWidget(separatorLine(QFrame::VLine, popup));
        auto* list = new QVBoxLayout;
        list->setSpacing(0);
        list->addWidget(heading(shownLabel(recent)));
        QPointer<TUICommandRecentItems> target(recent);
        for (int i = 0; i < recent->Count(); ++i) {
            auto* item = new TRibbonButton(QStringLiteral("recent%1").arg(i), TRibbonButton::TShape::menuItem, popup);
            item->setLabel(recent->Item(i));
            // The tooltip keeps the full text when the label is cut at the width limit.
            item->setToolTip(recent->Item(i));
            item->setMaximumWidth(kRecentItemWidth);
            connect(item, &QAbstractButton::clicked, this, [this, popup, target, i] {
                runAfterPopup(popup, [target, i] {
                    if (target)
                        target->Select(i);
                });
            });
            list->addWidget(item);
        }
        list->addStretch(1);
        auto* listBox = new QWidget(popup);
        listBox->setMinimumWidth(260);
        listBox->setLayout(list);
        columns->addWidget(listBox, 1);
    }
    d->applicationMenu = popup;
    popup->popupAt(FAppButton->mapToGlobal(FAppButton->rect().bottomLeft()));
}

// Prefers a button on the current page, then one in an open application menu, then any tab-page
// button with the id; null when no button shows the command.
QAbstractButton* TUIRibbon::ButtonFor(int id) const
{
    const auto showing = [id](QAbstractButton* button) {
        return button && button->property(kCommandIdProperty).toInt() == id;
    };
    QWidget* page = d->stack->currentWidget();
    for (const QPointer<QAbstractButton>& button : d->buttons)
        if (showing(button) && page && page->isAncestorOf(button))
            return button;
    if (d->applicationMenu)
        for (QAbstractButton* button : d->applicationMenu->findChildren<QAbstractButton*>())
            if (showing(button))
                return button;
    for (const QPointer<QAbstractButton>& button : d->buttons)
        if (showing(button))
            return button;
    return nullptr;
}

// ---------------------------------------------------------------- key tips

bool TRibbonKeyTipFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Sees every event of the application. While key tips show, a mouse press or the ribbon's
    // window losing activation hides them and lets the event go on.
    TUIRibbon* ribbon = FRibbon;
    const QEvent::Type type = event->type();
    const bool shown = ribbon->KeyTipsShown();
    if (shown && (type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress)) {
        ribbon->hideKeyTips();
        return false;
    }
    if (shown && type == QEvent::WindowDeactivate && watched == ribbon->window()) {
        ribbon->hideKeyTips();
        return false;
    }
    // Only key events go further.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (!ribbon->IsLoaded() || !ribbon->isVisible() || !watched->isWidgetType())
        return false;
    // The key once, where it arrives: the focused control, else the window.
    QWidget* receiver = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    // A key reaches several watched objects as it propagates; comparing with the receiver handles
    // it once, and only in the ribbon's window.
    if (watched != receiver || !receiver || receiver->window() != ribbon->window())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // While key tips show no shortcut takes a key.
        if (shown && key->key() != Qt::Key_Alt) {
            event->accept();
            return true;
        }
        return false;
    }
    // A press arms altAlone unless auto-repeated; a release while armed toggles the tips (hide
    // when shown, level 1 when hidden) and is consumed.
    if (key->key() == Qt::Key_Alt) {
        if (type == QEvent::KeyPress) {
            ribbon->d->altAlone = !key->isAutoRepeat();
        } else if (ribbon->d->altAlone) {
            ribbon->d->altAlone = false;
            if (shown)
                ribbon->hideKeyTips();
            else
                ribbon->showKeyTips(1);
            return true;
        }
        return false;
    }
    // Any other key press disarms, so releasing Alt after Alt+F shows no tips.
    if (type == QEvent::KeyPress)
        ribbon->d->altAlone = false;
    if (!shown || type != QEvent::KeyPress)
        return false;
    // Every key press while tips show is consumed, matched or not.
    ribbon->keyTipKey(key->key(), key->text());
    return true;
}

QString TUIRibbon::KeyTipOf(int id) const
{
    // Upper-cased to match the typed text; empty before Load.
    return FMarkup ? FMarkup->LookOf(id).keyTip.toUpper() : QString();
}

bool TUIRibbon::KeyTipsShown() const
{
    return d->keyTipLevel != 0;
}

QStringList TUIRibbon::ShownKeyTips() const
{
    QStringList tips;
    for (const Private::TKeyTip& keyTip : d->keyTips)
        tips << keyTip.tip;
    return tips;
}

void TUIRibbon::hideKeyTips()
{
    for (const Private::TKeyTip& keyTip : std::as_const(d->keyTips))
        delete keyTip.badge.data();
    d->keyTips.clear();
    d->keyTipLevel = 0;
}

// Replaces the current badges with those of `level`: 1 for the application menu button (when
// visible) and each tab, 2 for the visible buttons on the current page, 3 for the items of the
// open application menu that carry a command id. If no badge is placed the level falls back to 0,
// so KeyTipsShown reads false.
void TUIRibbon::showKeyTips(int level)
{
    hideKeyTips();
    if (!FMarkup)
        return;
    d->keyTipLevel = level;
    // A badge under the middle of `rect` (in `host`'s coordinates).
    const auto place = [this](const QString& tip, QWidget* host, const QRect& rect, std::function<void()> run) {
        // An empty tip gets no badge and cannot be typed.
        if (tip.isEmpty() || !host)
            return;
        auto* badge = new QLabel(tip, host);
        badge->setObjectName(QStringLiteral("keyTip") + tip);
        badge->setStyleSheet(QStringLiteral("QLabel { background: #3b3b3b; color: white; font-weight: bold; "
                                            "border-radius: 2px; padding: 0px 3px; }"));
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->adjustSize();
        // Centred horizontally and straddling the rect's bottom edge, then kept inside the host:
        // e.g. rect centre x 100 and badge width 20 give x 90, and a host 300 wide allows x from 0
        // to 280.
        QPoint at(rect.center().x() - badge->width() / 2, rect.bottom() - badge->height() / 2);
        at.setX(std::clamp(at.x(), 0, std::max(0, host->width() - badge->width())));
        at.setY(std::clamp(at.y(), 0, std::max(0, host->height() - badge->height())));
        badge->move(at);
        badge->show();
        badge->raise();
        d->keyTips.append({tip, badge, std::move(run)});
    };
    const auto inWindow = [](QWidget* widget) {
        // Badges are children of the top-level window, so they can overlap the widget's edges
        // instead of being clipped by it.
        QWidget* host = widget->window();
        return std::pair{host, QRect(widget->mapTo(host, QPoint(0, 0)), widget->size())};
    };

    if (level == 1) {
        if (FAppButton->isVisible()) {
            const auto [host, rect] = inWindow(FAppButton);
            place(KeyTipOf(FMarkup->Layout().applicationMenu.id), host, rect, [this] {
                ShowApplicationMenu();
                // The menu must be open first: level 3 places its badges on the menu's items.
                showKeyTips(3);
            });
        }
        for (int i = 0; i < FTabBar->count(); ++i) {
            const int tabId = FTabBar->tabData(i).toInt();
            QWidget* host = FTabBar->window();
            // Tabs are not widgets, so the tab's rect is mapped from the bar into the window.
            const QRect rect(FTabBar->mapTo(host, FTabBar->tabRect(i).topLeft()), FTabBar->tabRect(i).size());
            place(KeyTipOf(tabId), host, rect, [this, tabId] {
                selectTab(tabId);
                showKeyTips(2);
            });
        }
    } else if (level == 2) {
        QWidget* page = d->stack->currentWidget();
        for (const QPointer<QAbstractButton>& button : std::as_const(d->buttons)) {
            if (!button || !page || !page->isAncestorOf(button) || !button->isVisible())
                continue;
            const auto [host, rect] = inWindow(button);
            QPointer<QAbstractButton> target(button);
            place(KeyTipOf(button->property(kCommandIdProperty).toInt()), host, rect, [this, target] {
                // The tips go before the click; a button deleted or disabled meanwhile is not
                // clicked.
                hideKeyTips();
                if (target && target->isEnabled())
                    target->click();
            });
        }
    } else if (level == 3 && d->applicationMenu) {
        for (QAbstractButton* button : d->applicationMenu->findChildren<QAbstractButton*>()) {
            const int id = button->property(kCommandIdProperty).toInt();
            if (id == 0)
                continue;
            QPointer<QAbstractButton> target(button);
            place(KeyTipOf(id), d->applicationMenu, QRect(button->mapTo(d->applicationMenu.data(), QPoint(0, 0)), button->size()),
                  [this, target] {
                      hideKeyTips();
                      if (target && target->isEnabled())
                          target->click();
                  });
        }
    }
    if (d->keyTips.isEmpty())
        d->keyTipLevel = 0;
}

// Escape steps back: from level 3 it deletes the menu, from 2 or 3 it returns to level 1, and from
// level 1 it hides the tips. Other keys must give text that, trimmed and upper-cased, equals a
// tip, e.g. typing "h" runs the tip "H"; returns false when nothing matched.
bool TUIRibbon::keyTipKey(int key, const QString& text)
{
    if (key == Qt::Key_Escape) {
        if (d->keyTipLevel == 3)
            delete d->applicationMenu.data();
        if (d->keyTipLevel > 1)
            showKeyTips(1);
        else
            hideKeyTips();
        return true;
    }
    const QString typed = text.trimmed().toUpper();
    if (typed.isEmpty())
        return false;
    for (const Private::TKeyTip& keyTip : std::as_const(d->keyTips)) {
        if (keyTip.tip != typed)
            continue;
        // The callback is copied first: running it rebuilds or clears keyTips, which would destroy
        // the stored function while it runs.
        const std::function<void()> run = keyTip.run;
        run();
        return true;
    }
    return false;
}

} // namespace scribane::ribbon
