// TForm1's ribbon: loading it in place of the tool bar and the menu bar, the
// recent files, the contextual tab sets that follow the search-line grid and
// the Word-code galleries filled for the cell being edited.
#include "shell/main_window/main_form.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "platform/ribbon/action_manager.h"
#include "platform/ribbon/ribbon.h"
#include "shell/main_window/code_galleries.h"
#include "shell/main_window/ribbon_elements.h"
#include "shell/grid/search_line_grid.h"

#include <QAction>
#include <QBoxLayout>
#include <QFileInfo>
#include <QMenuBar>

namespace scribane {

namespace {

// The product's help and web actions: name, caption and the Tag that
// Usermanual1Click dispatches on.
struct TProductHelpAction {
    // Member pointer to the form field that receives the created action, which lets one loop fill
    // all six fields.
    QAction* TForm1::*field;
    const char* name;
    const char* caption;
    int tag;
};

const TProductHelpAction kProductHelpActions[] = {
    {&TForm1::acnVideoHowtouseProduct1, "acnVideoHowtouseProduct1", "Video: How to use", 20},
    {&TForm1::acnProductFAQ1, "acnProductFAQ1", "FAQ", 21},
    {&TForm1::acnGlyphmatchwildcards1, "acnGlyphmatchwildcards1", "Glyphmatch wildcards", 22},
    {&TForm1::acnPerlregexwildcards1, "acnPerlregexwildcards1", "Perl regex wildcards", 23},
    {&TForm1::acnProductForums1, "acnProductForums1", "Forum", 24},
    {&TForm1::acnExcelnativewildcards1, "acnExcelnativewildcards1", "Word native wildcards", 25},
};

} // namespace

// Creates the action manager, the help actions, the recent-files command and the ribbon, which
// stays hidden until LoadRibbon. It also connects the grid's focus and editing signals to the
// ribbon-context handlers.
void TForm1::buildRibbon()
{
    RegisterRibbonElements();
    ActionManager = new ribbon::TActionManager(this);
    ActionManager->setObjectName(QStringLiteral("ActionManager"));

    for (const TProductHelpAction& help : kProductHelpActions) {
        auto* action = new QAction(QString::fromUtf8(help.caption), this);
        action->setObjectName(QLatin1String(help.name));
        action->setProperty("Tag", help.tag);
        // All six actions share one handler; capturing the action passes along the one that
        // actually fired.
        connect(action, &QAction::triggered, this, [this, action] { runGuarded([this, action] { Usermanual1Click(action); }); });
        // Stores the action in the form member that the table names.
        this->*help.field = action;
    }
    cmdRecent = new QAction(QStringLiteral("Recent files"), this);
    cmdRecent->setObjectName(QStringLiteral("cmdRecent"));
    connect(cmdRecent, &QAction::triggered, this, [this] { runGuarded([this] { cmdRecentExecute(); }); });

    rbMain = new ribbon::TUIRibbon(this);
    rbMain->setObjectName(QStringLiteral("rbMain"));
    rbMain->hide();
    // The ribbon is put at the top only when the layout is a box layout; with any other layout it
    // is not inserted at all.
    if (auto* column = qobject_cast<QBoxLayout*>(layout()))
        column->insertWidget(0, rbMain);
    // Once the ribbon has loaded, rbMainLoaded fills the recent list; AddRecentItem refuses every
    // name before that point.
    connect(rbMain, &ribbon::TUIRibbon::loaded, this, [this] { runGuarded([this] { rbMainLoaded(); }); });

    // Focus entering or leaving the grid switches its tab set, and editing a cell refills the
    // galleries for that cell.
    connect(myTree, &TSearchLineGrid::entered, this, [this] { myTreeEnter(); });
    connect(myTree, &TSearchLineGrid::left, this, [this] { myTreeExit(); });
    connect(myTree, &TSearchLineGrid::editingStarted, this,
            [this](int row, int column) { runGuarded([this, row, column] { myTreeEditing(row, column); }); });
    connect(myTree, &TSearchLineGrid::editingEnded, this, [this] { myTreeEdited(); });
    connect(myTree, &TSearchLineGrid::editingCancelled, this, [this] { myTreeEditCancelled(); });
}

void TForm1::LoadRibbon()
{
    // The menus' actions serve the ribbon under the ribbon's names, so each
    // key belongs to one action; every other named action of the window is
    // found under its own name (the Word codes, the format commands, ...).
    const std::pair<const char*, QAction*> menuActions[] = {
        {"acnOpen1", Open1},
        {"acnSave1", Save1},
        {"acnSaveas1", Saveas1},
        {"acnSendto1", Sendto1},
        {"acnExit1", Exit1},
        {"acnCuTAction", EditCut1},
        {"acnCopyMenuItem", EditCopy1},
        {"acnPasteMenuItem", EditPaste1},
        {"acnSelectAllMenuItem", EditSelectAll1},
        {"acnChangelanguage1", Changelanguage1},
        {"acnSetapplicationloglevel1", Setapplicaitonloglevel1},
        {"acnShowclipboardcontents1", Showclipboardcontents1},
        {"acnContents1", Contents1},
        {"acnIndex1", Index1},
        {"acnShowTipoftheDay1", ShowTipoftheDay1},
        {"acnProductHomePage1", ScribaneHomePage1},
        {"acnQuorvelontheWeb1", QuorvelontheWeb1},
        {"acnSubscribetoProductupdatelist1", SubscribetoScribaneupdatelist1},
        {"acnTechnicalsupport1", Technicalsupport1},
        {"acnTellAFriend", TellAFriend},
        {"acnAbout1", About1},
        {"acnCheckwebforupdates1", Checkwebforupdates1},
    };
    for (const auto& [name, action] : menuActions)
        ActionManager->AddAction(action, QLatin1String(name));
    ActionManager->AddActionsOf(this);

    // The resource name and the action manager are set before Load, which uses both.
    rbMain->SetResourceName(MainRibbonResourceName());
    rbMain->SetActionManager(ActionManager);
    rbMain->Load();
    // The ribbon takes the cool bar's place; the cool bar is only hidden.
    CoolBar1->hide();
    // The menu bar goes; its menus and actions stay, and with them the keys
    // the window holds.
    if (layout() && layout()->menuBar() == MainMenu1)
        layout()->setMenuBar(nullptr);
    MainMenu1->hide();
    // Selects application mode 0 only, and shows the ribbon once everything else is set.
    rbMain->SetApplicationModes({0});
    rbMain->show();
}

// ---------------------------------------------------------------- recent files

void TForm1::rbMainLoaded()
{
    // fRibbonLoaded gates AddRecentItem and UpdateCodeGalleries, so neither touches the ribbon
    // before it has loaded.
    fRibbonLoaded = true;
    FillRecentItems();
}

void TForm1::FillRecentItems()
{
    // Stored names are appended with AtTop false, so the ribbon lists them in the order
    // recentFileNames gives.
    for (const QString& name : recentFileNames())
        AddRecentItem(name, false);
}

void TForm1::AddRecentItem(const QString& AFileName, bool AtTop)
{
    ribbon::TUICommandRecentItems* recent = rbMain->RecentItems();
    // Names are dropped before the ribbon loads, and so are files that no longer exist.
    if (!fRibbonLoaded || !recent || !QFileInfo::exists(AFileName))
        return;
    // A name already listed, compared without regard to letter case, is removed first so that it
    // appears only once: adding "List.docx" while "list.docx" is listed moves the entry instead of
    // duplicating it.
    for (int i = 0; i < recent->Count(); ++i)
        if (recent->Item(i).compare(AFileName, Qt::CaseInsensitive) == 0) {
            recent->Delete(i);
            break;
        }
    if (AtTop)
        recent->Insert(0, AFileName);
    else
        recent->Add(AFileName);
}

void TForm1::AddRecentFile(const QString& AFileName)
{
    // A newly used file goes to the top of the list.
    AddRecentItem(AFileName, true);
}

void TForm1::cmdRecentExecute()
{
    const ribbon::TUICommandRecentItems* recent = rbMain->RecentItems();
    // A SelectedItem() below 0 means no item is chosen, so nothing opens.
    if (recent && recent->SelectedItem() >= 0)
        openRecentFile(recent->SelectedLabel());
}

// ---------------------------------------------------------------- contexts and galleries

void TForm1::SetRibbonContext(int value)
{
    // Negative values become 0. The other tab sets are hidden before the chosen one is activated.
    fRibbonContext = std::max(value, 0);
    rbMain->HideAllContextTabs(fRibbonContext);
    rbMain->ActivateContextTab(fRibbonContext);
}

void TForm1::UpdateEditingContext(int column, int searchType)
{
    // A column of -1 means no cell is being edited (myTreeEdited and myTreeEditCancelled pass it),
    // so only the grid's style tab set is shown and the galleries stay as they are.
    if (column == -1) {
        SetRibbonContext(ridContextStyle);
        return;
    }
    SetRibbonContext(ridContextStyleFindReplace);
    // The gallery entries depend on two things: whether the line searches with Word wildcards, and
    // whether the Replace cell is being edited.
    UpdateCodeGalleries(searchType == styWordWildcards, column == TSearchLineGrid::colReplace);
}

void TForm1::UpdateCodeGalleries(bool wildcards, bool replaceColumn)
{
    // Does nothing until the ribbon has loaded and is visible.
    if (!fRibbonLoaded || !rbMain->isVisible())
        return;
    // Every gallery is filled before any gallery's enabled state is updated, in
    // CodeGalleryFillOrder both times.
    for (int gallery : CodeGalleryFillOrder())
        rbMain->FillGallery(gallery, CodeGalleryEntries(gallery, wildcards, replaceColumn), true);
    for (int gallery : CodeGalleryFillOrder())
        rbMain->UpdateCollectionEnabled(gallery);
}

void TForm1::myTreeEnter()
{
    SetRibbonContext(ridContextStyle);
}

void TForm1::myTreeExit()
{
    // Leaving the grid sets context 0, the lowest value SetRibbonContext allows.
    SetRibbonContext(0);
}

void TForm1::myTreeEditing(int row, int column)
{
    // A row without a line leaves the ribbon as it is.
    if (const TSearchLine* line = myTree->lineAt(row))
        UpdateEditingContext(column, line->SearchType());
}

void TForm1::myTreeEdited()
{
    // The search type is ignored when the column is -1, so 0 is only a placeholder here.
    UpdateEditingContext(-1, 0);
}

void TForm1::myTreeEditCancelled()
{
    // Cancelling an edit returns the ribbon to the same context as finishing one.
    UpdateEditingContext(-1, 0);
}

} // namespace scribane
