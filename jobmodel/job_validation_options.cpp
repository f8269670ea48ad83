// The first level of job validation: the options of the job.

#include "foundation/common_utils.h"
#include "foundation/messages.h"
#include "foundation/string_loader.h"
#include "jobmodel/job_validation_error.h"
#include "jobmodel/office_base.h"
#include "jobmodel/validation_questions.h"
#include "sharepoint/sharepoint_path.h"

#include <QFileInfo>

namespace scribane {

namespace {

// Shows the error, then stops validation with the silent abort.
[[noreturn]] void failValidation(const QString& text)
{
    validationQuestions()->showError(text);
    AbortWithMessage(text);
}

bool isFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

// "" and "\" name no folder.
bool isEmptyFolder(const QString& folder)
{
    return folder.isEmpty() || folder == QLatin1String("\\");
}

// The scan removes one pair of double quotes around the folder before it
// starts, so the folder is checked without them.
bool folderExists(const QString& folder)
{
    return QFileInfo(StripChar(folder, u'"')).isDir();
}

// A date-time of the date window as wall-clock time, so that comparing two
// is never shifted by a change of daylight saving time.
QDateTime wallClock(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

void failDateWindow(const QString& start, const QString& end)
{
    failValidation(TranslateFormat(-1, QStringLiteral("Start date time (%s) must be smaller than end date time (%s)"),
                                   {start, end}));
}

void checkDateWindow(const TOfficeBase& options)
{
    const bool dates = options.HasStartDate() && options.HasEndDate();
    const bool times = options.HasStartTime() && options.HasEndTime();
    const bool anyTime = options.HasStartTime() || options.HasEndTime();
    const bool anyDate = options.HasStartDate() || options.HasEndDate();
    if (dates && times) {
        const QDateTime start = wallClock(options.StartDate().date(), options.StartTime().time());
        const QDateTime end = wallClock(options.EndDate().date(), options.EndTime().time());
        if (start >= end) {
            const QString format = QStringLiteral("dd-MM-yyyy hh:mm:ss");
            failDateWindow(start.toString(format), end.toString(format));
        }
    } else if (dates && !anyTime) {
        const QDate start = options.StartDate().date();
        const QDate end = options.EndDate().date();
        if (start >= end) {
            const QString format = QStringLiteral("dd-MM-yyyy");
            failDateWindow(start.toString(format), end.toString(format));
        }
    } else if (times && !anyDate) {
        const QTime start = options.StartTime().time();
        const QTime end = options.EndTime().time();
        if (start >= end) {
            const QString format = QStringLiteral("hh:mm:ss");
            failDateWindow(start.toString(format), end.toString(format));
        }
    }
}

void checkScannedFolder(const TOfficeBase& options)
{
    if (options.FileType().isEmpty())
        failValidation(TranslateString(2141, QStringLiteral("Please enter a file type (eg *.doc*)")));
    const QString folder = options.StartFolder();
    const QString noFolder =
        TranslateString(2150, QStringLiteral("Please enter a valid starting folder (e.g. C:\\My Documents)"));
    if (isEmptyFolder(folder))
        failValidation(noFolder);
    const bool sharePoint = IsSharePointPath(folder);
    if (folder.left(7).toLower() == QLatin1String("http://") && !sharePoint)
        throw EJobValidationError(QStringLiteral("Invalid folder ") + folder + QStringLiteral("\r\n")
                                      + QStringLiteral("Please see the help file for notes on connecting to "
                                                       "SharePoint via a drive mapping or UNC path"),
                                  280);
    // A missing folder would give an empty job that reports nothing.
    if (!sharePoint && !folderExists(folder))
        failValidation(noFolder);
    checkDateWindow(options);
}

} // namespace

void TOfficeBase::validate(bool interactive)
{
    TSettingsBase::validate(interactive);
    if (!FRestartFileName.isEmpty() && !isFile(FRestartFileName))
        failValidation(QStringLiteral("Restart filename [") + FRestartFileName + QStringLiteral("] does not exist"));
    if (FFileMode == 0)
        checkScannedFolder(*this);
    if (FAutoKillSeconds > 0 && !FExeLocation.trimmed().isEmpty() && !isFile(FExeLocation.trimmed()))
        failValidation(FExeLocation + QStringLiteral(" - this executable file does not exist"));
}

} // namespace scribane
