/*
 * Builds an .xlsx package in memory and zips it to disk. writeWorkbook makes each part as
 * serialized XML: content types, package and workbook relationships, the workbook, one worksheet
 * per sheet, shared strings and a fixed stylesheet. It then deflates each part into an archive
 * written through a WholeFile, which is committed at the end. One SharedStrings instance is filled
 * by every sheetPart call and only written afterwards, so the order of calls matters. Sheet file
 * names and rId numbers are computed separately in several functions and must agree.
 */
#include "platform/excel/xlsx_writer.h"

#include "platform/excel/error_values.h"
#include "platform/excel/excel_error.h"
#include "platform/zip/zip_sources.h"
#include "platform/excel/xlsx_text.h"

#include <QHash>
#include <QLocale>
#include "platform/system/whole_file.h"

#include <pugixml.hpp>
#include <zip.h>

#include <cmath>
#include <deque>
#include <sstream>

namespace scribane::excel {

namespace {

const char* const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kPackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
// Relationship types are passed as short names such as "worksheet" and appended to this prefix in
// relationships().
const QString kRelTypes = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

QByteArray serialize(const pugi::xml_document& document)
{
    std::ostringstream stream;
    // Raw format adds no indentation or line breaks between elements, so the only whitespace
    // written is inside text nodes.
    document.save(stream, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(stream.str());
}

pugi::xml_document newDocument(const char* rootName, const char* ns)
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "yes";
    // The root carries the default namespace, so children appended later by plain name belong to
    // it.
    document.append_child(rootName).append_attribute("xmlns") = ns;
    return document;
}

void setText(pugi::xml_node node, const QString& value)
{
    const QString escaped = encodeEscapes(value);
    // The test runs on the escaped text, after carriage returns and control characters became
    // escapes: " a" or "a\nb" gets xml:space="preserve", "a b" does not.
    if (!escaped.isEmpty() && (escaped.front().isSpace() || escaped.back().isSpace() || escaped.contains(QLatin1Char('\n'))))
        node.append_attribute("xml:space") = "preserve";
    node.text().set(escaped.toUtf8().constData());
}

QString numberText(double value)
{
    // Whole numbers below 1e15 in magnitude are written as integers, e.g. 42.0 gives "42"; others,
    // like 0.1 or 1e15, take the shortest form that reads back to the same double. The C locale
    // keeps '.' as the decimal point whatever the user's locale.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray contentTypes(int sheetCount)
{
    pugi::xml_document document = newDocument("Types", "http://schemas.openxmlformats.org/package/2006/content-types");
    pugi::xml_node root = document.document_element();
    auto addDefault = [&](const char* extension, const char* type) {
        pugi::xml_node node = root.append_child("Default");
        node.append_attribute("Extension") = extension;
        node.append_attribute("ContentType") = type;
    };
    auto addOverride = [&](const QString& part, const char* type) {
        pugi::xml_node node = root.append_child("Override");
        node.append_attribute("PartName") = part.toUtf8().constData();
        node.append_attribute("ContentType") = type;
    };
    addDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
    addDefault("xml", "application/xml");
    addOverride(QStringLiteral("/xl/workbook.xml"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
    // These part names must match the ones writeWorkbook gives the worksheets: sheet1.xml upward,
    // one per sheet.
    for (int i = 1; i <= sheetCount; ++i)
        addOverride(QStringLiteral("/xl/worksheets/sheet%1.xml").arg(i),
                    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
    addOverride(QStringLiteral("/xl/sharedStrings.xml"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
    addOverride(QStringLiteral("/xl/styles.xml"), "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
    return serialize(document);
}

QByteArray relationships(const std::vector<std::pair<QString, QString>>& typeAndTarget)
{
    pugi::xml_document document = newDocument("Relationships", kPackageRelNs);
    int id = 0;
    for (const auto& [type, target] : typeAndTarget) {
        pugi::xml_node node = document.document_element().append_child("Relationship");
        // Ids are numbered rId1, rId2, and so on in list order, so a caller that refers to an id
        // relies on its item's position.
        node.append_attribute("Id") = QStringLiteral("rId%1").arg(++id).toUtf8().constData();
        node.append_attribute("Type") = (kRelTypes + type).toUtf8().constData();
        node.append_attribute("Target") = target.toUtf8().constData();
    }
    return serialize(document);
}

QByteArray workbookPart(const WorkbookData& workbook)
{
    pugi::xml_document document = newDocument("workbook", kMainNs);
    pugi::xml_node root = document.document_element();
    root.append_attribute("xmlns:r") = kRelNs;
    pugi::xml_node view = root.append_child("bookViews").append_child("workbookView");
    // activeSheet is a zero-based index, as in writeWorkbook's comparison with the loop counter.
    view.append_attribute("activeTab") = workbook.activeSheet;
    pugi::xml_node sheets = root.append_child("sheets");
    for (size_t i = 0; i < workbook.sheets.size(); ++i) {
        pugi::xml_node sheet = sheets.append_child("sheet");
        QString name = workbook.sheets[i].name();
        if (name.isEmpty())
            name = QStringLiteral("Sheet%1").arg(i + 1);
        sheet.append_attribute("name") = name.toUtf8().constData();
        sheet.append_attribute("sheetId") = static_cast<unsigned>(i + 1);
        // rId(i+1) relies on writeWorkbook listing the worksheet relationships first, in sheet
        // order, before sharedStrings and styles.
        sheet.append_attribute("r:id") = QStringLiteral("rId%1").arg(i + 1).toUtf8().constData();
    }
    return serialize(document);
}

QByteArray stylesPart()
{
    // A single cell format (index 0); sheetPart writes no style attribute on cells, so every cell
    // uses it.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>");
}

// Collects the distinct texts of string cells across all sheets and gives each a zero-based index
// in first-seen order.
class SharedStrings {
public:
    int indexOf(const QString& text)
    {
        // Every call counts as one use, repeats included, for the count attribute.
        ++FReferences;
        const auto found = FIndex.constFind(text);
        if (found != FIndex.constEnd())
            return *found;
        const int index = static_cast<int>(FTexts.size());
        // Matching is exact: texts that differ only in case get separate entries.
        FIndex.insert(text, index);
        FTexts.append(text);
        return index;
    }

    QByteArray part() const
    {
        pugi::xml_document document = newDocument("sst", kMainNs);
        pugi::xml_node root = document.document_element();
        // For cells "a", "b", "a" the indices are 0, 1, 0, count is 3 and uniqueCount is 2.
        root.append_attribute("count") = FReferences;
        root.append_attribute("uniqueCount") = static_cast<int>(FTexts.size());
        // The si elements follow FTexts order because cells refer to them by position.
        for (const QString& text : FTexts)
            setText(root.append_child("si").append_child("t"), text);
        return serialize(document);
    }

private:
    QHash<QString, int> FIndex;
    QStringList FTexts;
    int FReferences = 0;
};

QByteArray sheetPart(const SheetData& sheet, SharedStrings& strings, bool selected)
{
    pugi::xml_document document = newDocument("worksheet", kMainNs);
    pugi::xml_node root = document.document_element();
    root.append_attribute("xmlns:r") = kRelNs;
    if (selected)
        root.append_child("sheetViews").append_child("sheetView").append_attribute("tabSelected") = 1;
    // On a sheet that is not selected there is no sheetViews element; child() then yields a null
    // node and pugixml ignores the append, so only the selected sheet gets a view.
    root.child("sheetViews").child("sheetView").append_attribute("workbookViewId") = 0;
    pugi::xml_node data = root.append_child("sheetData");
    pugi::xml_node row;
    int rowNumber = 0;
    for (const auto& [r, c] : sheet.filledCells()) {
        // A new row element starts whenever the row number changes, so the cells of one row must
        // arrive together; rowNumber starts at 0, so the first cell always opens a row.
        if (r != rowNumber) {
            row = data.append_child("row");
            row.append_attribute("r") = r;
            rowNumber = r;
        }
        const ole::OleVariant value = sheet.value(r, c);
        pugi::xml_node cell = row.append_child("c");
        cell.append_attribute("r") = cellReference(r, c).toUtf8().constData();
        switch (value.vt()) {
        case ole::VT_BOOL:
            cell.append_attribute("t") = "b";
            cell.append_child("v").text().set(value.toBool() ? "1" : "0");
            break;
        case ole::VT_BSTR:
            cell.append_attribute("t") = "s";
            // The cell stores the shared-string index, not the text.
            cell.append_child("v").text().set(strings.indexOf(value.toString()));
            break;
        case ole::VT_ERROR:
            cell.append_attribute("t") = "e";
            cell.append_child("v").text().set(errorValueText(value).toUtf8().constData());
            break;
        default:
            // Every other variant type is written as a number with no type attribute, which marks
            // a numeric cell.
            cell.append_child("v").text().set(numberText(value.toDouble()).toUtf8().constData());
            break;
        }
    }
    return serialize(document);
}

} // namespace

void writeWorkbook(const WorkbookData& workbook, const QString& path)
{
    const int sheetCount = static_cast<int>(workbook.sheets.size());
    // Parts go into the archive in this order.
    std::deque<std::pair<QString, QByteArray>> parts;
    parts.emplace_back(QStringLiteral("[Content_Types].xml"), contentTypes(sheetCount));
    parts.emplace_back(QStringLiteral("_rels/.rels"), relationships({{QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml")}}));
    parts.emplace_back(QStringLiteral("xl/workbook.xml"), workbookPart(workbook));
    std::vector<std::pair<QString, QString>> workbookRels;
    SharedStrings strings;
    // Every sheetPart call must run before strings.part() below, because each one adds to the
    // shared strings.
    for (int i = 0; i < sheetCount; ++i) {
        workbookRels.emplace_back(QStringLiteral("worksheet"), QStringLiteral("worksheets/sheet%1.xml").arg(i + 1));
        parts.emplace_back(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                           sheetPart(workbook.sheets[static_cast<size_t>(i)], strings, i == workbook.activeSheet));
    }
    // sharedStrings and styles come after the worksheets, so they take ids past the sheet count
    // and the sheets keep rId1 to rIdN, as workbookPart assumes.
    workbookRels.emplace_back(QStringLiteral("sharedStrings"), QStringLiteral("sharedStrings.xml"));
    workbookRels.emplace_back(QStringLiteral("styles"), QStringLiteral("styles.xml"));
    parts.emplace_back(QStringLiteral("xl/_rels/workbook.xml.rels"), relationships(workbookRels));
    parts.emplace_back(QStringLiteral("xl/sharedStrings.xml"), strings.part());
    parts.emplace_back(QStringLiteral("xl/styles.xml"), stylesPart());

    // Written beside the target, which it replaces only when complete.
    platform::WholeFile file(path);
    auto cannotSave = [&](const QString& cause) { raiseExcelError(QStringLiteral("%1 cannot be saved: %2.").arg(path, cause)); };
    if (!file.open())
        cannotSave(file.errorString());
    // A deque keeps each compressed buffer at a fixed address as more are pushed, and all of them
    // live until after archive.finish() at the end of the inner scope.
    std::deque<zip::Deflated> deflated;
    {
        // The archive is closed at the end of this scope, before the file is committed.
        zip::FileArchive archive(file.handle(), cannotSave);
        for (const auto& [name, bytes] : parts) {
            deflated.push_back(zip::deflateWhole(bytes.constData(), static_cast<size_t>(bytes.size())));
            archive.addDeflated(name, deflated.back(), ZIP_FL_ENC_UTF_8);
        }
        archive.finish();
    }
    // Only commit() puts the written file in place of the target; a failure there is reported with
    // the file's error text, as a failed open is.
    if (!file.commit())
        cannotSave(file.errorString());
}

} // namespace scribane::excel
