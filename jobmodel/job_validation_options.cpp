// The first level of job validation: the options of the job.

#include "foundation/files/common_utils.h"
#include "foundation/files/letter_case_names.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/messages.h"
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

// The start of the window must come before its end; both are shown in
// `format` when it does not.
template <typename T>
void checkOrder(const T& start, const T& end, const QString& format)
{
    if (start < end)
        return;
    failValidation(TranslateFormat(-1, QStringLiteral("Start date time (%s) must be smaller than end date time (%s)"),
                                   {start.toString(format), end.toString(format)}));
}

// Checked only when both dates or both times (or all four) are set.
void checkDateWindow(const TOfficeBase& options)
{
    const bool dates = options.HasStartDate() && options.HasEndDate();
    const bool times = options.HasStartTime() && options.HasEndTime();
    const bool anyTime = options.HasStartTime() || options.HasEndTime();
    const bool anyDate = options.HasStartDate() || options.HasEndDate();
    if (dates && times)
        checkOrder(wallClock(options.StartDate().date(), options.StartTime().time()),
                   wallClock(options.EndDate().date(), options.EndTime().time()),
                   QStringLiteral("dd-MM-yyyy hh:mm:ss"));
    else if (dates && !anyTime)
        checkOrder(options.StartDate().date(), options.EndDate().date(), QStringLiteral("dd-MM-yyyy"));
    else if (times && !anyDate)
        checkOrder(options.StartTime().time(), options.EndTime().time(), QStringLiteral("hh:mm:ss"));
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
    // A missing folder would give an empty job that reports nothing; it is
    // named, so a scheduled run's log says which one.
    if (!sharePoint && !folderExists(folder)) {
        const QString stripped = StripChar(folder, u'"');
        failValidation(QFileInfo::exists(stripped)
                           ? QStringLiteral("The starting folder \"%1\" is not a folder").arg(stripped)
                           : QStringLiteral("The starting folder \"%1\" does not exist").arg(stripped));
    }
    checkDateWindow(options);
}

} // namespace

void TOfficeBase::validate(bool interactive)
{
    TSettingsBase::validate(interactive);
    // The job meets its restart document by name but for the letter case of
    // a to z: a name typed in another case names it too.
    if (!FRestartFileName.isEmpty() && !FileExistsButForLetterCase(FRestartFileName))
        failValidation(QStringLiteral("Restart filename [") + FRestartFileName + QStringLiteral("] does not exist"));
    if (FFileMode == 0)
        checkScannedFolder(*this);
    if (FAutoKillSeconds > 0 && !FExeLocation.trimmed().isEmpty() && !isFile(FExeLocation.trimmed()))
        failValidation(FExeLocation + QStringLiteral(" - this executable file does not exist"));
}

} // namespace scribane
