// First cut: replaced by job start and monitoring.
#include "shell/default_office_form.h"

#include "jobmodel/settings_with_list.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace scribane {

// TRunningJob has no members here. FJobs holds shared pointers to it, and noteJobOutcome takes one
// by reference.
struct TdefaultOfficeForm::TRunningJob {};

// Here, where a running job's record is complete.
TdefaultOfficeForm::~TdefaultOfficeForm() = default;

// buildPages calls this last, after it has created pnlGoArea on the Go page. The find and replace
// buttons stack vertically inside that area.
void TdefaultOfficeForm::buildGoArea()
{
    auto* layout = new QVBoxLayout(pnlGoArea);
    buttonFind = new QPushButton(pnlGoArea);
    buttonReplace = new QPushButton(pnlGoArea);
    layout->addWidget(buttonFind);
    layout->addWidget(buttonReplace);
    // The timer is parented to the window, so Qt deletes it with the window. Nothing here connects
    // its timeout or starts it.
    MonitorOffice = new QTimer(this);
}

void TdefaultOfficeForm::openFile(const QString& filename) { TdefaultForm::openFile(filename); }
void TdefaultOfficeForm::eachCommandLineParam(const QString& parameter) { TdefaultForm::eachCommandLineParam(parameter); }
void TdefaultOfficeForm::getSupportInfo(QStringList&, QString&, QString&) {}
void TdefaultOfficeForm::increaseThreadCount() { TdefaultForm::increaseThreadCount(); }
void TdefaultOfficeForm::reduceThreadCount() { TdefaultForm::reduceThreadCount(); }
// Always reports that no job is alive.
bool TdefaultOfficeForm::jobsAlive() const { return false; }
void TdefaultOfficeForm::FormClose() { TdefaultForm::FormClose(); }
void TdefaultOfficeForm::jobFinished(IJobControl*) {}
// Returns an empty pointer, so a caller gets no settings object to own.
std::unique_ptr<TSettingsBaseWithList> TdefaultOfficeForm::prepareToRun() { return nullptr; }
void TdefaultOfficeForm::buttonReplaceClick(bool) {}
void TdefaultOfficeForm::addStringsToList(const QString&, TStringList*) {}
void TdefaultOfficeForm::setRunButtonsEnabled(bool) {}
void TdefaultOfficeForm::MonitorOfficeTimer() {}
void TdefaultOfficeForm::closeOfficeAppClick() {}
void TdefaultOfficeForm::btnTerminateClick() {}
void TdefaultOfficeForm::startUnattendedJob(bool) {}
void TdefaultOfficeForm::noteJobOutcome(TRunningJob&) {}

} // namespace scribane
