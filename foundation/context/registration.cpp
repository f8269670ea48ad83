/*
 * Keeps the process-wide application context and the run's private temporary folder. The context
 * is held in one function-local slot: SetRegistration installs or frees it, GetRegistration raises
 * while it is empty, and GetRegistrationOrNil lets callers fall back to the program file's name
 * and the documents folder. The TRegistration methods build the program's folders, tracked web
 * addresses, help pages and copies of installed files. The temporary folder is made private, then
 * a marker file inside it is held under an exclusive lock for the whole run, and then folders left
 * by killed runs are swept. StartApplicationContextUnit points the hooks here before windows
 * exist, and FinishApplicationContextUnit releases the locks, removes the folder and frees the
 * context.
 */
#include "foundation/context/registration.h"

#include "foundation/context/help_topics.h"

#include "foundation/context/form_info.h"
#include "foundation/files/environment.h"
#include "foundation/files/file_dates.h"
#include "foundation/files/file_mask.h"
#include "foundation/files/file_version.h"
#include "foundation/files/instance_locks.h"
#include "foundation/files/paths.h"
#include "foundation/files/private_folder.h"
#include "foundation/files/shell_open.h"
#include "foundation/logging/logging.h"
#include "foundation/text/encoding_detection.h"
#include "foundation/text/format.h"
#include "foundation/text/language_files.h"
#include "foundation/threads/messages.h"
#include "platform/system/whole_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace scribane {

namespace {

const QString MakerSite = QStringLiteral("https://www.quorvel.com");
const QString MailingListSubscribe = QStringLiteral("https://groups.quorvel.com/subscribe/");
const QString MailingListDomain = QStringLiteral("@groups.quorvel.com");

// The slot of the one context: empty until SetRegistration fills it. As a function-local static it
// is created on first use, whatever order the units start in.
std::unique_ptr<TRegistration>& singleton()
{
    static std::unique_ptr<TRegistration> context;
    return context;
}

// The temporary folder that GetProcessTempFolder handed out in this run.
QString& processTempFolderInUse()
{
    // Stays empty until the first GetProcessTempFolder call. FinishApplicationContextUnit removes
    // only the folder named here and clears it afterwards, so a second finish does nothing.
    static QString folder;
    return folder;
}

// A run holds this file of its temporary folder locked for as long as it
// lives. A folder whose marker no process holds was left by a run that ended
// without removing it (killed); a folder without the marker is not provably
// a run's and is left alone.
const char kRunMarker[] = ".scribane-run";

// The descriptor that holds the marker of this run's folder (-1: none).
int& runMarkerFd()
{
    static int fd = -1;
    return fd;
}

// Closing the descriptor drops the flock, so another run's sweep can now lock the marker.
// Resetting to -1 keeps a repeated call from closing a descriptor number that may have been
// reused.
void releaseRunMarker()
{
    if (runMarkerFd() >= 0)
        ::close(runMarkerFd());
    runMarkerFd() = -1;
}

void holdRunMarker(const QString& folder)
{
    // The same folder is already held, so the lock is kept. Releasing and re-locking would leave a
    // moment in which another run's sweep could lock the marker and remove the folder.
    if (runMarkerFd() >= 0 && processTempFolderInUse() == folder)
        return;
    releaseRunMarker();
    const QByteArray marker = QFile::encodeName(folder + QLatin1String(kRunMarker));
    // O_NOFOLLOW refuses a link put in the marker's place. O_CLOEXEC keeps started child processes
    // from inheriting the descriptor, which would keep the lock alive after this run ends.
    // O_NONBLOCK keeps open from waiting on a special file.
    const int fd = ::open(marker.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    // On failure nothing is held and the folder is still used. If the marker could not be made,
    // sweeps of other runs leave the folder alone.
    if (fd < 0)
        return;
    // LOCK_NB fails at once when another descriptor already holds the lock, instead of waiting for
    // it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    runMarkerFd() = fd;
}

// Removes the temporary folders of runs of `program` that ended without
// removing theirs: folders "<program>-<number>" of this user whose marker no
// live run holds. Once per run and temporary folder.
void removeLeftTempFolders(const QString& program, const QString& own)
{
    // Parents already swept in this run. A different temporary parent folder is swept once more.
    static QSet<QString> done;
    const QString parent = GetTempFolder();
    if (done.contains(parent))
        return;
    done.insert(parent);
    const QString prefix = program + QLatin1Char('-');
    // Hidden and System are included so that no candidate folder is skipped because of its
    // attributes.
    const QStringList names = QDir(parent).entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool number = false;
        // Only a whole number may follow the prefix. "Scribane-4711" passes, while "Scribane-old"
        // and "Scribane-" are skipped.
        name.mid(prefix.size()).toLongLong(&number);
        const QString folder = parent + name + PathDelim;
        if (!number || folder == own)
            continue;
        struct stat info {};
        // lstat does not follow links, so a link named like a run folder is never entered. The
        // entry must be a real directory owned by the effective user.
        if (::lstat(QFile::encodeName(parent + name).constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        // Read-only access is enough for flock. A folder without a marker is skipped, as the rule
        // above says.
        const int fd = ::open(QFile::encodeName(folder + QLatin1String(kRunMarker)).constData(),
                              O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat marker {};
        // A live run holds the marker under an exclusive lock, so the lock succeeds only when that
        // run has ended. The marker must also be a regular file of this user. The descriptor is
        // closed before the removal.
        const bool left = ::fstat(fd, &marker) == 0 && S_ISREG(marker.st_mode) && marker.st_uid == ::geteuid() &&
                          ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        if (left)
            QDir(folder).removeRecursively();
    }
}

// A folder, created with its parents when missing; empty when that fails.
QString existingFolder(const QString& folder)
{
    // An empty name gives an empty result. Callers such as myDocuments then pass the emptiness on.
    if (folder.isEmpty())
        return {};
    // mkpath also creates any missing parents. If that fails, the result is empty rather than a
    // missing folder.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return {};
    return includeTrailingPathDelimiter(folder);
}

QString programTempFolderName(const QString& program)
{
    // For program "Scribane" and pid 4711 this gives GetTempFolder() + "Scribane-4711/". Exactly
    // this shape is what the sweep recognises as a run folder.
    return GetTempFolder() + Format(QStringLiteral("%s-%d"), {program, static_cast<int>(::getpid())}) + PathDelim;
}

bool copyKeepingDate(const QString& source, const QString& target)
{
    // The source is read in 65536-byte chunks. An empty chunk together with a read error counts as
    // a failure, and nothing is committed.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    platform::WholeFile out(target);
    if (!out.open())
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (!out.write(chunk))
            return false;
    }
    if (!out.commit())
        return false;
    // The installed file's time is set after the commit, and a failure here still returns true.
    // copyInstallFiles compares these times: a copy stamped with the copying time would look newer
    // than a later installed file and would never be replaced.
    QFile written(target);
    if (written.open(QIODevice::ReadWrite))
        written.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    return true;
}

} // namespace

// ---------------------------------------------------------------- creation

TRegistration::TRegistration(QObject* owner) : TSerializableObject(owner)
{
    // Reset comes first because the default of DateForUpdateCheck registered next is the field's
    // value just after the reset.
    ResetApplicationData();
    SetDefaultPropertyValue(QStringLiteral("DateForUpdateCheck"), FDateForUpdateCheck);
    SetDefaultPropertyValue(QStringLiteral("IsFirstDay"), true);
    BitNess = QStringLiteral("x64");
    fsupportPage = MakerSite + QStringLiteral("/support.html");
    logFilenameBaseName = QStringLiteral("Quorvel");
    // The program file's own version in short form, for example "2.5" for 2.5.0.0.
    version = GetProgramVersion();
}

TRegistration::TRegistration(TApplicationId appId, const QString& programName_, const QString& eGroupName_,
                             const QString& importKey_, TAboutButtonEvent onButton_, const QString& productHomePage_,
                             const QString& QuorvelHomePage_, const QString& helpFile_)
    : TRegistration(nullptr)
{
    fAppId = appId;
    programName = programName_;
    eGroupName = eGroupName_;
    importKey = importKey_;
    onButton = std::move(onButton_);
    fproductHomePage = productHomePage_;
    helpFile = helpFile_;
    // One trailing "/" is removed, so that pages built by appending "/languages.html" and similar
    // get exactly one slash. "x/" gives "x", and "x//" gives "x/".
    fQuorvelHomePage = QuorvelHomePage_.endsWith(QLatin1Char('/')) ? QuorvelHomePage_.chopped(1) : QuorvelHomePage_;
}

TRegistration::~TRegistration() = default;

void TRegistration::AfterConstruction()
{
    // A second call would load the per-application data again over values already changed.
    if (Constructed())
        return;
    TSerializableObject::AfterConstruction();
    LoadApplicationData();
}

void TRegistration::SetInstaller(const QString& value)
{
    if (value.isEmpty()) {
        FInstaller = QStringLiteral("UN");
        return;
    }
    const int p = value.indexOf(QLatin1Char('['));
    // p > 0 requires "[" after the first character. "[x]" is kept whole, and with no "[" (p is -1)
    // the text is kept as it is.
    FInstaller = p > 0 ? QLocale().toUpper(value.left(p)) : value;
}

// ---------------------------------------------------------------- singleton

TRegistration& GetRegistration()
{
    // The error is logged before it is raised, so it is recorded even if a caller swallows the
    // exception.
    if (!singleton()) {
        const QString text = QStringLiteral("TRegistration used before created");
        LogText(text, lvError, true);
        throw Exception(text);
    }
    return *singleton();
}

TRegistration* GetRegistrationOrNil()
{
    return singleton().get();
}

void SetRegistration(std::unique_ptr<TRegistration> context)
{
    // Moving leaves the slot empty, so while the old context is being destroyed
    // GetRegistrationOrNil gives null and GetRegistration raises. Only then is the new context
    // installed.
    std::unique_ptr<TRegistration> previous = std::move(singleton());
    previous.reset();
    singleton() = std::move(context);
}

QString GetProgramName()
{
    if (auto* context = GetRegistrationOrNil())
        return context->programName;
    return extractFileName(GetModuleFileNameLong());
}

QString GetProgramNameNoBlanks()
{
    // Unlike GetProgramName, this raises when there is no context.
    QString name = GetRegistration().programName;
    return name.remove(QLatin1Char(' '));
}

QString GetProgramVersion(const QString& fileName, bool shortForm)
{
    int major = 0, minor = 0, release = 0, build = 0;
    const QString file = fileName.isEmpty() ? GetModuleFileNameLong() : fileName;
    const QString text = GetFileVersionText(file, &major, &minor, &release, &build, true);
    // Without version text the result is "-0.0".
    if (text.isEmpty())
        return QStringLiteral("-0.0");
    if (text.startsWith(QLatin1Char('-')) || !shortForm || build != 0)
        return text;
    if (release != 0)
        return Format(QStringLiteral("%d.%d.%d"), {major, minor, release});
    return Format(QStringLiteral("%d.%d"), {major, minor});
}

QString getYear()
{
    // Read from the environment's clock rather than the system clock.
    return environment()->now().toString(QStringLiteral("yyyy"));
}

QString GetCsvLogFileName()
{
    if (auto* context = GetRegistrationOrNil())
        return context->userDataFolder() + context->logFilenameBaseName + QStringLiteral(".log");
    return TRegistration::myDocuments() + QStringLiteral("quorvel.log");
}

// ---------------------------------------------------------------- folders

QString TRegistration::GetApplicationFolder()
{
    // expandFileName makes the path absolute before its folder is taken.
    QString folder = extractFilePath(expandFileName(GetModuleFileNameLong()));
    // Only a whole "x64" level: "/tools/ax64/" stays as it is.
    if (folder.right(5).compare(QLatin1String("/x64/"), Qt::CaseInsensitive) == 0)
        folder.chop(4);
    // An installed program runs from <prefix>/bin/ and finds its files in
    // <prefix>/share/<program file name>/.
    if (folder.endsWith(QLatin1String("/bin/"))) {
        // "/usr/bin/" minus its last four characters is "/usr/". With program file "Scribane" this
        // gives "/usr/share/scribane/".
        const QString shared = folder.left(folder.size() - 4) + QStringLiteral("share/") +
                               extractFileBaseName(GetModuleFileNameLong()).toLower() + PathDelim;
        // Without that share folder, the bin folder itself is the application folder.
        if (QFileInfo(shared).isDir())
            return shared;
    }
    return folder;
}

QString TRegistration::InstallLanguageFolder()
{
    return GetApplicationFolder() + QStringLiteral("Languages/");
}

QString TRegistration::myDocuments()
{
    return existingFolder(environment()->documentsFolder());
}

QString TRegistration::appData()
{
    const auto env = environment();
    // The variables are tried in order: APPDATA, then XDG_CONFIG_HOME, then HOME + "/.config".
    // With none set the result is empty.
    QString folder = env->variable(QStringLiteral("APPDATA"));
    if (folder.isEmpty())
        folder = env->variable(QStringLiteral("XDG_CONFIG_HOME"));
    if (folder.isEmpty() && !env->variable(QStringLiteral("HOME")).isEmpty())
        folder = includeTrailingPathDelimiter(env->variable(QStringLiteral("HOME"))) + QStringLiteral(".config");
    return existingFolder(folder);
}

QString TRegistration::programFilesX64()
{
    const auto env = environment();
    // ProgramW6432 comes before ProgramFiles. With neither set, the result is "/opt/".
    for (const char* name : {"ProgramW6432", "ProgramFiles"}) {
        const QString value = env->variable(QLatin1String(name));
        if (!value.isEmpty())
            return includeTrailingPathDelimiter(value);
    }
    return QStringLiteral("/opt/");
}

QString TRegistration::programFilesX86()
{
    const auto env = environment();
    // The x86 variable comes before ProgramFiles, with the same "/opt/" fallback.
    for (const char* name : {"ProgramFiles(x86)", "ProgramFiles"}) {
        const QString value = env->variable(QLatin1String(name));
        if (!value.isEmpty())
            return includeTrailingPathDelimiter(value);
    }
    return QStringLiteral("/opt/");
}

QString TRegistration::userDataFolder() const
{
    // The data folder's root is GetDataFileFolder without its company and
    // product levels.
    const QString productFolder = excludeTrailingPathDelimiter(GetDataFileFolder());
    // Two levels are cut off. ".../share/Co/Prod/" becomes ".../share/Co/" and then ".../share/",
    // and the company level and programName are appended to that.
    const QString root = extractFilePath(excludeTrailingPathDelimiter(extractFilePath(productFolder)));
    const QString folder = root + QStringLiteral("Quorvel/") + programName + PathDelim;
    // The folder name is returned even when ForceFolder could not create it.
    if (!QFileInfo(folder).isDir())
        ForceFolder(folder);
    return folder;
}

QString TRegistration::userFolder()
{
    // Cached after the first call, so a later change of programName does not move this folder.
    if (!fUserFolder.isEmpty())
        return fUserFolder;
    const QString documents = myDocuments();
    // Raising here avoids building a relative path from an empty documents folder.
    if (documents.isEmpty())
        throw Exception(QStringLiteral("'My Documents' folder does not exist - nowhere to copy settings"));
    fUserFolder = documents + QStringLiteral("Quorvel/") + programName + PathDelim;
    if (!QFileInfo(fUserFolder).isDir())
        ForceFolder(fUserFolder);
    return fUserFolder;
}

QString TRegistration::UserLanguageFolder()
{
    return userFolder() + QStringLiteral("Languages/");
}

QString TRegistration::GetProcessTempFolder()
{
    const QString folder = programTempFolderName(GetProgramName());
    // The folder is made private before the marker is put in it. Until holdRunMarker succeeds the
    // folder has no marker, so other runs' sweeps leave it alone.
    EnsurePrivateFolder(folder);
    holdRunMarker(folder);
    processTempFolderInUse() = folder;
    // The sweep runs after the own marker is held and excludes the own folder. Later calls skip
    // it, as the parent has already been swept.
    removeLeftTempFolders(GetProgramName(), folder);
    return folder;
}

// ---------------------------------------------------------------- web pages

QString TRegistration::QuorvelHomePage(const QString& source) const
{
    return trackURL(fQuorvelHomePage, source);
}

QString TRegistration::productHomePage(const QString& source) const
{
    return trackURL(fproductHomePage, source);
}

QString TRegistration::supportPage(const QString& source) const
{
    return trackURL(fsupportPage, source);
}

QString TRegistration::languagePage(const QString& source) const
{
    // This relies on the constructor having removed the trailing "/" of the home page.
    return trackURL(fQuorvelHomePage + QStringLiteral("/languages.html"), source);
}

QString TRegistration::chatSupportPage(const QString& source) const
{
    return trackURL(MakerSite + QStringLiteral("/chatsupport.html"), source);
}

QString TRegistration::installPage(const QString& source) const
{
    return trackURL(fQuorvelHomePage + QStringLiteral("/templates/install.html"), source);
}

QString TRegistration::uninstallPage(const QString& source) const
{
    return trackURL(fQuorvelHomePage + QStringLiteral("/templates/uninstall.html"), source);
}

QString TRegistration::troubleshootingPage(const QString& source) const
{
    // "Scribane Pro" gives the folder "scribanepro".
    const QString folder = programName.toLower().remove(QLatin1Char(' '));
    return trackURL(fQuorvelHomePage + PathDelim + folder + QStringLiteral("/troubleshooting.html"), source);
}

QString TRegistration::trackURL(const QString& url, const QString& source) const
{
    // The name and version come from the installed singleton, so this raises while there is none.
    // The installer tag comes from this object.
    const TRegistration& context = GetRegistration();
    // "a/b" becomes "a/b?src=…", and "a/b?x=1" becomes "a/b?x=1&src=…".
    QString result = url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'));
    // The installer tag is appended without encoding.
    result += QStringLiteral("src=") + FInstaller;
    result += QStringLiteral("&application=") + URLEncode(context.programName);
    result += QStringLiteral("&ver=") + URLEncode(context.version);
    result += QStringLiteral("&source=") + URLEncode(source);
    return result;
}

QString URLEncode(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString result;
    // Each UTF-8 byte is handled on its own. "é" (bytes C3 A9) gives "%C3%A9", a space gives
    // "%20", and "~" gives "%7E".
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= 'a' && byte <= 'z') || byte == '*' || byte == '-' || byte == '.' || byte == '_';
        if (plain) {
            result += QLatin1Char(static_cast<char>(byte));
        } else {
            result += QLatin1Char('%');
            // The high nibble comes first, then the low one. Byte 0x2F gives "%2F".
            result += QLatin1Char(hex[byte >> 4]);
            result += QLatin1Char(hex[byte & 0x0F]);
        }
    }
    return result;
}

QString TRegistration::eGroupsURL(const QString& groupname)
{
    // The group name is appended unencoded. The caller appends the user after "?user=".
    return MailingListSubscribe + groupname + QStringLiteral("?user=");
}

QString TRegistration::eGroupsSubscribeURL() const
{
    return eGroupsURL(eGroupName);
}

QString TRegistration::eGroupsSubscribeEmail() const
{
    // Group "abc" gives "abc-subscribe" followed by the list's mail domain.
    return eGroupName + QStringLiteral("-subscribe") + MailingListDomain;
}

QString TRegistration::supportEmail()
{
    return QStringLiteral("support@quorvel.com");
}

QString TRegistration::tellAFriend() const
{
    return QStringLiteral("mailto:friend@example.com?Subject=") + programName;
}

// ---------------------------------------------------------------- help

QString TRegistration::HelpFolder()
{
    return GetApplicationFolder() + QStringLiteral("Help/");
}

QString TRegistration::HelpContextPage(int context)
{
    const QString page = HelpTopicPage(context);
    // A context with no known page falls back to the contents page.
    return HelpFolder() + (page.isEmpty() ? QString::fromLatin1(HelpContentsPage) : page);
}

namespace {

bool openHelpPage(const QString& page)
{
    try {
        // The missing page is thrown here so that it shares the message path of a failing
        // ShellOpen.
        if (!QFileInfo::exists(page))
            throw Exception(Format(QStringLiteral("The help page \"%s\" does not exist."), {page}));
        ShellOpen(page);
        return true;
    } catch (const Exception& e) {
        // Only Exception is caught. The user sees the message and the caller gets false.
        AppShowMessage(QStringLiteral("Error displaying HTML Help:") + e.message());
        return false;
    }
}

} // namespace

void TRegistration::ShowHelpContext(int context) const
{
    openHelpPage(HelpContextPage(context));
}

int TRegistration::ShowHelpContents(QWidget*) const
{
    // 1 when the page was opened, 0 otherwise. The window argument is not used.
    return openHelpPage(HelpFolder() + QString::fromLatin1(HelpContentsPage)) ? 1 : 0;
}

int TRegistration::ShowHelpIndex(QWidget*) const
{
    return openHelpPage(HelpFolder() + QString::fromLatin1(HelpIndexPage)) ? 1 : 0;
}

// ---------------------------------------------------------------- installed files

void TRegistration::copyInstallFiles(const QString& offset, const QString& wildcard, const QString& newFolder,
                                     TCopyInstallFileMode ACopyMode)
{
    ForceFolder(newFolder);
    const QString target = includeTrailingPathDelimiter(newFolder);
    // An empty offset copies from the application folder itself.
    const QString source = GetApplicationFolder() + (offset.isEmpty() ? QString() : includeTrailingPathDelimiter(offset));
    // Only files directly in the folder, in name order; subfolders are not copied.
    const QStringList names = QDir(source).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (!MatchesFileMask(name, wildcard))
            continue;
        const QFileInfo installed(source + name);
        const QFileInfo existing(target + name);
        if (existing.exists()) {
            // An existing copy is kept unless the mode is cifmUpgradeOverwrite and the copy is
            // strictly older. cifmUpgradeKeepExisting therefore acts here like cifmFirstRun.
            if (ACopyMode != cifmUpgradeOverwrite || existing.lastModified() >= installed.lastModified())
                continue;
        }
        // existing.filePath() is the target path even when no file was there yet.
        if (!copyKeepingDate(installed.filePath(), existing.filePath()))
            DefaultLogger()->logWarning(QStringLiteral("Cannot copy \"%s\" to \"%s\""),
                                        {installed.filePath(), existing.filePath()});
        else
            ForgetCachedEncoding(existing.filePath()); // a language file's code page is found anew
    }
}

// ---------------------------------------------------------------- unit start and end

namespace {

QString contextLanguageFolder()
{
    if (auto* context = GetRegistrationOrNil())
        return context->UserLanguageFolder();
    // Without a context, the path is built from the documents folder and the product name.
    return TRegistration::myDocuments() + QStringLiteral("Quorvel/") + GetProductName() + QStringLiteral("/Languages/");
}

// The window-placement store's application name: the program name without
// blanks, the program file's base name before the context exists.
QString formInfoAppName()
{
    if (GetRegistrationOrNil())
        return GetProgramNameNoBlanks();
    return extractFileBaseName(GetModuleFileNameLong());
}

void copyInstalledLanguages(const QString& folder, bool upgrade)
{
    // Every file matching "*.*" in the installed "Languages" folder is copied. An upgrade
    // overwrites older user copies, while a first run only adds missing files.
    TRegistration::copyInstallFiles(QStringLiteral("Languages"), QStringLiteral("*.*"), folder,
                                    upgrade ? cifmUpgradeOverwrite : cifmFirstRun);
}

} // namespace

void StartApplicationContextUnit()
{
    // These hooks fall back to the program file when no context exists yet, so they may be set
    // before SetRegistration.
    ProgramNameHook = &GetProgramName;
    CsvLogFileNameHook = &GetCsvLogFileName;
    FormInfoAppNameHook = &formInfoAppName;
    SetLanguageFolderHooks({&contextLanguageFolder, &copyInstalledLanguages});
}

void FinishApplicationContextUnit()
{
    ReleaseInstanceMutexes();
    // Closing the marker releases this run's lock before the folder is removed.
    releaseRunMarker();
    const QString folder = processTempFolderInUse();
    if (!folder.isEmpty()) {
        // Only the real folder of this user: never a link put in its place.
        struct stat info {};
        // The trailing delimiter is dropped so that lstat examines a link in the folder's place
        // itself; with a trailing "/" the link would be followed.
        const QByteArray path = excludeTrailingPathDelimiter(folder).toLocal8Bit();
        if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
            QDir(folder).removeRecursively();
        // Cleared even when the checks refused the removal, so the folder is never tried again.
        processTempFolderInUse().clear();
    }
    // The context is freed last. After this, GetRegistration raises and the hooks fall back to the
    // program file.
    SetRegistration(nullptr);
}

} // namespace scribane
