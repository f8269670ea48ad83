// First cut: replaced by the option panel.
#include "shell/default_office_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace scribane {

// buildPages calls this after it has placed pnlActionsContainer2 inside its scroll area. Every
// control is created as a child of that panel.
void TdefaultOfficeForm::buildOptionPanel()
{
    auto* layout = new QVBoxLayout(pnlActionsContainer2);
    searchType = new QComboBox(pnlActionsContainer2);
    LabelLookIn = new QLabel(pnlActionsContainer2);
    lookInType = new QListWidget(pnlActionsContainer2);
    match_case = new QCheckBox(pnlActionsContainer2);
    whole_word = new QCheckBox(pnlActionsContainer2);
    prompt = new QCheckBox(pnlActionsContainer2);
    SkipIfIdentical = new QCheckBox(pnlActionsContainer2);
    highlight = new QComboBox(pnlActionsContainer2);
    replaceHighlightColor = new QFrame(pnlActionsContainer2);
    matchByte = new QCheckBox(pnlActionsContainer2);
    // Direct children are stacked in the order they were created above. Widgets inside those
    // controls are not added separately.
    for (QWidget* w : pnlActionsContainer2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        layout->addWidget(w);
}

void TdefaultOfficeForm::searchTypeChange(QObject*) {}
void TdefaultOfficeForm::ErrorIfEmptySelection() {}
void TdefaultOfficeForm::updateLookInCount() {}
// Returns 0, meaning that no look-in bit is set.
int TdefaultOfficeForm::getRanges() const { return 0; }
// Qt disables every child of a disabled widget, so setting the enabled state on the control alone
// covers the whole group.
void TdefaultOfficeForm::setGroupEnabled(QWidget* control, bool enabled) { control->setEnabled(enabled); }
void TdefaultOfficeForm::btnAllClick() {}
void TdefaultOfficeForm::btnNoneClick() {}
void TdefaultOfficeForm::highlightChange() {}
void TdefaultOfficeForm::replaceHighlightColorClick() {}
QColor TdefaultOfficeForm::highlightColor() const { return {}; }
void TdefaultOfficeForm::setHighlightColor(const QColor&) {}

} // namespace scribane
