// First cut: replaced by the product's switches.
#include "shell/main_form.h"

namespace scribane {

void TForm1::eachCommandLineParam(const QString& parameter) { TdefaultOfficeForm::eachCommandLineParam(parameter); }

} // namespace scribane
