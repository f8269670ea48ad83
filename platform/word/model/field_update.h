#pragma once
// What updating a field computes: DOCPROPERTY (a built-in property by its
// English name, else a custom one), FILENAME (the name; with \p the path),
// DATE (the clock through the \@ picture, M/d/yyyy by default) and REF (the
// bookmark's text up to its first mark; with \n, \r, \w or \p, which show
// list numbers or positions, the result stays), each through \* Upper,
// Lower, FirstCap or Caps. Other fields keep their results.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace scribane::word {

class DocumentModel;

// The clock DATE fields read: the system's local time, unless a test
// installed another.
using FieldClock = std::function<QDateTime()>;
// Installs `clock` (an empty function restores the system's); returns the
// one installed before.
FieldClock setFieldClock(FieldClock clock);
QDateTime fieldClockNow();

// Installs a clock for the lifetime of the object.
class ScopedFieldClock {
public:
    explicit ScopedFieldClock(FieldClock clock) : FPrevious(setFieldClock(std::move(clock))) {}
    ~ScopedFieldClock() { setFieldClock(std::move(FPrevious)); }
    ScopedFieldClock(const ScopedFieldClock&) = delete;
    ScopedFieldClock& operator=(const ScopedFieldClock&) = delete;

private:
    FieldClock FPrevious;
};

// A field code split Word's way: the name, the arguments (quotes removed,
// "\\" and "\"" inside quotes read as "\" and """), and the switches.
struct FieldCode {
    QString name;           // upper-cased
    QStringList arguments;
    QString format;         // \* (the first one)
    QString picture;        // \@
    QStringList flags;      // other switches by their letter ("p", "h"...)
    bool hasFlag(const QString& letter) const { return flags.contains(letter, Qt::CaseInsensitive); }
};
FieldCode parseFieldCode(const QString& code);

// A date and time through a Word date-time picture ("dddd, MMMM d, yyyy",
// "HH:mm", 'quoted' text...), in English.
QString formatDatePicture(const QDateTime& moment, const QString& picture);
// \* Upper, Lower, FirstCap and Caps (ignoring case); other formats leave
// the text as it is.
QString applyCaseFormat(const QString& text, const QString& format);

// What field results are computed from.
struct FieldSources {
    std::function<std::optional<QString>(const QString& name)> property;
    QString fullName; // the document's path, or its name when it has no file
    std::function<std::optional<QString>(const QString& name)> bookmarkText;
};
// A bookmark's view text as a REF shows it: up to its first paragraph mark.
QString textUpToFirstMark(const QString& viewText);

// The sources of `model`'s fields. Bookmark texts are read with field codes
// hidden, up to the bookmark's first paragraph mark.
FieldSources documentFieldSources(DocumentModel& model);

inline const QString kUnknownPropertyResult = QStringLiteral("Error! Unknown document property name.");
inline const QString kMissingReferenceResult = QStringLiteral("Error! Reference source not found.");

// The new result of the field with `code`; nullopt for a field whose result
// stays as it is.
std::optional<QString> computeFieldResult(const QString& code, const FieldSources& sources);

} // namespace scribane::word
