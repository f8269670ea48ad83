/*
 * Holds an ini file as a list of sections. Each section keeps its raw lines plus a hash from key
 * name to the index of that key's first line, and a second hash maps section names to the first
 * section with that name. LoadValues decodes the file and SetStrings parses it into sections;
 * reads go through findSection and findLine. Every change to lines or sections must refresh the
 * matching hash, by inserting one entry or by a rebuild with reindex or reindexSections.
 * GetStrings and UpdateFile turn the sections back into text.
 */
#include "foundation/text/mem_ini_file.h"

#include "foundation/text/ansi_text_file.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/float_text.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include "platform/system/whole_file.h"

#include <limits>

namespace scribane {

QString trimControl(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // "\t key \r" becomes "key"; a text made only of blanks gives an empty string.
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

namespace {

// A 32-bit integer in decimal, or in hexadecimal after "$" or "0x"; values
// up to FFFFFFFF in hexadecimal wrap into the negative range.
bool tryStrToInt(const QString& text, int& value)
{
    QString digits = text;
    bool negative = false;
    // One sign is accepted before any prefix, so "-$10" reads as -16.
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.at(0) == QLatin1Char('-');
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1Char('$'))) {
        base = 16;
        digits = digits.mid(1);
    } else if (digits.size() >= 3 && (digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X")))) {
        base = 16;
        digits = digits.mid(2);
    }
    // An empty body such as "", "-" or "$" is no number; "0x" alone stays decimal and then fails
    // on the "x".
    if (digits.isEmpty())
        return false;
    unsigned long long magnitude = 0;
    for (QChar c : digits) {
        int digit = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (base == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
            digit = c.toLower().unicode() - 'a' + 10;
        if (digit < 0)
            return false;
        magnitude = magnitude * base + digit;
        // Stopping once past FFFFFFFF keeps the product from overflowing and rejects values that
        // no 32-bit form can hold.
        if (magnitude > 0xFFFFFFFFULL)
            return false;
    }
    long long result;
    if (base == 16) {
        // Hexadecimal keeps the raw 32 bits: "$FFFFFFFF" reads as -1 and "$80000000" as
        // -2147483648.
        result = static_cast<int>(static_cast<unsigned>(magnitude));
    } else {
        // Decimal allows one more for negatives, so "-2147483648" is accepted while "2147483648"
        // fails.
        if (magnitude > static_cast<unsigned long long>(std::numeric_limits<int>::max()) + (negative ? 1 : 0))
            return false;
        result = static_cast<long long>(magnitude);
    }
    value = static_cast<int>(negative ? -result : result);
    return true;
}

// Tries each format in order and returns the first valid parse, or a default-constructed, invalid
// value when none fits.
template <typename T>
T parseWithFormats(const QString& text, const QStringList& formats, T (*parse)(const QString&, const QString&))
{
    for (const QString& format : formats) {
        const T parsed = parse(text, format);
        if (parsed.isValid())
            return parsed;
    }
    return T();
}

QDate parseDate(const QString& text, const QString& format) { return QDate::fromString(text, format); }
QTime parseTime(const QString& text, const QString& format) { return QTime::fromString(text, format); }
QDateTime parseDateTime(const QString& text, const QString& format) { return QDateTime::fromString(text, format); }

QStringList dateFormats()
{
    // The ISO form comes first, then the system's short format, then the C locale's; text that
    // fits an earlier format never reaches a later one.
    return {QStringLiteral("yyyy-MM-dd"), QLocale::system().dateFormat(QLocale::ShortFormat),
            QLocale::c().dateFormat(QLocale::ShortFormat)};
}

QStringList timeFormats()
{
    return {QStringLiteral("HH:mm:ss.zzz"), QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm"),
            QLocale::system().timeFormat(QLocale::ShortFormat), QLocale::system().timeFormat(QLocale::LongFormat)};
}

} // namespace

TQVMemIniFile::TQVMemIniFile(const QString& fileName, const TEncoding& encoding)
    : FEncoding(encoding)
    , FFileName(fileName)
{
    // Reads the file at once; a missing file or an empty name leaves an empty store instead of
    // raising.
    LoadValues();
}

void TQVMemIniFile::setCaseSensitive(bool value)
{
    // Nothing happens when the value is unchanged; otherwise every hash must be rebuilt, because
    // the stored keys switch between folded and exact form.
    if (value == FCaseSensitive)
        return;
    FCaseSensitive = value;
    for (Section& section : FSections)
        reindex(section);
    reindexSections();
}

void TQVMemIniFile::LoadValues()
{
    // A missing file is not an error: the content is emptied and the encoding is kept.
    if (FFileName.isEmpty() || !QFileInfo(FFileName).isFile()) {
        Clear();
        return;
    }
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FFileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll does not report failure itself, so the device error is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(FFileName, file.errorString()));

    // A byte-order mark names the encoding whatever was supplied; without one
    // the supplied encoding decides (and the file is written back without a
    // mark, as it was read), else the legacy ANSI code page.
    int skip = 0;
    // skip receives the mark's length, so the mark is not decoded as text.
    TEncoding encoding = encodingFromPreamble(bytes, &skip);
    if (encoding.isNull())
        encoding = FEncoding.isNull() ? TEncoding::ansi() : FEncoding.withoutPreamble();
    const QString text = encoding.decode(bytes.mid(skip));
    SetStrings(SplitTextLines(text));
    // Keeping the encoding actually used makes UpdateFile write the file back in the same form.
    FEncoding = encoding;
}

QString TQVMemIniFile::hashKey(const QString& name) const
{
    // Every hash key passes through here, so reads, writes and rebuilds all agree on one form of a
    // name.
    return FCaseSensitive ? name : name.toCaseFolded();
}

QString TQVMemIniFile::keyNameOf(const QString& line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // Every line without "=" gets the empty key name, and the key keeps any blanks it was written
    // with.
    return equals < 0 ? QString() : line.left(equals);
}

void TQVMemIniFile::reindex(Section& section) const
{
    // A backward walk over "a=1", "b=2", "a=3" maps a to 0 and b to 1. Lines without "=" share the
    // empty key, which points at the first of them.
    section.firstLineOfKey.clear();
    // Walk backwards so that the first line of every key wins.
    for (qsizetype i = section.lines.size() - 1; i >= 0; --i)
        section.firstLineOfKey[hashKey(keyNameOf(section.lines.at(i)))] = i;
}

void TQVMemIniFile::reindexSections()
{
    FFirstSection.clear();
    // The same backward walk, so among duplicate section names the earliest section is the one
    // found.
    for (qsizetype i = static_cast<qsizetype>(FSections.size()) - 1; i >= 0; --i)
        FFirstSection[hashKey(FSections[i].name)] = i;
}

const TQVMemIniFile::Section* TQVMemIniFile::findSection(const QString& name) const
{
    auto it = FFirstSection.constFind(hashKey(name));
    // The pointer is valid only until FSections grows or shrinks, since the vector may move its
    // elements.
    return it == FFirstSection.constEnd() ? nullptr : &FSections[*it];
}

TQVMemIniFile::Section* TQVMemIniFile::findSection(const QString& name)
{
    auto it = FFirstSection.constFind(hashKey(name));
    return it == FFirstSection.constEnd() ? nullptr : &FSections[*it];
}

// A new section goes at the end and is indexed directly; the returned reference is invalidated by
// the next section added or erased.
TQVMemIniFile::Section& TQVMemIniFile::sectionForWriting(const QString& name)
{
    if (Section* found = findSection(name))
        return *found;
    FSections.push_back(Section{name, {}, {}});
    FFirstSection.insert(hashKey(name), static_cast<qsizetype>(FSections.size()) - 1);
    return FSections.back();
}

qsizetype TQVMemIniFile::findLine(const Section& section, const QString& ident) const
{
    return section.firstLineOfKey.value(hashKey(ident), -1);
}

QString TQVMemIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    const Section* found = findSection(section);
    if (!found)
        return defaultValue;
    const qsizetype line = findLine(*found, ident);
    if (line < 0)
        return defaultValue;
    const QString& text = found->lines.at(line);
    // The value is everything after the first "=", untouched: "Name= x " gives " x ", and any
    // later "=" stays part of the value.
    return text.mid(text.indexOf(QLatin1Char('=')) + 1);
}

void TQVMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    Section& target = sectionForWriting(section);
    // An identifier starting with ";" is stored as a whole comment line. The value is ignored, and
    // an identical line (compared exactly, with case) is not added twice.
    if (ident.startsWith(QLatin1Char(';'))) {
        if (!target.lines.contains(ident)) {
            target.lines << ident;
            // A full rebuild, because the new line may contain "=" or be the first line without
            // one.
            reindex(target);
        }
        return;
    }
    const QString line = ident + QLatin1Char('=') + value;
    const qsizetype existing = findLine(target, ident);
    if (existing >= 0) {
        // Only the first line of a duplicated key is replaced, in place, so the key keeps its
        // position and later duplicates stay as they are.
        target.lines[existing] = line;
    } else {
        target.lines << line;
        // Appending cannot displace an earlier first line, since the key was absent, so one
        // insertion keeps the index right.
        target.firstLineOfKey.insert(hashKey(ident), target.lines.size() - 1);
    }
}

bool TQVMemIniFile::SectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool TQVMemIniFile::ValueExists(const QString& section, const QString& ident) const
{
    const Section* found = findSection(section);
    return found && findLine(*found, ident) >= 0;
}

void TQVMemIniFile::ReadSection(const QString& section, QStringList& strings) const
{
    strings.clear();
    // Gives one name per line, duplicates included; a comment line gives its text before "=", or
    // an empty string.
    if (const Section* found = findSection(section))
        for (const QString& line : found->lines)
            strings << keyNameOf(line);
}

void TQVMemIniFile::ReadSections(QStringList& strings) const
{
    strings.clear();
    // The nameless leading section shows up as an empty name, and a duplicated section name
    // appears once per section.
    for (const Section& section : FSections)
        strings << section.name;
}

void TQVMemIniFile::ReadSectionValues(const QString& section, QStringList& strings) const
{
    strings.clear();
    if (const Section* found = findSection(section))
        strings = found->lines;
}

void TQVMemIniFile::WriteSectionValues(const QString& section, const QStringList& strings)
{
    Section& target = sectionForWriting(section);
    target.lines = strings;
    reindex(target);
}

void TQVMemIniFile::EraseSection(const QString& section)
{
    auto it = FFirstSection.constFind(hashKey(section));
    if (it == FFirstSection.constEnd())
        return;
    // Only the first section with that name is removed, and a later duplicate then becomes the one
    // found; all later section indexes shift, hence the rebuild.
    FSections.erase(FSections.begin() + *it);
    reindexSections();
}

void TQVMemIniFile::DeleteKey(const QString& section, const QString& ident)
{
    Section* found = findSection(section);
    if (!found)
        return;
    const qsizetype line = findLine(*found, ident);
    if (line < 0)
        return;
    // Removes the key's first line only; the rebuild shifts later indexes and exposes any later
    // duplicate.
    found->lines.removeAt(line);
    reindex(*found);
}

void TQVMemIniFile::Clear()
{
    // The file name and encoding stay, so a later UpdateFile still writes the same file.
    FSections.clear();
    FFirstSection.clear();
}

// Appends to list without clearing it first.
void TQVMemIniFile::GetStrings(QStringList& list) const
{
    for (const Section& section : FSections) {
        if (!section.name.isEmpty())
            list << QLatin1Char('[') + section.name + QLatin1Char(']');
        list << section.lines;
        // A blank line closes each section; SetStrings drops blank lines, so these do not pile up
        // over rewrites.
        list << QString();
    }
}

void TQVMemIniFile::SetStrings(const QStringList& list)
{
    Clear();
    Section* current = nullptr;
    for (const QString& line : list) {
        // The trimmed form is used only to classify the line; comments and values keep their
        // original spacing.
        const QString trimmed = trimControl(line);
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // Brackets are checked after trimming and the name inside is trimmed too, so "  [ Main
            // ] " names "Main". Every header opens a new section, even for a repeated name.
            FSections.push_back(Section{trimControl(trimmed.mid(1, trimmed.size() - 2)), {}, {}});
            // Taken from back() right after each push_back, because adding a section can move the
            // earlier ones.
            current = &FSections.back();
            continue;
        }
        // Lines before the first section are kept in a nameless one, so that
        // a rewrite never loses text that could not be read as a section.
        if (!current) {
            FSections.push_back(Section{QString(), {}, {}});
            current = &FSections.back();
        }
        if (trimmed.startsWith(QLatin1Char(';'))) {
            current->lines << line;
        } else {
            // Only the key is trimmed: "  Name = x " is stored as "Name= x ".
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals < 0)
                current->lines << line;
            else
                current->lines << trimControl(line.left(equals)) + QLatin1Char('=') + line.mid(equals + 1);
        }
    }
    for (Section& section : FSections)
        reindex(section);
    reindexSections();
}

void TQVMemIniFile::Rename(const QString& fileName, bool reload)
{
    FFileName = fileName;
    // Without reload the in-memory content stays, and the next UpdateFile writes it under the new
    // name.
    if (reload)
        LoadValues();
}

void TQVMemIniFile::UpdateFile()
{
    QStringList lines;
    GetStrings(lines);
    // Each line, the last one included, ends with CR LF.
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");

    TEncoding encoding = FEncoding;
    bool lossless = false;
    QByteArray body;
    // A null encoding leaves lossless false and so falls into the UTF-8 branch below.
    if (!encoding.isNull())
        body = encoding.encode(text, &lossless);
    // If the current encoding cannot hold any part of the text, the whole file switches to UTF-8,
    // so no character is lost.
    if (!lossless) {
        encoding = TEncoding::utf8();
        body = encoding.encode(text);
    }

    // The mark comes from the encoding actually used, so a file read without a mark is written
    // without one unless it fell back to UTF-8.
    const QString reason = platform::writeWholeFile(FFileName, encoding.preamble() + body);
    if (!reason.isEmpty())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FFileName, reason));
    // Updated only after a successful write; once a file has switched to UTF-8, later writes keep
    // UTF-8.
    FEncoding = encoding;
}

QString TQVMemIniFile::readTrimmed(const QString& section, const QString& name) const
{
    // A missing key reads as empty, which each typed reader treats as a reason to return its
    // default.
    return trimControl(ReadString(section, name, QString()));
}

int TQVMemIniFile::ReadInteger(const QString& section, const QString& name, int defaultValue) const
{
    int value = 0;
    // The text is trimmed first, so " $1F " reads as 31; unparsable or out-of-range text gives the
    // default.
    return tryStrToInt(readTrimmed(section, name), value) ? value : defaultValue;
}

double TQVMemIniFile::ReadFloat(const QString& section, const QString& name, double defaultValue) const
{
    const QString text = readTrimmed(section, name);
    double value = 0;
    return !text.isEmpty() && tryStrToFloat(text, value) ? value : defaultValue;
}

QDate TQVMemIniFile::ReadDate(const QString& section, const QString& name, const QDate& defaultValue) const
{
    const QString text = readTrimmed(section, name);
    if (text.isEmpty())
        return defaultValue;
    const QDate parsed = parseWithFormats<QDate>(text, dateFormats(), parseDate);
    return parsed.isValid() ? parsed : defaultValue;
}

QTime TQVMemIniFile::ReadTime(const QString& section, const QString& name, const QTime& defaultValue) const
{
    const QString text = readTrimmed(section, name);
    if (text.isEmpty())
        return defaultValue;
    const QTime parsed = parseWithFormats<QTime>(text, timeFormats(), parseTime);
    return parsed.isValid() ? parsed : defaultValue;
}

QDateTime TQVMemIniFile::ReadDateTime(const QString& section, const QString& name, const QDateTime& defaultValue) const
{
    const QString text = readTrimmed(section, name);
    if (text.isEmpty())
        return defaultValue;
    // ISO text, with or without milliseconds, is tried first. Then each date format joined by a
    // space to each time format: fifteen combinations, with all times of one date format tried
    // before the next date format.
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        QStringList formats;
        for (const QString& date : dateFormats())
            for (const QString& time : timeFormats())
                formats << date + QLatin1Char(' ') + time;
        parsed = parseWithFormats<QDateTime>(text, formats, parseDateTime);
    }
    if (!parsed.isValid()) {
        // A date alone is the last resort, and it is taken at the start of that day.
        const QDate dateOnly = parseWithFormats<QDate>(text, dateFormats(), parseDate);
        if (dateOnly.isValid())
            parsed = dateOnly.startOfDay();
    }
    return parsed.isValid() ? parsed : defaultValue;
}

} // namespace scribane
