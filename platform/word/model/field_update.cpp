/*
 * Computes the results of DOCPROPERTY, FILENAME, DATE and REF fields from their code text.
 * parseFieldCode turns the tokens into a name, arguments, flags, a \* format and a \@ picture.
 * computeFieldResult dispatches on the name and takes values from a FieldSources bundle, which
 * documentFieldSources builds over one DocumentModel; the case format is applied last. DATE reads
 * the time through one process-wide replaceable clock guarded by a mutex. A nullopt result means
 * the field's existing result stays.
 */
#include "platform/word/model/field_update.h"

#include "platform/word/model/bookmarks.h"
#include "platform/word/model/document_model.h"
#include "platform/word/model/document_properties.h"
#include "platform/word/model/field_code_tokens.h"
#include "platform/word/story/story_text.h"

#include <QFileInfo>

#include <mutex>

namespace scribane::word {

namespace {

// Guards installedClock; an empty clock means the system time is used.
std::mutex clockMutex;
FieldClock installedClock;

const char* const kDayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Length of the run of identical characters starting at `i`, always at least 1; "MMMM" at 0 gives
// 4.
int runLength(const QString& picture, int i)
{
    int k = i;
    while (k < picture.size() && picture[k] == picture[i])
        ++k;
    return k - i;
}

// An AM/PM, am/pm, A/P or a/p marker at `i`: appends it and returns its
// length (0 when there is none).
int amPmMarker(const QString& picture, int i, const QTime& time, QString& out)
{
    const bool pm = time.hour() >= 12;
    for (const char* marker : {"AM/PM", "am/pm", "A/P", "a/p"}) {
        const QString text = QString::fromLatin1(marker);
        if (picture.mid(i, text.size()) != text)
            continue;
        const QString shown = text.size() == 5 ? (pm ? QStringLiteral("PM") : QStringLiteral("AM"))
                                               : (pm ? QStringLiteral("P") : QStringLiteral("A"));
        // The marker's first letter picks the case: at 15:00, "am/pm" gives "pm" and "A/P" gives
        // "P".
        out += text.front().isLower() ? shown.toLower() : shown;
        return static_cast<int>(text.size());
    }
    return 0;
}

} // namespace

// Installs `clock` and returns the one it replaced; passing that back restores it.
FieldClock setFieldClock(FieldClock clock)
{
    std::lock_guard<std::mutex> lock(clockMutex);
    std::swap(installedClock, clock);
    return clock;
}

QDateTime fieldClockNow()
{
    std::lock_guard<std::mutex> lock(clockMutex);
    // The installed clock runs while the mutex is held, so it must not call setFieldClock or
    // fieldClockNow itself, because std::mutex is not recursive.
    return installedClock ? installedClock() : QDateTime::currentDateTime();
}

FieldCode parseFieldCode(const QString& code)
{
    FieldCode parsed;
    const std::vector<FieldCodeToken> tokens = tokenizeFieldCode(code);
    for (size_t k = 0; k < tokens.size(); ++k) {
        const FieldCodeToken& token = tokens[k];
        // Only an unquoted first token names the field, in upper case; a quoted first token
        // becomes an argument and the name stays empty.
        if (k == 0 && !token.quoted) {
            parsed.name = token.value.toUpper();
            continue;
        }
        if (!token.isSwitch()) {
            parsed.arguments << token.value;
            continue;
        }
        const QChar letter = token.value[1];
        QString argument;
        const bool takesArgument = token.isGeneralSwitch();
        // A general switch takes the next token whatever it is, even another switch; at the end of
        // the code its argument is empty.
        if (takesArgument && k + 1 < tokens.size())
            argument = tokens[++k].value;
        // The first \* wins, a later \@ overwrites an earlier one, \# consumes its argument and
        // keeps nothing, and any other switch becomes a lowercase flag. Example: DATE \@ "d MMM"
        // \* Upper \h gives picture d MMM, format Upper and flag h.
        if (letter == QLatin1Char('*')) {
            if (parsed.format.isEmpty())
                parsed.format = argument;
        } else if (letter == QLatin1Char('@')) {
            parsed.picture = argument;
        } else if (!takesArgument) {
            parsed.flags << QString(letter).toLower();
        }
    }
    return parsed;
}

QString formatDatePicture(const QDateTime& moment, const QString& picture)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    auto twoDigits = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    QString out;
    int i = 0;
    while (i < picture.size()) {
        const QChar c = picture[i];
        // Text in single quotes is copied without the quotes; an unclosed quote copies the rest of
        // the picture.
        if (c == QLatin1Char('\'')) {
            const int close = picture.indexOf(QLatin1Char('\''), i + 1);
            const int end = close < 0 ? static_cast<int>(picture.size()) : close;
            out += picture.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // Markers are tried before letter runs, so the M in AM/PM is not read as a month.
        if (const int used = amPmMarker(picture, i, time, out)) {
            i += used;
            continue;
        }
        {
            // Each run is consumed whole. d gives the day number, dd the same zero-padded, ddd the
            // first three letters of the weekday and four or more the full name. M works the same
            // way for months, and lowercase m is always minutes.
            const int count = runLength(picture, i);
            switch (c.unicode()) {
            case 'd':
            case 'D':
                out += count == 1   ? QString::number(date.day())
                       : count == 2 ? twoDigits(date.day())
                       : count == 3 ? QString::fromLatin1(kDayNames[date.dayOfWeek() - 1]).left(3)
                                    : QString::fromLatin1(kDayNames[date.dayOfWeek() - 1]);
                break;
            case 'M':
                out += count == 1   ? QString::number(date.month())
                       : count == 2 ? twoDigits(date.month())
                       : count == 3 ? QString::fromLatin1(kMonthNames[date.month() - 1]).left(3)
                                    : QString::fromLatin1(kMonthNames[date.month() - 1]);
                break;
            case 'y':
            // One or two y give the last two digits, so a year ending in 07 shows 07; three or
            // more give the full year.
            case 'Y': out += count <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year()); break;
            case 'h': {
                // 12-hour clock: hour 0 shows as 12 and hour 13 as 1.
                const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
                out += count == 1 ? QString::number(hour) : twoDigits(hour);
                break;
            }
            case 'H': out += count == 1 ? QString::number(time.hour()) : twoDigits(time.hour()); break;
            case 'm': out += count == 1 ? QString::number(time.minute()) : twoDigits(time.minute()); break;
            case 's':
            case 'S': out += count == 1 ? QString::number(time.second()) : twoDigits(time.second()); break;
            // Any other run, such as slashes or spaces, is copied unchanged.
            default: out += picture.mid(i, count); break;
            }
            i += count;
        }
    }
    return out;
}

QString applyCaseFormat(const QString& text, const QString& format)
{
    // Format names are matched ignoring case; an empty or unknown format returns the text
    // unchanged.
    if (format.compare(QStringLiteral("Upper"), Qt::CaseInsensitive) == 0)
        return text.toUpper();
    if (format.compare(QStringLiteral("Lower"), Qt::CaseInsensitive) == 0)
        return text.toLower();
    const bool firstCap = format.compare(QStringLiteral("FirstCap"), Qt::CaseInsensitive) == 0;
    const bool caps = format.compare(QStringLiteral("Caps"), Qt::CaseInsensitive) == 0;
    if (!firstCap && !caps)
        return text;
    QString out = text;
    bool wordStart = true;
    // Caps uppercases the first letter or digit of each word, where a word starts after any
    // non-alphanumeric character; FirstCap stops after the first one. The rest is left as it is,
    // so "hello WORLD" under Caps gives "Hello WORLD".
    for (QChar& c : out) {
        if (!c.isLetterOrNumber()) {
            wordStart = true;
            continue;
        }
        if (wordStart)
            c = c.toUpper();
        wordStart = false;
        if (firstCap)
            break;
    }
    return out;
}

QString textUpToFirstMark(const QString& viewText)
{
    // Cuts at the first paragraph, section, cell or row mark, so a bookmark that spans paragraphs
    // yields only the text of its first paragraph.
    for (int k = 0; k < viewText.size(); ++k) {
        const char16_t c = viewText[k].unicode();
        if (c == ViewChar::ParagraphMark || c == ViewChar::SectionMark || c == ViewChar::CellEnd || c == ViewChar::RowEnd)
            return viewText.left(k);
    }
    return viewText;
}

FieldSources documentFieldSources(DocumentModel& model)
{
    FieldSources sources;
    // Both lambdas capture the model by reference, so the sources must not outlive it.
    sources.property = [&model](const QString& name) { return documentPropertyText(model, name); };
    // A document never saved has no full name, so FILENAME falls back to the display name.
    sources.fullName = model.fullName().isEmpty() ? model.displayName() : model.fullName();
    sources.bookmarkText = [&model](const QString& name) -> std::optional<QString> {
        // The first bookmark whose name matches, ignoring case, wins; stories are searched in
        // allStories order and empty placeholders are skipped.
        for (const std::shared_ptr<StorySource>& story : model.stories().allStories()) {
            if (story->isEmptyPlaceholder())
                continue;
            // Results, not codes: the text as Word shows the bookmark.
            const StoryText text(story->segments, story->part->names(), false);
            for (const BookmarkInfo& bookmark : storyBookmarks(text)) {
                if (bookmark.name.compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                return textUpToFirstMark(text.view().mid(bookmark.startOffset, bookmark.endOffset - bookmark.startOffset));
            }
        }
        return std::nullopt;
    };
    return sources;
}

std::optional<QString> computeFieldResult(const QString& code, const FieldSources& sources)
{
    const FieldCode field = parseFieldCode(code);
    const QString first = field.arguments.value(0);
    QString result;
    if (field.name == QStringLiteral("DOCPROPERTY")) {
        // A missing name or source counts as an unknown property, and the error text returns
        // before any case format is applied.
        const std::optional<QString> value = first.isEmpty() || !sources.property ? std::nullopt : sources.property(first);
        if (!value)
            return kUnknownPropertyResult;
        result = *value;
    } else if (field.name == QStringLiteral("FILENAME")) {
        // The \p flag gives the full path; otherwise only the file name part is shown.
        result = field.hasFlag(QStringLiteral("p")) ? sources.fullName : QFileInfo(sources.fullName).fileName();
    } else if (field.name == QStringLiteral("DATE")) {
        // Without a \@ picture the date is formatted as M/d/yyyy.
        result = formatDatePicture(fieldClockNow(), field.picture.isEmpty() ? QStringLiteral("M/d/yyyy") : field.picture);
    } else if (field.name == QStringLiteral("REF")) {
        // Paragraph numbers and positions (\n, \r, \w, \p...) need the
        // page layout and list numbering: those results stay.
        for (const char* letter : {"n", "r", "w", "p", "d", "t", "f"})
            if (field.hasFlag(QString::fromLatin1(letter)))
                return std::nullopt;
        const std::optional<QString> text = first.isEmpty() || !sources.bookmarkText ? std::nullopt : sources.bookmarkText(first);
        if (!text)
            return kMissingReferenceResult;
        result = *text;
    } else {
        // Any other field name is not computed, so its existing result stays.
        return std::nullopt;
    }
    // The \* format applies to every computed result, but not to the two error texts returned
    // above.
    return applyCaseFormat(result, field.format);
}

} // namespace scribane::word
