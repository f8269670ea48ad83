/*
 * Expands "@" macros in replacement text in one left-to-right pass: a three-state scanner collects
 * each name that follows "@", and expandName turns it into a part of the file name, a clock stamp,
 * the clipboard, an environment variable, a random character, or "@" plus the upper-case name. The
 * clock, variables, clipboard and random numbers are reached only through a
 * TReplacementMacroSources. The fileAlone overloads wrap those sources so that any call to one
 * marks the result as depending on more than the file name.
 */
#include "jobmodel/replacement_macros.h"

#include "foundation/files/environment.h"
#include "foundation/threads/main_thread.h"
#include "foundation/threads/thread_sync.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>

namespace scribane {

namespace {

QString readClipboardHere()
{
    // When the application object is not a QGuiApplication there is no clipboard, and the text is
    // empty.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return QString();
    return QGuiApplication::clipboard()->text();
}

// The clipboard belongs to the main thread: a worker has it read there and
// waits for the text.
QString readClipboard()
{
    if (QCoreApplication::instance() == nullptr)
        return QString();
    if (isMainThread())
        return readClipboardHere();
    QString text;
    ThreadGUISyncHelper()->Synchronize([&text](const QString&) { text = readClipboardHere(); }, QString(), true);
    return text;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isNameChar(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_';
}

// Splits a path written with "\" or "/" into folder (with its separator),
// and the file name.
qsizetype lastSeparator(const QString& path)
{
    // Whichever separator comes last wins, so "C:\docs/a.txt" splits at "/". With neither, -1
    // comes back, and callers take the whole path as the file name and an empty folder.
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

QString fileNameOf(const QString& path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString extensionOf(const QString& path)
{
    const QString name = fileNameOf(path);
    // The dot is looked for in the file name only, so "/a.b/c" has no extension, and
    // "report.v2.docx" gives ".docx" with its dot.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

// The folder with its own separator ("/" here, "\" in a Windows path).
QString folderOf(const QString& path)
{
    const qsizetype separator = lastSeparator(path);
    return separator < 0 ? QString() : path.left(separator + 1);
}

constexpr qsizetype MaxVariableNameLength = 255;

// Names match in any case. For "/home/u/report.v2.docx": INPUTFILENAME gives "report.v2.docx",
// INPUTFILE and FILENAME give "report.v2", INPUTPATH gives "/home/u/" and INPUTEXTENSION gives
// ".docx".
QString expandName(const QString& name, const QString& fileName, const TReplacementMacroSources& sources)
{
    const QString upper = name.toUpper();
    const auto stamp = [&sources](const char* pattern) {
        return sources.now().toString(QString::fromLatin1(pattern));
    };
    if (upper == u"INPUTFILENAME")
        return fileNameOf(fileName);
    if (upper == u"INPUTFILE" || upper == u"FILENAME") {
        const QString file = fileNameOf(fileName);
        return file.left(file.size() - extensionOf(fileName).size());
    }
    if (upper == u"FULLINPUTFILENAME")
        return fileName;
    if (upper == u"INPUTPATH")
        return folderOf(fileName);
    if (upper == u"INPUTEXTENSION")
        return extensionOf(fileName);
    if (upper == u"CLIPBOARD")
        return sources.clipboardText();
    if (upper == u"TIME")
        return stamp("HHmmss");
    if (upper == u"_HOUR")
        return stamp("HH");
    if (upper == u"_MINUTE")
        return stamp("mm");
    if (upper == u"_SECOND")
        return stamp("ss");
    if (upper == u"DATE")
        return stamp("yyyyMMdd");
    if (upper == u"_DAY")
        return stamp("dd");
    if (upper == u"_MONTH")
        return stamp("MM");
    if (upper == u"_YEAR")
        return stamp("yyyy");
    if (upper == u"DATETIME")
        return stamp("yyyyMMddHHmmss");
    // random(10) gives 0 to 9, so the digit is '0' to '9'; random(26) below gives 'A' to 'Z'.
    if (upper == u"RANDOMDIGIT")
        return QString(QChar(u'0' + sources.random(10)));
    if (upper == u"RANDOMLETTER")
        return QString(QChar(u'A' + sources.random(26)));
    // Only the prefix is matched in upper case; the variable name keeps the case it was written
    // in, at most 255 characters after "ENV_".
    if (upper.startsWith(u"ENV_"))
        return sources.variable(name.mid(4, MaxVariableNameLength));
    return u'@' + upper;
}

} // namespace

TReplacementMacroSources defaultReplacementMacroSources()
{
    TReplacementMacroSources sources;
    sources.now = [] { return environment()->now(); };
    sources.variable = [](const QString& name) { return environment()->variable(name); };
    sources.clipboardText = readClipboard;
    sources.random = [](int bound) { return static_cast<int>(QRandomGenerator::global()->bounded(bound)); };
    return sources;
}

bool HoldsReplacementMacros(const QString& text)
{
    return text.contains(u'@');
}

QString ExpandReplacementMacros(const QString& text, const QString& fileName)
{
    bool fileAlone = true;
    return ExpandReplacementMacros(text, fileName, fileAlone);
}

QString ExpandReplacementMacros(const QString& text, const QString& fileName, bool& fileAlone)
{
    fileAlone = true;
    // Most replacements hold no macro: no sources are made for them.
    if (!HoldsReplacementMacros(text))
        return text;
    return ExpandReplacementMacros(text, fileName, defaultReplacementMacroSources(), fileAlone);
}

QString ExpandReplacementMacros(const QString& text, const QString& fileName,
                                const TReplacementMacroSources& sources, bool& fileAlone)
{
    fileAlone = true;
    // Each wrapper clears fileAlone and then forwards to the caller's source. expandName calls a
    // source only for clock, variable, clipboard or random names, so file-name macros and unknown
    // names leave fileAlone true.
    const TReplacementMacroSources watched{
        [&] {
            fileAlone = false;
            return sources.now();
        },
        [&](const QString& name) {
            fileAlone = false;
            return sources.variable(name);
        },
        [&] {
            fileAlone = false;
            return sources.clipboardText();
        },
        [&](int bound) {
            fileAlone = false;
            return sources.random(bound);
        },
    };
    return ExpandReplacementMacros(text, fileName, watched);
}

QString ExpandReplacementMacros(const QString& text, const QString& fileName,
                                const TReplacementMacroSources& sources)
{
    if (!HoldsReplacementMacros(text))
        return text;
    // plain copies characters; afterAt has seen one "@"; inName gathers a name that began with a
    // letter or "_".
    enum class State { plain, afterAt, inName };
    State state = State::plain;
    QString result;
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (state) {
        case State::plain:
            if (c == u'@')
                state = State::afterAt;
            else
                result += c;
            break;
        case State::afterAt:
            if (isAsciiLetter(c) || c == u'_') {
                name = c;
                state = State::inName;
            } else {
                // "@@" writes one "@", so "@@DATE" gives "@DATE" unexpanded. An "@" before any
                // other character, as in "@1", is kept together with that character.
                result += u'@';
                if (c != u'@')
                    result += c;
                state = State::plain;
            }
            break;
        case State::inName:
            if (isNameChar(c)) {
                name += c;
                break;
            }
            result += expandName(name, fileName, sources);
            state = State::plain;
            // An "@" that ends a name is consumed: "@DATE@x" gives the date followed by "x". Any
            // other ending character is read again in plain state.
            if (c != u'@')
                --i; // read the ending character again as plain text
            break;
        }
    }
    // At the end of the text, a lone "@" is kept and a pending name is expanded.
    if (state == State::afterAt)
        result += u'@';
    else if (state == State::inName)
        result += expandName(name, fileName, sources);
    return result;
}

} // namespace scribane
