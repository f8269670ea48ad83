// First cut: replaced by the product's options.
#include "shell/main_form.h"

#include <QCheckBox>
#include <QComboBox>

namespace scribane {

// The product's option controls are created with optionsSheet as their Qt parent, so that sheet
// deletes them.
void TForm1::buildProductControls()
{
    forceSave = new QCheckBox(optionsSheet);
    updateFieldCodes = new QCheckBox(optionsSheet);
    readOnlyRecommend = new QComboBox(optionsSheet);
}

// Loading, saving and loading strings pass straight to the base window's versions.
void TForm1::loadSettings() { TdefaultOfficeForm::loadSettings(); }
void TForm1::saveSettings(TSettingsBase* asettings) { TdefaultOfficeForm::saveSettings(asettings); }
void TForm1::doLoadStrings() { TdefaultOfficeForm::doLoadStrings(); }

} // namespace scribane
