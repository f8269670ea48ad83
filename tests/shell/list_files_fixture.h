#pragma once
// The product's window for the search-line list files: files written into
// the test's own folder, the grid's lines as the thirteen list-file values,
// and the window's list-file parser driven line by line.

#include "tests/shell/job_start_fixture.h"

#include "shell/grid/list_file_values.h"

#include <QFile>
#include <QStringList>

#include <tuple>

namespace scribane {

// The thirteen values compared as one.
inline auto listFileTuple(const TListFileValues& v)
{
    return std::make_tuple(v.find, v.replace, v.searchType, v.ranges, v.matchCase, v.wholeWord, v.matchByte,
                           v.prompt, v.insideFieldCodes, v.firstOnly, v.highlight, v.skipIfIdentical,
                           v.replaceHighlightColor);
}

inline bool operator==(const TListFileValues& a, const TListFileValues& b)
{
    return listFileTuple(a) == listFileTuple(b);
}

inline void PrintTo(const TListFileValues& v, std::ostream* os)
{
    *os << "{\"" << v.find.toStdString() << "\", \"" << v.replace.toStdString() << "\", " << v.searchType << ", "
        << v.ranges << ", " << v.matchCase << v.wholeWord << v.matchByte << v.prompt << v.insideFieldCodes
        << v.firstOnly << ", " << v.highlight << ", " << v.skipIfIdentical << ", " << v.replaceHighlightColor << "}";
}

} // namespace scribane

namespace scribane::testing {

class ListFilesTest : public JobStartTest {
protected:
    // Writes `bytes` to `name` in the test's folder; returns the path.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = root + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QByteArray readFile(const QString& path) const
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The grid's lines as list-file values, top to bottom.
    std::vector<TListFileValues> gridValues() const
    {
        std::vector<TListFileValues> values;
        for (int i = 0; i < form->myTree->rowCount(); ++i)
            if (const TSearchLine* line = form->myTree->lineAt(i))
                values.push_back(TListFileValues::fromLine(*line));
        return values;
    }

    QStringList gridFinds() const
    {
        QStringList finds;
        for (const TListFileValues& v : gridValues())
            finds << v.find;
        return finds;
    }

    // Default values with the given texts.
    static TListFileValues texts(const QString& find, const QString& replace)
    {
        TListFileValues v;
        v.find = find;
        v.replace = replace;
        return v;
    }

    // The window's parser over `lines` (CSV unless `delimiter` says else):
    // the fields of the last record and whether it is still open.
    std::pair<QStringList, bool> parse(const QStringList& lines, const QString& delimiter = QStringLiteral(","))
    {
        bool incomplete = false;
        QStringList buffer;
        for (const QString& line : lines)
            form->parseCSVintoBuffer2(line, QStringLiteral("\r\n"), delimiter, incomplete, buffer);
        return {buffer, incomplete};
    }

    // The header line of the window's list files, joined by `delimiter`.
    QString headerLine(const QString& delimiter) const { return form->listFileHeaders().join(delimiter); }
};

} // namespace scribane::testing
