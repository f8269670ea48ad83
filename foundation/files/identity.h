#pragma once
// Who made the program, which of the maker's applications is running and
// where its per-user data lives. Available from the first moment of the
// process: the logger asks for the company name and the data folder while it
// starts.

#include <QString>

#include <cstdint>

namespace scribane {

// The maker's applications. The names matter: an application's name is the
// value's name without "qva", and module file names are recognised by it.
enum TQuorvelApplication : int {
    qvaCurrent,
    qvaRunelast,
    qvaSibling2,
    qvaGrapnelle,
    qvaScribane,
    qvaTabrivo,
    qvaSibling6,
    qvaSibling7,
    qvaSibling8,
    qvaGlyphmatchHelper,
    qvaSibling10,
    qvaSibling11,
    qvaRunelastEngine,
    qvaGlyphmatchEngine,
    qvaSibling14,
    qvaSibling15,
    qvaSibling16,
    qvaSibling17,
    qvaIDE,
};
inline constexpr int QuorvelApplicationCount = qvaIDE + 1;

// The value the application context is created with. Ordinals up to 39 name
// other products of the maker; this program neither creates nor maps them.
enum TApplicationId : int {
    appNone = 0,
    appScribane = 3,
    appLastKnown = 39,
};

// The operating system's processor architecture, in the run-time's order.
enum TOSArchitecture : int {
    arIntelX86,
    arIntelX64,
    arARM32,
    arARM64,
};

using NameFunction = QString (*)();

// Replaceable name functions: "Quorvel" and the running application's
// product name ("Scribane"). Assigned only while the program starts.
extern NameFunction GetCompanyName;
extern NameFunction GetProductName;

// The per-user data folder, ending with "/": LOCALAPPDATA or APPDATA when
// set, the XDG data folder otherwise, then "Quorvel/Scribane/". Not created.
QString GetDataFileFolder();

// The long form of a path. Linux has no short names: the absolute,
// normalised path.
QString ShortToLongName(const QString& path);

// True when a debugger is attached to the process.
bool IsDebugging();
// IsDebugging, or the process is the library registration tool.
bool IsDebuggingOrRegistering();

// The value's name without "qva" (qvaScribane gives "Scribane").
QString ApplicationName(TQuorvelApplication application);
// The product an application belongs to (qvaCurrent: the running one).
QString ApplicationProductName(TQuorvelApplication application);
// The running application, recognised from the program file's name.
TQuorvelApplication CurrentApplication();
// The application a module file belongs to; raises "Bad conversion for ..."
// for a name that is none of them.
TQuorvelApplication ApplicationFromFileName(const QString& fileName);
// The module file of an application for an architecture.
QString ApplicationModuleName(TQuorvelApplication application, TOSArchitecture architecture);
// The architecture the program runs on.
TOSArchitecture OSArchitecture();
// The application of an application id; only appScribane is mapped.
TQuorvelApplication AppIdToApplication(TApplicationId id);
// The enumeration value's name ("appNone", "appScribane").
QString ApplicationIdName(TApplicationId id);

} // namespace scribane
