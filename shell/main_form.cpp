// First cut: replaced by the product's window.
#include "shell/main_form.h"

#include "foundation/context/registration.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings.h"

#include <QCheckBox>
#include <QLayout>

namespace scribane {

TForm1::TForm1(QWidget* AOwner) : TdefaultOfficeForm(AOwner), FJobFactory(emailThreadFactory())
{
    // The product's settings and search-line classes, registered by name
    // before the base windows look them up.
    RegisterJobModelClasses();
    buildProductControls();
    buildProductPanelControls();
}

TForm1::~TForm1() = default;

void TForm1::buildProductPanelControls()
{
    firstOnly = new QCheckBox(pnlActionsContainer2);
    insideFieldCodes = new QCheckBox(pnlActionsContainer2);
}

void TForm1::FormCreate() { TdefaultOfficeForm::FormCreate(); }
void TForm1::AddRecentFile(const QString&) {}
void TForm1::Usermanual1Click(QObject* Sender) { TdefaultOfficeForm::Usermanual1Click(Sender); }
void TForm1::createRegistration() {}
void TForm1::myTreeChange() {}
void TForm1::searchTypeClick() {}
IOfficeJobFactory& TForm1::officeThreadClass() { return *FJobFactory; }
void TForm1::searchTypeChangeExtra(QObject*, TSearchLine*) {}
void TForm1::copyToPanel(int) {}
void TForm1::clearButtonClick() { TdefaultOfficeForm::clearButtonClick(); }

} // namespace scribane
