#pragma once
// Workbooks built byte by byte for tests: zip archives of given entries, and
// .xlsx packages from a sheet's XML, shared strings and workbook settings.
// Header-only, so the shell's tests build their workbooks the same way.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <zip.h>

#include <deque>
#include <stdexcept>
#include <utility>
#include <vector>

namespace scribane::excel::testing {

using Entries = std::vector<std::pair<QString, QByteArray>>;

// A zip archive of the entries, deflated.
inline QByteArray zipArchive(const Entries& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* out = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!out)
        throw std::runtime_error("zip_open_from_source");
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(out, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        const zip_int64_t index = zip_file_add(out, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            throw std::runtime_error("zip_file_add");
        zip_set_file_compression(out, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(out) != 0)
        throw std::runtime_error("zip_close");
    zip_stat_t status;
    zip_stat_init(&status);
    zip_source_open(buffer);
    zip_source_stat(buffer, &status);
    QByteArray result(static_cast<qsizetype>(status.size), '\0');
    zip_source_read(buffer, result.data(), status.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    return result;
}

inline const char* const kSheetNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// "<sheetData>" content wrapped in a worksheet part.
inline QByteArray worksheet(const QString& sheetData)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                           "<worksheet xmlns=\"%1\"><sheetData>%2</sheetData></worksheet>")
                .arg(QLatin1String(kSheetNs), sheetData))
        .toUtf8();
}

// "<si>" items wrapped in a shared-strings part.
inline QByteArray sharedStrings(const QString& items)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><sst xmlns=\"%1\">%2</sst>")
                .arg(QLatin1String(kSheetNs), items))
        .toUtf8();
}

struct WorkbookParts {
    std::vector<std::pair<QString, QByteArray>> sheets; // name, worksheet part
    QByteArray sharedStrings;                           // none when empty
    QString bookViews;                                  // e.g. "<workbookView activeTab=\"1\"/>"
};

// The entries of an .xlsx package with the given sheets.
inline Entries workbookEntries(const WorkbookParts& parts)
{
    QString overrides;
    QString sheets;
    QString rels;
    Entries entries;
    for (size_t i = 0; i < parts.sheets.size(); ++i) {
        const QString n = QString::number(i + 1);
        overrides += QStringLiteral("<Override PartName=\"/xl/worksheets/sheet%1.xml\" ContentType=\"application/"
                                    "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                         .arg(n);
        sheets += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(parts.sheets[i].first, n);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                               "relationships/worksheet\" Target=\"worksheets/sheet%1.xml\"/>")
                    .arg(n);
        entries.emplace_back(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), parts.sheets[i].second);
    }
    if (!parts.sharedStrings.isEmpty()) {
        rels += QStringLiteral("<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                               "relationships/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>");
        entries.emplace_back(QStringLiteral("xl/sharedStrings.xml"), parts.sharedStrings);
    }
    entries.emplace(entries.begin(), QStringLiteral("[Content_Types].xml"),
                    (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                                    "package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
                                    "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                                    "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
                                    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>") +
                     overrides + QStringLiteral("</Types>"))
                        .toUtf8());
    entries.emplace_back(QStringLiteral("_rels/.rels"),
                         QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://"
                                           "schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                           "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"));
    entries.emplace_back(
        QStringLiteral("xl/workbook.xml"),
        (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"%1\" xmlns:r=\"http://"
                        "schemas.openxmlformats.org/officeDocument/2006/relationships\">")
             .arg(QLatin1String(kSheetNs)) +
         (parts.bookViews.isEmpty() ? QString() : QStringLiteral("<bookViews>%1</bookViews>").arg(parts.bookViews)) +
         QStringLiteral("<sheets>") + sheets + QStringLiteral("</sheets></workbook>"))
            .toUtf8());
    entries.emplace_back(QStringLiteral("xl/_rels/workbook.xml.rels"),
                         (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://"
                                         "schemas.openxmlformats.org/package/2006/relationships\">") +
                          rels + QStringLiteral("</Relationships>"))
                             .toUtf8());
    return entries;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the test file");
}

// The LibreOffice program, "" when it is not installed.
inline QString sofficePath() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

// Converts the files at `paths` with one run of LibreOffice Calc to
// `format` ("csv", "xlsx", "xls") in a folder under `workDir` (with a
// private profile there); the new files' paths in the same order, or an
// empty list with the reason in `error`.
inline QStringList convertAllWithLibreOffice(const QStringList& paths, const QString& format, const QString& workDir,
                                             QString* error)
{
    const QString out = workDir + QStringLiteral("/converted");
    QProcess process;
    process.start(sofficePath(), QStringList{QStringLiteral("-env:UserInstallation=file://") + workDir + QStringLiteral("/profile"),
                                             QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                                             QStringLiteral("--outdir"), out} +
                                     paths);
    if (!process.waitForFinished(180000)) {
        process.kill();
        *error = QStringLiteral("soffice did not finish");
        return {};
    }
    QStringList converted;
    for (const QString& path : paths) {
        converted << out + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QLatin1Char('.') + format;
        if (!QFileInfo::exists(converted.last())) {
            *error = converted.last() + QStringLiteral(" is missing: ") + QString::fromUtf8(process.readAllStandardError());
            return {};
        }
    }
    return converted;
}

// Converts `path` with LibreOffice Calc to `format` ("csv", "xlsx") in a
// folder under `workDir` (with a private profile there); the new file's
// path, or "" with the reason in `error`.
inline QString convertWithLibreOffice(const QString& path, const QString& format, const QString& workDir, QString* error)
{
    const QStringList converted = convertAllWithLibreOffice({path}, format, workDir, error);
    return converted.isEmpty() ? QString() : converted.first();
}

// The workbook at `path` as LibreOffice Calc converts it to CSV; "" when
// the conversion fails, with the reason in `error`.
inline QString convertToCsvWithLibreOffice(const QString& path, const QString& workDir, QString* error)
{
    QFile csv(convertWithLibreOffice(path, QStringLiteral("csv"), workDir, error));
    if (!csv.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(csv.readAll());
}

} // namespace scribane::excel::testing
