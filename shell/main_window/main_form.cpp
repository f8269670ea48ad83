// TForm1's creation, its application context, the option panel bound to the
// Word search-line fields, and the product's help and web commands.
#include "shell/main_window/main_form.h"

#include "shell/office_pages/page_controls.h"

#include "foundation/context/registration.h"
#include "foundation/files/instance_locks.h"
#include "foundation/files/shell_open.h"
#include "jobmodel/look_in_names.h"
#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"
#include "platform/ribbon/ribbon.h"
#include "shell/grid/search_line_grid.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>

namespace scribane {

namespace {

// The maker's web site; the product's pages live on it.
const QString MakerHomePage = QStringLiteral("https://www.quorvel.com");

// The help topics and web pages of the product's help commands, by Tag.
enum TProductHelpTag {
    // The values start at 20. Usermanual1Click reads an action's "Tag" property, so any Tag
    // outside 20 to 25, or no Tag at all, falls through to the base window's help command.
    tagHowToVideo = 20,
    tagFAQ = 21,
    tagGlyphmatchHelp = 22,
    tagPerlRegexHelp = 23,
    tagForum = 24,
    tagWordWildcardsHelp = 25,
};

// Turns tristate off before setting the value, so a box greyed by an earlier multi-row selection
// becomes a plain two-state box again once one line is copied in.
void setCheckBoxState(QCheckBox* box, bool ticked)
{
    box->setTristate(false);
    box->setChecked(ticked);
}

// Shows a check box grey (mixed values) until the user clicks it.
void setCheckBoxGrey(QCheckBox* box)
{
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
}

} // namespace

// The job factory comes from emailThreadFactory() here, and setJobFactory can swap it later.
// officeThreadClass dereferences it without a check.
TForm1::TForm1(QWidget* AOwner) : TdefaultOfficeForm(AOwner), FJobFactory(emailThreadFactory())
{
    // The product's settings and search-line classes, registered by name
    // before the base windows look them up.
    RegisterJobModelClasses();
    buildProductControls();
    buildProductPanelControls();
    buildWordCodeActions();
    // buildRibbon runs last, after the product controls, the panel boxes and the Word-code actions
    // have been made.
    buildRibbon();
}

TForm1::~TForm1()
{
    // The grid and the ribbon outlive this part of the window: their events
    // no longer reach it.
    if (myTree) {
        // Drops every signal from the grid to this window, because the grid is destroyed after
        // this destructor body has run.
        disconnect(myTree, nullptr, this, nullptr);
        // An editor still open commits as the window goes: its text then goes
        // to the line directly, not through this window's handlers.
        myTree->OnMeasureItem = {};
        myTree->OnBeforeCellPaint = {};
        myTree->OnAfterCellPaint = {};
        myTree->OnNewText = {};
    }
    if (rbMain)
        disconnect(rbMain, nullptr, this, nullptr);
}

void TForm1::buildProductPanelControls()
{
    // Both boxes live in the option panel's container. Each one's tool tip doubles as its
    // status-bar text.
    firstOnly = new QCheckBox(QStringLiteral("Replace first only"), pnlActionsContainer2);
    firstOnly->setObjectName(QStringLiteral("firstOnly"));
    firstOnly->setToolTip(QStringLiteral("Only replace the first occurence"));
    firstOnly->setStatusTip(firstOnly->toolTip());
    insideFieldCodes = new QCheckBox(QStringLiteral("Inside field codes"), pnlActionsContainer2);
    insideFieldCodes->setObjectName(QStringLiteral("insideFieldCodes"));
    insideFieldCodes->setToolTip(QStringLiteral("Toggles field codes on to display and search inside field codes"));
    insideFieldCodes->setStatusTip(insideFieldCodes->toolTip());
    // With the match options, after "Match whole words only".
    if (auto* layout = qobject_cast<QBoxLayout*>(pnlActionsContainer2->layout())) {
        // If whole_word is not in the layout, indexOf gives -1 and both boxes go to the top.
        // Inserting insideFieldCodes first and firstOnly at the same index puts firstOnly before
        // it. For example, with whole_word at 3, firstOnly lands at 4 and insideFieldCodes at 5.
        const int after = layout->indexOf(whole_word);
        layout->insertWidget(after + 1, insideFieldCodes);
        layout->insertWidget(after + 1, firstOnly);
    }
    wirePanelCheckBox(firstOnly);
    wirePanelCheckBox(insideFieldCodes);

    // The product's item lists; an item's index is the code it stands for.
    searchType->clear();
    searchType->addItems({QStringLiteral("Normal search"), QStringLiteral("Use wildcards"),
                          QStringLiteral("Sounds like"), QStringLiteral("Find all word forms"),
                          QStringLiteral("Glyphmatch wildcards"), QStringLiteral("Perl regex wildcards"),
                          QStringLiteral("Find image")});
    setLookInItems(EnglishLookInLocationNames());
    highlight->clear();
    highlight->addItems({QStringLiteral("No"), QStringLiteral("Yes"), QStringLiteral("Remove")});
    match_case->setText(QStringLiteral("Match ca&se"));
    // matchByte is hidden here, but copyToPanel and myTreeChange still set and grey it.
    matchByte->hide();

    // Only selection changes made by the user refill the panel.
    connect(myTree, &TSearchLineGrid::selectionChangedByUser, this, [this] { myTreeChange(); });
}

void TForm1::FormCreate()
{
    // The ribbon first, before any settings or per-user values.
    fRibbonLoaded = false;
    // The format actions are built before LoadRibbon and before the base FormCreate runs.
    buildFormatCommands();
    LoadRibbon();
    TdefaultOfficeForm::FormCreate();
}

void TForm1::Usermanual1Click(QObject* Sender)
{
    // A null sender, or one without a Tag property, gives 0. No case matches 0, so the base help
    // command runs.
    const QVariant tag = Sender ? Sender->property("Tag") : QVariant();
    switch (tag.isValid() ? tag.toInt() : 0) {
    case tagHowToVideo:
        ShellOpen(MakerHomePage + QStringLiteral("/scribane/video.html"));
        return;
    case tagFAQ:
        ShellOpen(MakerHomePage + QStringLiteral("/scribane/faq"));
        return;
    case tagForum:
        ShellOpen(MakerHomePage + QStringLiteral("/forums/viewforum.php?f=28"));
        return;
    case tagGlyphmatchHelp:
        GetRegistration().ShowHelpContext(300);
        return;
    case tagPerlRegexHelp:
        GetRegistration().ShowHelpContext(310);
        return;
    case tagWordWildcardsHelp:
        GetRegistration().ShowHelpContext(320);
        return;
    default:
        TdefaultOfficeForm::Usermanual1Click(Sender);
    }
}

void TForm1::createRegistration()
{
    // The locks that tell a second running copy; this process takes them
    // once, a later window of the same process keeps them.
    if (!LocalInstanceMutex())
        CreateInstanceMutexes(QStringLiteral("Scribane"));
    const QString importKey = TSettings::str(0);
    // The about-button callback holds a QPointer. If the window is gone when the registration
    // calls it, nothing happens, instead of using a dangling pointer.
    QPointer<TForm1> window(this);
    TAboutButtonEvent aboutButton = [window](QObject* source, int which) {
        if (window)
            window->onAboutButton(source, which);
    };
    SetRegistration(scribane::create<TRegistration>(appScribane, QStringLiteral("Scribane"), QStringLiteral("scribane"),
                                          importKey, std::move(aboutButton),
                                          MakerHomePage + QStringLiteral("/scribane.html"),
                                          MakerHomePage + QStringLiteral("/"), QStringLiteral("scribane.chm")));
}

void TForm1::copyToPanel(int row)
{
    TSearchLine* line = myTree->lineAt(row);
    // A row with no line leaves the panel as it was.
    if (!line)
        return;
    // The flag is saved and restored rather than cleared, so a caller that had already set it
    // still finds it set afterwards.
    const bool wasSuppressed = suppressed;
    suppressed = true;
    searchType->setCurrentIndex(line->SearchType());
    // searchTypeClick runs right after the index changes. It enables or disables the match boxes
    // for the new search type before their values are copied in.
    searchTypeClick();
    setLookInRanges(line->Ranges());
    setCheckBoxState(match_case, line->Match_Case());
    setCheckBoxState(whole_word, line->Whole_Word());
    setCheckBoxState(matchByte, line->MatchByte());
    highlight->setCurrentIndex(line->Highlight());
    setHighlightColor(colorFromColorRef(line->ReplaceHighlightColor()));
    highlightChange();
    setCheckBoxState(insideFieldCodes, line->InsideFieldCodes());
    setCheckBoxState(firstOnly, line->FirstOnly());
    setCheckBoxState(prompt, line->Prompt());
    // SkipIfIdentical is enabled only when the line prompts, but its tick is copied either way.
    SkipIfIdentical->setEnabled(line->Prompt());
    setCheckBoxState(SkipIfIdentical, line->SkipIfIdentical());
    updateLookInCount();
    suppressed = wasSuppressed;
}

void TForm1::myTreeChange()
{
    const QList<int> rows = myTree->selectedRows();
    // With no selected rows, the focused row, if there is one, fills the panel. Otherwise the
    // first selected row fills it, and every further row greys each control whose value differs
    // from that first row.
    if (rows.isEmpty()) {
        if (myTree->focusedRow() >= 0)
            copyToPanel(myTree->focusedRow());
        return;
    }
    copyToPanel(rows.first());
    TSearchLine* p = myTree->lineAt(rows.first());
    if (rows.size() == 1 || !p)
        return;

    const bool wasSuppressed = suppressed;
    suppressed = true;
    for (int i = 1; i < rows.size(); ++i) {
        const TSearchLine* q = myTree->lineAt(rows[i]);
        if (!q)
            continue;
        if (q->SearchType() != p->SearchType())
            searchType->setCurrentIndex(-1);
        // The XOR of the two range masks sets bit i wherever the rows disagree on look-in item i.
        // For example, 5 (101) and 7 (111) give 2, so item 1 turns partly checked.
        const int differing = q->Ranges() ^ p->Ranges();
        for (int item = 0; item < lookInType->count(); ++item)
            if ((differing & (1 << item)) != 0)
                lookInType->item(item)->setCheckState(Qt::PartiallyChecked);
        if (q->Match_Case() != p->Match_Case())
            setCheckBoxGrey(match_case);
        if (q->Whole_Word() != p->Whole_Word())
            setCheckBoxGrey(whole_word);
        if (q->MatchByte() != p->MatchByte())
            setCheckBoxGrey(matchByte);
        if (q->InsideFieldCodes() != p->InsideFieldCodes())
            setCheckBoxGrey(insideFieldCodes);
        if (q->FirstOnly() != p->FirstOnly())
            setCheckBoxGrey(firstOnly);
        if (q->Prompt() != p->Prompt())
            setCheckBoxGrey(prompt);
        if (q->SkipIfIdentical() != p->SkipIfIdentical())
            setCheckBoxGrey(SkipIfIdentical);
        if (q->Highlight() != p->Highlight())
            highlight->setCurrentIndex(-1);
    }
    // The look-in count is recomputed once after all rows have been compared, since the greyed
    // items changed.
    updateLookInCount();
    suppressed = wasSuppressed;
}

void TForm1::searchTypeClick()
{
    const int t = searchType->currentIndex();
    // Match case is enabled only for the normal, Glyphmatch and Perl-regex types. Whole word is
    // enabled only for the normal type.
    match_case->setEnabled(t == styNormal || t == styGlyphmatch || t == styPerlRegex);
    whole_word->setEnabled(t == styNormal);
    // insideFieldCodes stays null until buildProductPanelControls has run, so this check covers
    // calls made before then.
    if (insideFieldCodes)
        insideFieldCodes->setEnabled(t != styGlyphmatch && t != styPerlRegex);
}

IOfficeJobFactory& TForm1::officeThreadClass() { return *FJobFactory; }

void TForm1::searchTypeChangeExtra(QObject* Sender, TSearchLine* line)
{
    // If the settings object is not a TSettings, only the line is updated.
    auto* s = qobject_cast<TSettings*>(officeSettings());
    if (Sender == insideFieldCodes) {
        // isChecked is true only for Qt::Checked. A click on a greyed box that leaves it partly
        // checked therefore counts as unticked.
        const bool ticked = insideFieldCodes->isChecked();
        // Turning tristate off after the user's click stops the box from cycling back to grey on
        // later clicks.
        insideFieldCodes->setTristate(false);
        line->SetInsideFieldCodes(ticked);
        if (s)
            s->SetInsideFieldCodes(ticked);
    } else if (Sender == firstOnly) {
        const bool ticked = firstOnly->isChecked();
        firstOnly->setTristate(false);
        line->SetFirstOnly(ticked);
        if (s)
            s->SetFirstOnly(ticked);
    }
}

void TForm1::clearButtonClick() { TdefaultOfficeForm::clearButtonClick(); }

} // namespace scribane
