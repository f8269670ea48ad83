#pragma once
// TQVMemIniFile: an ini file held wholly in memory. It reads the file in one
// piece when created, answers lookups from memory and writes the whole text
// back only on UpdateFile. Values keep the blanks around them exactly as
// written, comment lines stay in place and are written back, and an
// identifier that begins with ";" writes a comment line instead of a key, so a
// language file survives a rewrite.
//
// Lookups never change the store (the hashed indexes are brought up to date
// when the content changes), so several threads may read at once; changes
// come from one thread at a time.

#include "foundation/text/text_encoding.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>

#include <vector>

namespace scribane {

class TQVMemIniFile {
public:
    // Loads `fileName` (empty: a purely in-memory file). The file's
    // byte-order mark decides, over any `encoding` given; without one,
    // `encoding`, or when null the legacy ANSI code page, Windows-1252. Lines
    // before the first section are kept in a nameless section. A file written without any encoding known is
    // written as UTF-8 with its byte-order mark, and so is text that the
    // encoding cannot hold, so that nothing is lost on a rewrite.
    explicit TQVMemIniFile(const QString& fileName, const TEncoding& encoding = TEncoding());

    const QString& fileName() const { return FFileName; }

    bool CaseSensitive() const { return FCaseSensitive; }
    void setCaseSensitive(bool value);

    const TEncoding& Encoding() const { return FEncoding; }
    void setEncoding(const TEncoding& encoding) { FEncoding = encoding; }

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    void WriteString(const QString& section, const QString& ident, const QString& value);
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    void ReadSection(const QString& section, QStringList& strings) const;
    void ReadSections(QStringList& strings) const;
    void ReadSectionValues(const QString& section, QStringList& strings) const;
    void WriteSectionValues(const QString& section, const QStringList& strings);
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);
    void Clear();

    // Appends the file's text, line by line, to `list` (the layout UpdateFile writes).
    void GetStrings(QStringList& list) const;
    // Replaces the whole content by parsing `list`.
    void SetStrings(const QStringList& list);

    // Sets the file name; with `reload`, loads the new file at once.
    void Rename(const QString& fileName, bool reload);
    // Writes the whole text to the file, atomically (a temporary file in the
    // same folder renamed into place). Raises EFCreateError when it cannot.
    void UpdateFile();

    int ReadInteger(const QString& section, const QString& name, int defaultValue) const;
    double ReadFloat(const QString& section, const QString& name, double defaultValue) const;
    QDate ReadDate(const QString& section, const QString& name, const QDate& defaultValue) const;
    QTime ReadTime(const QString& section, const QString& name, const QTime& defaultValue) const;
    QDateTime ReadDateTime(const QString& section, const QString& name, const QDateTime& defaultValue) const;

private:
    struct Section {
        QString name;
        QStringList lines;
        QHash<QString, qsizetype> firstLineOfKey;
    };

    void LoadValues();
    QString hashKey(const QString& name) const;
    static QString keyNameOf(const QString& line);
    void reindex(Section& section) const;
    void reindexSections();
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    Section& sectionForWriting(const QString& name);
    qsizetype findLine(const Section& section, const QString& ident) const;
    QString readTrimmed(const QString& section, const QString& name) const;

    std::vector<Section> FSections;
    QHash<QString, qsizetype> FFirstSection;
    TEncoding FEncoding;
    QString FFileName;
    bool FCaseSensitive = false;
};

// Trims blanks and control characters (everything up to U+0020) at both ends.
QString trimControl(const QString& text);

} // namespace scribane
