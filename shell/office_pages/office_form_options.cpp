// The option panel beside the search-line grid: the search type, the places
// to look in, the match and prompt options and the highlighting of the
// replacement. The panel shows the selected rows' values (the product's
// window fills it) and writes every change the user makes to all selected
// rows at once, through searchTypeChange.
//
// Only the user's own changes write back: the check boxes report clicks, the
// choice lists report activations, and the look-in list reports the check
// states its item delegate changes on a click or a key. Filling the controls
// from code therefore never reaches the lines.
#include "shell/office_pages/default_office_form.h"

#include "shell/office_pages/page_controls.h"

#include "foundation/context/registration.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/messages.h"
#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "jobmodel/settings_with_list.h"
#include "shell/grid/search_line_grid.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace scribane {

namespace {

// The look-in list's delegate, which toggles an item's check box on a click
// or a key. It tells whether a check state being set comes from the user.
// An item without the user-tristate flag goes from grey to ticked, then
// between ticked and clear, never back to grey.
class TLookInDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool userToggling() const { return FUserToggling; }

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        FUserToggling = true;
        const bool handled = QStyledItemDelegate::editorEvent(event, model, option, index);
        FUserToggling = false;
        return handled;
    }

private:
    bool FUserToggling = false;
};

// Runs `onClick` when the watched widget is clicked with the left button.
class TClickWatcher : public QObject {
public:
    TClickWatcher(QWidget* watched, std::function<void()> onClick) : QObject(watched), FOnClick(std::move(onClick))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            FOnClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FOnClick;
};

template <class T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The default colour choice: the standard colour dialog, opaque colours only.
bool chooseColorWithDialog(QWidget* owner, QColor& color)
{
    QColorDialog dialog(color, owner);
    dialog.setObjectName(QStringLiteral("colorDialog"));
    dialog.setOption(QColorDialog::ShowAlphaChannel, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid())
        return false;
    color = chosen;
    color.setAlpha(255);
    return true;
}

} // namespace

void TdefaultOfficeForm::updateOptionPanelEnabled()
{
    // With the lines in a list file the panel holds the job's own options;
    // with the grid it shows the focused or selected lines, and with none of
    // them it would show options that belong to no line.
    const bool hasLine = myTree->focusedRow() >= 0 || !myTree->selectedRows().isEmpty();
    pnlActionsContainer2->setEnabled(checkFromFile->isChecked() || hasLine);
}

void TdefaultOfficeForm::buildOptionPanel()
{
    QWidget* panel = pnlActionsContainer2;
    auto* layout = new QVBoxLayout(panel);

    Label7 = named(new QLabel(QStringLiteral("Action"), panel), "Label7");
    searchType = named(new QComboBox(panel), "searchType");
    setHint(searchType,
            QStringLiteral("Which type of search - use Normal search for exact searches, or one of the wildcard  types"));
    searchType->addItems({QStringLiteral("Normal search"), QStringLiteral("Glyphmatch wildcards"),
                          QStringLiteral("Perl regex wildcards")});
    Label7->setBuddy(searchType);
    layout->addWidget(Label7);
    layout->addWidget(searchType);

    auto* lookInRow = new QHBoxLayout;
    LabelLookIn = named(new QLabel(QStringLiteral("Look in"), panel), "LabelLookIn");
    btnAll = named(new QPushButton(QStringLiteral("All"), panel), "btnAll");
    setHint(btnAll, QStringLiteral("Check all the Look In locations"));
    btnNone = named(new QPushButton(QStringLiteral("None"), panel), "btnNone");
    setHint(btnNone, QStringLiteral("Uncheck all the Look In locations"));
    for (QPushButton* button : {btnAll, btnNone}) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setAutoDefault(false);
    }
    lookInRow->addWidget(LabelLookIn, 1);
    lookInRow->addWidget(btnAll);
    lookInRow->addWidget(btnNone);
    layout->addLayout(lookInRow);

    lookInType = named(new QListWidget(panel), "lookInType");
    setHint(lookInType, QStringLiteral("Specify which part of the document to look in"));
    lookInType->setSelectionMode(QAbstractItemView::SingleSelection);
    lookInType->setMinimumHeight(120);
    auto* lookInDelegate = new TLookInDelegate(lookInType);
    lookInType->setItemDelegate(lookInDelegate);
    LabelLookIn->setBuddy(lookInType);
    layout->addWidget(lookInType, 1);

    match_case = newCheckBox(panel, "match_case", QStringLiteral("Match case"),
                               QStringLiteral("Distinguishes between UPPERCASE and lowercase letters. \r\n"
                                              "When Match Case is selected, it finds only those\r\n"
                                              "instances in which the capitalization matches the text you\r\n"
                                              "typed in the Find What box."));
    whole_word = newCheckBox(
        panel, "whole_word", QStringLiteral("Match whole words only"),
        QStringLiteral("Searches for occurrences that are whole words and not part of a larger word."));
    const QString promptHint = QStringLiteral("Display the found text before a replacement is made");
    prompt = newCheckBox(panel, "prompt", QStringLiteral("Prompt on replace"), promptHint);
    SkipIfIdentical = newCheckBox(panel, "SkipIfIdentical", QStringLiteral("Skip prompt if identical"), promptHint);
    layout->addWidget(match_case);
    layout->addWidget(whole_word);
    layout->addWidget(prompt);
    auto* skipRow = new QHBoxLayout;
    skipRow->addSpacing(20);
    skipRow->addWidget(SkipIfIdentical, 1);
    layout->addLayout(skipRow);

    const QString highlightHint = QStringLiteral("Highlight the replacement to make it easier to locate");
    highlightLabel = named(new QLabel(QStringLiteral("Highlight replacement"), panel), "highlightLabel");
    setHint(highlightLabel, highlightHint);
    highlight = named(new QComboBox(panel), "highlight");
    setHint(highlight, highlightHint);
    highlight->addItems({QStringLiteral("No"), QStringLiteral("Yes"), QStringLiteral("Remove highlight")});
    highlightLabel->setBuddy(highlight);
    replaceHighlightColor = named(new QFrame(panel), "replaceHighlightColor");
    replaceHighlightColor->setFrameShape(QFrame::Box);
    replaceHighlightColor->setLineWidth(1);
    replaceHighlightColor->setFixedSize(22, 22);
    replaceHighlightColor->setAutoFillBackground(true);
    replaceHighlightColor->setCursor(Qt::PointingHandCursor);
    setHighlightColor(colorFromColorRef(DefaultReplaceHighlightColor));
    layout->addWidget(highlightLabel);
    auto* highlightRow = new QHBoxLayout;
    highlightRow->addWidget(highlight, 1);
    highlightRow->addWidget(replaceHighlightColor);
    layout->addLayout(highlightRow);

    matchByte = newCheckBox(
        panel, "matchByte", QStringLiteral("Match half/full width forms"),
        QStringLiteral("If checked, Scribane distinguishes between full-width and half-width letters or characters "
                       "during a search."));
    layout->addWidget(matchByte);
    layout->addStretch(0);

    saveLookInTranslation = LabelLookIn->text();
    FLookInLabelShown = LabelLookIn->text();
    chooseColor = [this](QColor& color) { return chooseColorWithDialog(this, color); };
    updateHighlightSwatch();

    // The user's changes only (see the top of the file).
    connect(searchType, &QComboBox::activated, this, [this] { searchTypeChange(searchType); });
    connect(lookInType, &QListWidget::itemChanged, this, [this, lookInDelegate](QListWidgetItem* item) {
        if (!lookInDelegate->userToggling())
            return;
        if (lookInType->currentItem() != item)
            lookInType->setCurrentItem(item);
        searchTypeChange(lookInType);
        updateLookInCount();
    });
    for (QCheckBox* box : {match_case, whole_word, prompt, SkipIfIdentical, matchByte})
        wirePanelCheckBox(box);
    connect(highlight, &QComboBox::currentIndexChanged, this, [this] { updateHighlightSwatch(); });
    connect(highlight, &QComboBox::activated, this, [this] { highlightChange(); });
    connect(btnAll, &QPushButton::clicked, this, [this] { btnAllClick(); });
    connect(btnNone, &QPushButton::clicked, this, [this] { btnNoneClick(); });
    new TClickWatcher(replaceHighlightColor, [this] { replaceHighlightColorClick(); });
}

void TdefaultOfficeForm::wirePanelCheckBox(QCheckBox* box)
{
    connect(box, &QCheckBox::clicked, this, [this, box] {
        // A click gives a grey (mixed) box a definite value.
        box->setTristate(false);
        searchTypeChange(box);
    });
}

void TdefaultOfficeForm::searchTypeChange(QObject* Sender)
{
    if (suppressed)
        return;
    SethasChanged(true);
    ErrorIfEmptySelection();

    auto* box = qobject_cast<QCheckBox*>(Sender);
    const bool panelBox = box
                          && (box == match_case || box == whole_word || box == matchByte || box == prompt
                              || box == SkipIfIdentical);
    if (panelBox)
        box->setTristate(false);
    // The options that depend on other controls follow them whether or not a
    // row is selected (with a list file as the source none need be): the
    // indented box follows "Prompt on replace", the match options the search
    // type.
    if (Sender == prompt)
        SkipIfIdentical->setEnabled(prompt->isChecked());
    if (Sender == searchType)
        searchTypeClick();

    TSettingsBaseWithList* s = officeSettings();
    const int lookInItem = lookInType->currentRow();
    const int allRanges = (1 << lookInType->count()) - 1;
    for (int position : myTree->selectedRows()) {
        TSearchLine* line = myTree->lineAt(position);
        if (!line)
            continue;
        if (Sender == searchType) {
            line->SetSearchType(searchType->currentIndex());
        } else if (Sender == lookInType) {
            if (lookInItem == -1)
                continue;
            const int bit = 1 << lookInItem;
            const bool ticked = lookInType->item(lookInItem)->checkState() == Qt::Checked;
            line->SetRanges(ticked ? (line->Ranges() | bit) : (line->Ranges() & ~bit));
            if (s)
                s->SetRanges(line->Ranges());
        } else if (Sender == btnAll) {
            line->SetRanges(allRanges);
            if (s)
                s->SetRanges(allRanges);
        } else if (Sender == btnNone) {
            line->SetRanges(0);
            if (s)
                s->SetRanges(0);
        } else if (Sender == match_case) {
            line->SetMatch_Case(match_case->isChecked());
            if (s)
                s->SetMatch_Case(match_case->isChecked());
        } else if (Sender == whole_word) {
            line->SetWhole_Word(whole_word->isChecked());
            if (s)
                s->SetWhole_Word(whole_word->isChecked());
        } else if (Sender == matchByte) {
            line->SetMatchByte(matchByte->isChecked());
            if (s)
                s->SetMatchByte(matchByte->isChecked());
        } else if (Sender == highlight) {
            line->SetHighlight(highlight->currentIndex());
            if (s)
                s->SetHighlight(highlight->currentIndex());
        } else if (Sender == replaceHighlightColor) {
            const int code = colorRefFromColor(highlightColor());
            line->SetReplaceHighlightColor(code);
            if (s)
                s->SetReplaceHighlightColor(code);
        } else if (Sender == prompt) {
            line->SetPrompt(prompt->isChecked());
        } else if (Sender == SkipIfIdentical) {
            line->SetSkipIfIdentical(SkipIfIdentical->isChecked());
        } else {
            searchTypeChangeExtra(Sender, line);
        }
        myTree->viewport()->update(myTree->visualItemRect(myTree->row(position)));
    }
    myTree->viewport()->update();
}

void TdefaultOfficeForm::ErrorIfEmptySelection()
{
    if (checkFromGrid && checkFromGrid->isChecked() && myTree->selectedRows().isEmpty())
        ShowError(TranslateString(10200, QStringLiteral("Select one or more rows above before choosing options")));
}

void TdefaultOfficeForm::updateLookInCount()
{
    // A language file translates the label's caption after the panel was
    // built: the caption it put there is the new one to count after.
    if (LabelLookIn->text() != FLookInLabelShown)
        saveLookInTranslation = LabelLookIn->text();
    int ticked = 0;
    for (int i = 0; i < lookInType->count(); ++i)
        if (lookInType->item(i)->checkState() == Qt::Checked)
            ++ticked;
    FLookInLabelShown = saveLookInTranslation + QStringLiteral(" (") + QString::number(ticked) + QLatin1Char(')');
    LabelLookIn->setText(FLookInLabelShown);
}

int TdefaultOfficeForm::getRanges() const
{
    int ranges = 0;
    for (int i = 0; i < lookInType->count(); ++i)
        if (lookInType->item(i)->checkState() == Qt::Checked)
            ranges |= 1 << i;
    return ranges;
}

void TdefaultOfficeForm::setGroupEnabled(QWidget* control, bool enabled)
{
    control->setEnabled(enabled);
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setEnabled(enabled);
}

void TdefaultOfficeForm::setLookInItems(const QStringList& names)
{
    lookInType->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, lookInType);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TdefaultOfficeForm::setLookInRanges(int ranges)
{
    for (int i = 0; i < lookInType->count(); ++i)
        lookInType->item(i)->setCheckState((ranges & (1 << i)) != 0 ? Qt::Checked : Qt::Unchecked);
}

void TdefaultOfficeForm::btnAllClick()
{
    AppShowMessage(QStringLiteral("Checking all Search Locations will make ") + GetProgramName()
                   + QStringLiteral(" much slower"));
    for (int i = 0; i < lookInType->count(); ++i)
        lookInType->item(i)->setCheckState(Qt::Checked);
    searchTypeChange(btnAll);
    updateLookInCount();
}

void TdefaultOfficeForm::btnNoneClick()
{
    for (int i = 0; i < lookInType->count(); ++i)
        lookInType->item(i)->setCheckState(Qt::Unchecked);
    searchTypeChange(btnNone);
    updateLookInCount();
}

void TdefaultOfficeForm::updateHighlightSwatch()
{
    replaceHighlightColor->setVisible(highlight->currentIndex() == hlHighlight);
}

void TdefaultOfficeForm::highlightChange()
{
    updateHighlightSwatch();
    searchTypeChange(highlight);
}

void TdefaultOfficeForm::replaceHighlightColorClick()
{
    QColor color = highlightColor();
    if (!chooseColor || !chooseColor(color))
        return;
    setHighlightColor(color);
    searchTypeChange(replaceHighlightColor);
}

QColor TdefaultOfficeForm::highlightColor() const
{
    return replaceHighlightColor->palette().color(QPalette::Window);
}

void TdefaultOfficeForm::setHighlightColor(const QColor& color)
{
    QPalette palette = replaceHighlightColor->palette();
    palette.setColor(QPalette::Window, color);
    replaceHighlightColor->setPalette(palette);
}

} // namespace scribane
