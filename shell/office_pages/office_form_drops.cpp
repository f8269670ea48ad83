// Files and folders dropped on the Office window: settings files open as
// the window's settings, documents and folders join the list of files.
#include "shell/office_pages/default_office_form.h"

#include <QFileInfo>
#include <QRadioButton>
#include <QTabWidget>

#include <exception>

namespace scribane {

void TdefaultOfficeForm::handleDroppedFiles(const QStringList& files)
{
    bool listed = false;
    // A settings file that fails to open is told after the other names
    // were taken, so the documents dropped with it are not lost.
    std::exception_ptr failure;
    for (const QString& dropped : files) {
        const QString name = QFileInfo(dropped).absoluteFilePath();
        if (IsSettingsFileName(name)) {
            try {
                openFile(name);
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
            continue;
        }
        addToListOfFiles(name);
        listed = true;
    }
    if (listed) {
        useListOfFiles->setChecked(true);
        scanForFilesClick();
        PageControl->setCurrentWidget(sheetFiles);
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace scribane
