/*
 * Identifies the running application, its company and product, its per-user data folder and its
 * module file names. The value-name table, indexed by the enum, drives ApplicationName, which
 * strips the prefix. It also drives ApplicationFromFileName, which adds the prefix back and
 * compares without case after a few fixed module base names. CurrentApplication passes the program
 * file's name through that lookup, and the functions taking qvaCurrent build on it. GetCompanyName
 * and GetProductName are replaceable pointers that GetDataFileFolder calls.
 */
#include "foundation/files/identity.h"

#include "foundation/files/environment.h"
#include "foundation/files/paths.h"
#include "foundation/text/format.h"
#include "platform/rtl/exception.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <cstring>

namespace scribane {

namespace {

// Indexed by the enum value, so its order must follow TQuorvelApplication; each entry is the
// value's identifier.
constexpr std::array<const char*, QuorvelApplicationCount> applicationValueNames = {
    "qvaCurrent",         "qvaRunelast",      "qvaSibling2",    "qvaGrapnelle",
    "qvaScribane",        "qvaTabrivo",       "qvaSibling6",    "qvaSibling7",
    "qvaSibling8",        "qvaGlyphmatchHelper", "qvaSibling10", "qvaSibling11",
    "qvaRunelastEngine",  "qvaGlyphmatchEngine", "qvaSibling14", "qvaSibling15",
    "qvaSibling16",       "qvaSibling17",     "qvaIDE",
};

// The file name of the development environment's executable: code running
// inside it sees that program as its own.
const QString developmentEnvironmentExecutable = QStringLiteral("qtcreator");

// An out-of-range value comes back as its number, so messages can still name it.
QString valueName(TQuorvelApplication application)
{
    if (application < 0 || application >= QuorvelApplicationCount)
        return QString::number(int(application));
    return QString::fromLatin1(applicationValueNames[application]);
}

QString quorvelCompanyName()
{
    return QStringLiteral("Quorvel");
}

QString currentProductName()
{
    return ApplicationProductName(qvaCurrent);
}

QString runningProgramPath()
{
    return environment()->programFilePath();
}

// The library rows: their fixed module base names.
struct LibraryRow {
    TQuorvelApplication application;
    const char* base;          // with the architecture suffix
    const char* debuggingBase; // when debugging or registering
};
// Only these applications get suffixed library names in ApplicationModuleName; every other one
// falls through to its lower-cased name.
constexpr std::array<LibraryRow, 4> libraryRows = {{
    {qvaGrapnelle, "GNaddIn", "Grapnelle"},
    {qvaSibling11, "S11Outlook", "S11Outlook"},
    {qvaRunelastEngine, "RunelastEngine", "RunelastEngine"},
    {qvaGlyphmatchEngine, "GMEngine", "GMEngine"},
}};

} // namespace

NameFunction GetCompanyName = &quorvelCompanyName;
NameFunction GetProductName = &currentProductName;

// Takes the first non-empty of LOCALAPPDATA, APPDATA, an absolute XDG_DATA_HOME, or an absolute
// HOME plus ".local/share"; a relative XDG_DATA_HOME or HOME is ignored. With only HOME=/home/u
// set, the result is "/home/u/.local/share/Quorvel/<product>/".
QString GetDataFileFolder()
{
    const auto env = environment();
    QString folder = env->variable(QStringLiteral("LOCALAPPDATA"));
    if (folder.isEmpty())
        folder = env->variable(QStringLiteral("APPDATA"));
    if (folder.isEmpty()) {
        const QString xdg = env->variable(QStringLiteral("XDG_DATA_HOME"));
        if (xdg.startsWith(PathDelim)) {
            folder = xdg;
        } else {
            const QString home = env->variable(QStringLiteral("HOME"));
            if (home.startsWith(PathDelim))
                folder = includeTrailingPathDelimiter(home) + QStringLiteral(".local/share");
        }
    }
    if (folder.isEmpty())
        throw Exception(QStringLiteral("Neither LOCALAPPDATA nor APPDATA environment variables are set."));
    return includeTrailingPathDelimiter(folder) + GetCompanyName() + PathDelim + GetProductName() + PathDelim;
}

QString ShortToLongName(const QString& path)
{
    // An empty path raises with the system's "no such file" text; any other path is made absolute
    // without checking that it exists.
    if (path.isEmpty())
        throw Exception(QStringLiteral("ShortToLongName: ") + QString::fromLocal8Bit(std::strerror(ENOENT)));
    return expandFileName(path);
}

bool IsDebugging()
{
    // Reads the process's own status file; an unreadable file or a missing TracerPid field counts
    // as not debugging.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    while (!status.atEnd()) {
        const QByteArray line = status.readLine();
        // mid(10) skips the ten characters of "TracerPid:", and trimmed drops the tab and newline;
        // a non-zero pid means a tracer is attached.
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    }
    return false;
}

bool IsDebuggingOrRegistering()
{
    return IsDebugging() || runningProgramPath().toLower().contains(QStringLiteral("regsvr32.exe"));
}

QString ApplicationName(TQuorvelApplication application)
{
    // mid(3) drops "qva": qvaScribane gives "Scribane", while an out-of-range 42 gives
    // "42".mid(3), which is "".
    return valueName(application).mid(3);
}

QString ApplicationProductName(TQuorvelApplication application)
{
    if (application < 0 || application >= QuorvelApplicationCount)
        throw Exception(Format(QStringLiteral("Not implemented for %s"), {valueName(application)}));
    switch (application) {
    case qvaCurrent:
        return ApplicationProductName(CurrentApplication());
    case qvaSibling11:
        return ApplicationName(qvaSibling10);
    default:
        return ApplicationName(application);
    }
}

TQuorvelApplication CurrentApplication()
{
    return ApplicationFromFileName(extractFileName(ShortToLongName(runningProgramPath())));
}

TQuorvelApplication ApplicationFromFileName(const QString& fileName)
{
    QString base = extractFileBaseName(fileName);
    // An architecture suffix is removed first: "GNaddIn64.dll" has base "GNaddIn64", which becomes
    // "GNaddIn" and maps to qvaGrapnelle.
    if (base.endsWith(QStringLiteral("32")) || base.endsWith(QStringLiteral("64")))
        base.chop(2);

    static const std::array<std::pair<const char*, TQuorvelApplication>, 4> fixedNames = {{
        {"GNaddIn", qvaGrapnelle},
        {"S11Outlook", qvaSibling11},
        {"RunelastEngine", qvaRunelastEngine},
        {"GlyphmatchEngine", qvaGlyphmatchEngine},
    }};
    for (const auto& [name, application] : fixedNames) {
        if (base.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return application;
    }
    // Otherwise the base is looked up as a value name without case: "scribane" becomes
    // "qvascribane" and matches qvaScribane.
    const QString valueToFind = QStringLiteral("qva") + base;
    for (int i = 0; i < QuorvelApplicationCount; ++i) {
        if (valueToFind.compare(QLatin1String(applicationValueNames[i]), Qt::CaseInsensitive) == 0)
            return TQuorvelApplication(i);
    }
    // A name that matches nothing is still taken as qvaIDE when the running program is the
    // development environment; any other name raises.
    if (runningProgramPath().toLower().contains(developmentEnvironmentExecutable))
        return qvaIDE;
    throw EConvertError(QStringLiteral("Bad conversion for ") + fileName);
}

TOSArchitecture OSArchitecture()
{
#if defined(__x86_64__)
    return arIntelX64;
#elif defined(__aarch64__)
    return arARM64;
#elif defined(__arm__)
    return arARM32;
#else
    return arIntelX86;
#endif
}

QString ApplicationModuleName(TQuorvelApplication application, TOSArchitecture architecture)
{
    // qvaCurrent uses the recognised application and the compiled architecture, ignoring the
    // architecture argument.
    if (application == qvaCurrent)
        return ApplicationModuleName(CurrentApplication(), OSArchitecture());
    for (const LibraryRow& row : libraryRows) {
        if (row.application != application)
            continue;
        // While debugging or registering, the unsuffixed base is used: qvaGrapnelle gives
        // "Grapnelle.dll" instead of "GNaddIn64.dll".
        if (IsDebuggingOrRegistering())
            return QLatin1String(row.debuggingBase) + QStringLiteral(".dll");
        switch (architecture) {
        case arIntelX86:
            return QLatin1String(row.base) + QStringLiteral("32.dll");
        case arIntelX64:
            return QLatin1String(row.base) + QStringLiteral("64.dll");
        default:
            throw ENotImplemented(
                Format(QStringLiteral("Not implemented for %s"), {QStringLiteral("architecture/bitness")}));
        }
    }
    // These applications and out-of-range values raise; any other application not in the library
    // list gets its lower-cased name, so qvaTabrivo gives "tabrivo".
    if (application == qvaSibling16 || application == qvaSibling17 || application == qvaIDE
        || application < 0 || application >= QuorvelApplicationCount)
        throw ENotImplemented(Format(QStringLiteral("Not implemented for %s"), {valueName(application)}));
    // A program's file on Linux is its name in lower case, without extension.
    return ApplicationName(application).toLower();
}

QString ApplicationIdName(TApplicationId id)
{
    switch (id) {
    case appNone:
        return QStringLiteral("appNone");
    case appScribane:
        return QStringLiteral("appScribane");
    default:
        return QString::number(int(id));
    }
}

TQuorvelApplication AppIdToApplication(TApplicationId id)
{
    if (id == appScribane)
        return qvaScribane;
    // Every id other than appScribane raises, appNone included.
    throw ENotImplemented(QStringLiteral("Not implemented: ") + ApplicationIdName(id));
}

} // namespace scribane
