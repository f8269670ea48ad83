// The product's own job options on the Options page, its item lists of the
// inherited controls, and the binding of its options to the settings.
#include "shell/main_window/main_form.h"

#include "jobmodel/settings.h"
#include "shell/office_pages/page_controls.h"
#include "shell/grid/search_line_grid.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace scribane {

namespace {

TSettings& productSettings(TSettingsBase* settings)
{
    auto* result = qobject_cast<TSettings*>(settings);
    if (!result)
        throw Exception(QStringLiteral("Invalid class typecast"));
    return *result;
}

} // namespace

void TForm1::buildProductControls()
{
    QWidget* options = preventOverlap->parentWidget();
    forceSave = newCheckBox(options, "forceSave", QStringLiteral("Force Word to save changes"),
                            QStringLiteral("Force Word to save each document, even if Word doesn't think it has "
                                           "changed (Word has bugs in it)"));
    updateFieldCodes = newCheckBox(options, "updateFieldCodes", QStringLiteral("Update field codes before save"),
                                   QStringLiteral("Force a field code update to pick up any changes before saving "
                                                  "the file"));
    lblReadOnlyRecommend = newLabel(options, "lblReadOnlyRecommend", QStringLiteral("Read Only recommend"));
    readOnlyRecommend = new QComboBox(options);
    readOnlyRecommend->setObjectName(QStringLiteral("readOnlyRecommend"));
    // The item index is the read-only-recommended code.
    readOnlyRecommend->addItems({QStringLiteral("Do not change"), QStringLiteral("Turn off"), QStringLiteral("Turn on")});
    lblReadOnlyRecommend->setBuddy(readOnlyRecommend);

    // Below the inherited Word options.
    if (auto* layout = qobject_cast<QBoxLayout*>(options->layout())) {
        int at = layout->indexOf(preventOverlap) + 1;
        layout->insertWidget(at++, forceSave);
        layout->insertWidget(at++, updateFieldCodes);
        auto* recommend = new QHBoxLayout;
        recommend->addWidget(lblReadOnlyRecommend);
        recommend->addWidget(readOnlyRecommend);
        recommend->addStretch(1);
        layout->insertLayout(at, recommend);
    }

    // The product's own import format.
    lblImportFormat->setText(QStringLiteral("Show simple import format"));

    connect(forceSave, &QCheckBox::toggled, this, [this] { changeOccured(forceSave); });
    connect(updateFieldCodes, &QCheckBox::toggled, this, [this] { changeOccured(updateFieldCodes); });
    connect(readOnlyRecommend, &QComboBox::activated, this, [this] { changeOccured(readOnlyRecommend); });

    // The product's item lists and texts of inherited controls.
    fileType->setItemText(0, QStringLiteral("*.doc*;*.dot;*.rtf"));
    fileType->setCurrentIndex(0);
    offerAllWordTypes();
    appVersion->addItem(QStringLiteral("Word 2007"));
    Label3->setText(QStringLiteral("Version of Microsoft Word to invoke (use ONLY with multiple Microsoft Word "
                                   "installations)"));
    sheetFiles->setProperty("HelpContext", 330);
    // Word documents can be protected: the unprotect password is asked for.
    Label2->setVisible(true);
    unprotectPassword->setVisible(true);
}

void TForm1::loadSettings()
{
    TdefaultOfficeForm::loadSettings();
    TSettings& s = productSettings(settings.get());
    forceSave->setChecked(s.ForceSave());
    updateFieldCodes->setChecked(s.UpdateFieldCodes());
    setItemIndex(readOnlyRecommend, s.ReadOnlyRecommend());
    if (s.CheckFromFile() || s.SearchLines()->Count() == 0) {
        // The job's defaults for lines read from a list file.
        try {
            if (insideFieldCodes)
                insideFieldCodes->setChecked(s.InsideFieldCodes());
            if (firstOnly)
                firstOnly->setChecked(s.FirstOnly());
        } catch (...) {
        }
    } else {
        copyToPanel(myTree ? myTree->focusedRow() : -1);
    }
    SethasChanged(false);
}

void TForm1::saveSettings(TSettingsBase* asettings)
{
    TdefaultOfficeForm::saveSettings(asettings);
    TSettings& a = productSettings(asettings);
    a.SetInsideFieldCodes(ticked(insideFieldCodes));
    a.SetFirstOnly(ticked(firstOnly));
    a.SetForceSave(ticked(forceSave));
    a.SetUpdateFieldCodes(ticked(updateFieldCodes));
    a.SetReadOnlyRecommend(readOnlyRecommend->currentIndex());
}

void TForm1::doLoadStrings()
{
    // A language file lists the file types by position, without the entry
    // of every Word type: it goes first again after the list is loaded.
    const QString typed = fileType->currentText();
    if (const int at = fileType->findText(AllWordTypes); at >= 0)
        fileType->removeItem(at);
    fileType->setEditText(typed);
    TdefaultOfficeForm::doLoadStrings();
    offerAllWordTypes();
}

void TForm1::offerAllWordTypes()
{
    // "*.doc*" misses the templates (.dotx, .dotm): one entry names every
    // type Word can open here, whatever the language file's list holds.
    if (fileType->findText(AllWordTypes) >= 0)
        return;
    const QString typed = fileType->currentText();
    fileType->insertItem(0, AllWordTypes);
    fileType->setEditText(typed);
}

} // namespace scribane
