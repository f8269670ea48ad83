// Files and folders dropped on the Office window.
#include "shell/default_office_form.h"

namespace scribane {

void TdefaultOfficeForm::handleDroppedFiles(const QStringList& files)
{
    TdefaultForm::handleDroppedFiles(files);
}

} // namespace scribane
