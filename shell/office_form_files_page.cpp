// The Files page's helpers: the documents open in Word, SharePoint
// addresses, opening the start folder or the list file.
#include "shell/default_office_form.h"

namespace scribane {

void TdefaultOfficeForm::importFilesClick() {}

void TdefaultOfficeForm::btnAddSharepointURLClick(QObject* Sender)
{
    (void)Sender;
}

void TdefaultOfficeForm::startFolderDblClick() {}

void TdefaultOfficeForm::listFilenameChange() {}

void TdefaultOfficeForm::listFilenameDblClick() {}

void TdefaultOfficeForm::lblSharePointClick() {}

} // namespace scribane
