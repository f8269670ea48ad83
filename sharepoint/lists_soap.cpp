/*
 * Builds and reads the SOAP 1.2 messages of the SharePoint Lists service with pugixml. Each
 * request is one operation element in the service namespace, with its parameters as children.
 * Every reply reader goes through replyBody, which limits the size, parses the reply, finds
 * Envelope/Body and raises any Fault as an ERemotableException. resultOf then picks out
 * "<operation>Response/<operation>Result". Element and attribute lookups compare local names only,
 * so any prefix is accepted. Each reader keeps its own xml_document because the nodes it gets
 * point into it.
 */
#include "sharepoint/lists_soap.h"

#include <pugixml.hpp>

#include <QLocale>

#include <cstring>
#include <sstream>
#include <string>

namespace scribane {

namespace {

const char* const SoapEnvelopeNamespace = "http://www.w3.org/2003/05/soap-envelope";

std::string utf8(const QString& text)
{
    // toStdString yields UTF-8, the encoding every pugixml call here is given.
    return text.toStdString();
}

QString text(const char* value)
{
    return QString::fromUtf8(value);
}

// The local name of an element, without its prefix.
const char* localName(const pugi::xml_node& node)
{
    const char* name = node.name();
    // The last colon counts, so "soap:Body" gives "Body" and an unprefixed name is returned whole;
    // namespace URIs are never compared.
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool named(const pugi::xml_node& node, const char* name)
{
    // Only elements match; text and comment nodes are skipped.
    return node.type() == pugi::node_element && std::strcmp(localName(node), name) == 0;
}

pugi::xml_node child(const pugi::xml_node& parent, const char* name)
{
    // First match in document order, else a null node, whose own child lookups and values are null
    // or empty, so chained lookups need no checks.
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling())
        if (named(node, name))
            return node;
    return {};
}

pugi::xml_attribute attribute(const pugi::xml_node& node, const char* name)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        // Prefixes are dropped as for elements, so "lang" finds "xml:lang".
        const char* colon = std::strrchr(a.name(), ':');
        if (std::strcmp(colon ? colon + 1 : a.name(), name) == 0)
            return a;
    }
    return {};
}

QString innerText(const pugi::xml_node& node)
{
    // The first text child, trimmed; a null node gives "", so fault fields the reply lacks end up
    // empty.
    return text(node.child_value()).trimmed();
}

// The text of a fault's detail: its elements as XML, else its text.
QString detailText(const pugi::xml_node& detail)
{
    if (!detail)
        return QString();
    std::ostringstream out;
    for (pugi::xml_node node = detail.first_child(); node; node = node.next_sibling())
        node.print(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromStdString(out.str()).trimmed();
}

// The SOAP body of a reply; raises the fault when the body holds one.
pugi::xml_node replyBody(pugi::xml_document& document, const QByteArray& reply)
{
    // Checked before parsing, so an oversize reply is never loaded into a document.
    if (reply.size() > MaxListsReplySize)
        throw ESOAPReplyError(QStringLiteral("The Lists service sent a reply of %1 bytes, more than the %2 accepted")
                                  .arg(reply.size())
                                  .arg(MaxListsReplySize));
    const pugi::xml_parse_result parsed =
        document.load_buffer(reply.constData(), static_cast<size_t>(reply.size()), pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
        throw ESOAPReplyError(QStringLiteral("The Lists service sent a reply that is not XML: ") +
                              QString::fromUtf8(parsed.description()));
    const pugi::xml_node envelope = document.document_element();
    if (!named(envelope, "Envelope"))
        throw ESOAPReplyError(QStringLiteral("The Lists service sent a reply that is not a SOAP envelope"));
    const pugi::xml_node body = child(envelope, "Body");
    if (!body)
        throw ESOAPReplyError(QStringLiteral("The Lists service sent a SOAP envelope without body"));
    if (const pugi::xml_node fault = child(body, "Fault")) {
        // SOAP 1.2 (Code/Value, Reason/Text, Node, Role, Detail), or 1.1
        // (faultcode, faultstring, faultactor, detail) from older servers.
        QString reason;
        QString lang;
        // lang comes only from the SOAP 1.2 Reason/Text; a SOAP 1.1 fault leaves it empty.
        if (const pugi::xml_node reasonNode = child(fault, "Reason")) {
            const pugi::xml_node textNode = child(reasonNode, "Text");
            reason = innerText(textNode);
            lang = text(attribute(textNode, "lang").value());
        } else {
            reason = innerText(child(fault, "faultstring"));
        }
        ERemotableException error(reason);
        error.FaultReason = reason;
        error.FaultReasonLang = lang;
        if (const pugi::xml_node code = child(fault, "Code"))
            error.FaultCode = innerText(child(code, "Value"));
        else
            error.FaultCode = innerText(child(fault, "faultcode"));
        // Fields of the other SOAP version are absent and come out empty, so every field is set
        // either way.
        error.FaultActor = innerText(child(fault, "faultactor"));
        error.FaultNode = innerText(child(fault, "Node"));
        error.FaultRole = innerText(child(fault, "Role"));
        pugi::xml_node detail = child(fault, "Detail");
        if (!detail)
            detail = child(fault, "detail");
        error.FaultDetail = detailText(detail);
        // Raised as ERemotableException, not ESOAPReplyError, so RaiseIfFault's catch lets it
        // through.
        throw error;
    }
    return body;
}

// The "<operation>Result" element of a reply.
pugi::xml_node resultOf(pugi::xml_document& document, const QByteArray& reply, const QString& operation)
{
    const pugi::xml_node body = replyBody(document, reply);
    const std::string responseName = utf8(operation + QStringLiteral("Response"));
    // For "CheckInFile" the lookups are CheckInFileResponse and then CheckInFileResult inside it.
    const std::string resultName = utf8(operation + QStringLiteral("Result"));
    const pugi::xml_node response = child(body, responseName.c_str());
    // A missing response and a missing result raise the same error.
    const pugi::xml_node result = response ? child(response, resultName.c_str()) : pugi::xml_node();
    if (!result)
        throw ESOAPReplyError(QStringLiteral("The Lists service's reply holds no ") + operation +
                              QStringLiteral("Result"));
    return result;
}

bool readBoolean(const QString& value, const char* what)
{
    const QString v = value.trimmed();
    // "True" and "1" give true; "", "FALSE" and " 0 " give false; "yes" raises, naming the text
    // and what was read.
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1"))
        return true;
    if (v.isEmpty() || v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || v == QLatin1String("0"))
        return false;
    throw ESOAPReplyError(QStringLiteral("'%1' is not a valid Boolean value for %2").arg(v, text(what)));
}

// A request: the operation's element in the service namespace inside a
// SOAP 1.2 body, with the given parameters as child elements in order.
struct Parameter {
    const char* name;
    QString value;
    bool omitted = false;
};

QByteArray envelope(const char* operation, std::initializer_list<Parameter> parameters,
                    const QString& pagePosition = QString())
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = document.append_child("soap12:Envelope");
    root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    root.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    root.append_attribute("xmlns:soap12") = SoapEnvelopeNamespace;
    pugi::xml_node call = root.append_child("soap12:Body").append_child(operation);
    // The default namespace on the operation element puts it and its unprefixed parameter children
    // in the service namespace.
    call.append_attribute("xmlns") = utf8(ListsNamespace()).c_str();
    for (const Parameter& parameter : parameters) {
        if (parameter.omitted)
            continue;
        pugi::xml_node node = call.append_child(parameter.name);
        // An empty value still writes the element, e.g. "<viewName/>", so every parameter is
        // present and in order.
        if (!parameter.value.isEmpty())
            node.text().set(utf8(parameter.value).c_str());
    }
    if (!pagePosition.isEmpty()) {
        // Paging comes after all the listed parameters; the first page of a list sends none.
        pugi::xml_node options = call.append_child("queryOptions").append_child("QueryOptions");
        options.append_child("Paging").append_attribute("ListItemCollectionPositionNext") =
            utf8(pagePosition).c_str();
    }
    std::ostringstream out;
    // format_raw writes no indentation and no line breaks.
    document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

} // namespace

QString ListsNamespace()
{
    return QStringLiteral("http://schemas.microsoft.com/sharepoint/soap/");
}

QString ERemotableException::faultLines() const
{
    // One "Name: value" per field in this fixed order, joined by "\r\n " so each later line starts
    // with a space; empty fields are listed too, so there are always seven lines.
    const std::pair<const char*, const QString*> fields[] = {
        {"FaultActor", &FaultActor}, {"FaultCode", &FaultCode},         {"FaultDetail", &FaultDetail},
        {"FaultReason", &FaultReason}, {"FaultReasonLang", &FaultReasonLang}, {"FaultNode", &FaultNode},
        {"FaultRole", &FaultRole},
    };
    QString lines;
    for (const auto& [name, value] : fields) {
        if (!lines.isEmpty())
            lines += QStringLiteral("\r\n ");
        lines += QLatin1String(name) + QStringLiteral(": ") + *value;
    }
    return lines;
}

QString ExceptionEntryText(const Exception& error)
{
    // Any other error reads "className: message", e.g. "ESOAPHTTPException: ..." for an
    // ESOAPHttpError.
    if (const auto* fault = dynamic_cast<const ERemotableException*>(&error))
        return fault->faultLines();
    return error.className() + QStringLiteral(": ") + error.message();
}

QString CheckinTypeText(TSharePointCheckingType type)
{
    // The text is sent as CheckInFile's CheckinType parameter; a value outside the three
    // enumerators falls past the switch and raises.
    switch (type) {
    case TSharePointCheckingType::spctMinorCheckin:
        return QStringLiteral("0");
    case TSharePointCheckingType::spctMajorCheckin:
        return QStringLiteral("1");
    case TSharePointCheckingType::spctOverwriteCheckin:
        return QStringLiteral("2");
    }
    throw ENotImplemented(QStringLiteral("Not implemented: "));
}

QDateTime ParseSPDateTime(const QString& value)
{
    // "yyyymmdd hh:nn:ss", read as "yyyy/mm/dd hh:nn:ss".
    const QString trimmed = value.trimmed();
    QDateTime result;
    // Any other length or layout skips the reshaping and leaves result invalid, so it raises
    // below; the C locale keeps parsing independent of the user's locale.
    if (trimmed.size() == 17 && trimmed.at(8) == QLatin1Char(' ')) {
        const QString slashed = trimmed.left(4) + QLatin1Char('/') + trimmed.mid(4, 2) + QLatin1Char('/') + trimmed.mid(6);
        result = QLocale::c().toDateTime(slashed, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    if (!result.isValid())
        throw ESOAPReplyError(QStringLiteral("'%1' is not a valid date and time").arg(trimmed.left(40)));
    return result;
}

QString FormatSPDateTime(const QDateTime& value)
{
    // The same layout ParseSPDateTime reads, so a formatted value parses back.
    return QLocale::c().toString(value, QStringLiteral("yyyyMMdd HH:mm:ss"));
}

QByteArray GetListCollectionEnvelope()
{
    return envelope("GetListCollection", {});
}

QByteArray GetListItemsEnvelope(const QString& listName, const QString& pagePosition)
{
    // Only listName carries a value; viewName, rowLimit and webID are sent as empty elements.
    return envelope("GetListItems",
                    {{"listName", listName}, {"viewName", QString()}, {"rowLimit", QString()}, {"webID", QString()}},
                    pagePosition);
}

QByteArray CheckOutFileEnvelope(const QString& pageUrl)
{
    return envelope("CheckOutFile",
                    {{"pageUrl", pageUrl}, {"checkoutToLocal", QStringLiteral("true")}, {"lastmodified", QString()}});
}

QByteArray UndoCheckOutEnvelope(const QString& pageUrl)
{
    return envelope("UndoCheckOut", {{"pageUrl", pageUrl}});
}

QByteArray CheckInFileEnvelope(const QString& pageUrl, const QString& comment, TSharePointCheckingType type)
{
    return envelope("CheckInFile", {{"pageUrl", pageUrl}, {"comment", comment}, {"CheckinType", CheckinTypeText(type)}});
}

QByteArray ListsContentType(const QString& operation)
{
    // SOAP 1.2 puts the action in the content type, e.g. action="<namespace>GetListItems".
    return QByteArrayLiteral("application/soap+xml; charset=utf-8; action=\"") + (ListsNamespace() + operation).toUtf8() +
           QByteArrayLiteral("\"");
}

std::vector<TSPList> ReadGetListCollectionReply(const QByteArray& reply)
{
    pugi::xml_document document;
    const pugi::xml_node result = resultOf(document, reply, QStringLiteral("GetListCollection"));
    const pugi::xml_node lists = child(result, "Lists");
    if (!lists)
        throw ESOAPReplyError(QStringLiteral("The Lists service's reply holds no Lists element"));
    std::vector<TSPList> found;
    for (pugi::xml_node node = lists.first_child(); node; node = node.next_sibling()) {
        if (!named(node, "List"))
            continue;
        TSPList list;
        list.Name = text(attribute(node, "Name").value());
        const QString count = text(attribute(node, "ItemCount").value()).trimmed();
        // An empty ItemCount counts as read and leaves the field unset; text toLongLong rejects
        // raises.
        bool ok = count.isEmpty();
        if (!ok)
            list.ItemCount = count.toLongLong(&ok);
        if (!ok)
            throw ESOAPReplyError(QStringLiteral("'%1' is not a valid integer value").arg(count.left(40)));
        // A missing RequireCheckout reads as false through readBoolean's empty case.
        list.RequireCheckout = readBoolean(text(attribute(node, "RequireCheckout").value()), "RequireCheckout");
        // The dates of a list must read, as every decoded attribute must.
        for (const char* date : {"Created", "Modified", "LastDeleted"})
            if (const pugi::xml_attribute a = attribute(node, date); a && *a.value())
                ParseSPDateTime(text(a.value()));
        found.push_back(list);
    }
    return found;
}

TSPListItemsPage ReadGetListItemsReply(const QByteArray& reply)
{
    pugi::xml_document document;
    const pugi::xml_node result = resultOf(document, reply, QStringLiteral("GetListItems"));
    const pugi::xml_node items = child(result, "listitems");
    if (!items)
        throw ESOAPReplyError(QStringLiteral("The Lists service's reply holds no listitems element"));
    TSPListItemsPage page;
    const pugi::xml_node data = child(items, "data");
    // With no data element the page is empty and has no next position, which ends the paging loop
    // in GetListItemsFileRefs.
    if (!data)
        return page;
    page.nextPosition = text(attribute(data, "ListItemCollectionPositionNext").value());
    for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling())
        if (named(row, "row"))
            page.fileRefs.append(text(attribute(row, "ows_FileRef").value()));
    return page;
}

bool ReadBooleanReply(const QByteArray& reply, const QString& operation)
{
    pugi::xml_document document;
    const pugi::xml_node result = resultOf(document, reply, operation);
    // The result's trimmed text decides the answer; an empty result reads as false.
    return readBoolean(innerText(result), "the result");
}

void RaiseIfFault(const QByteArray& reply)
{
    // A byte search before parsing: a body without "Fault" returns at once.
    if (!reply.contains("Fault"))
        return;
    pugi::xml_document document;
    try {
        // Only a fault escapes. A fault-free envelope returns normally, and an ESOAPReplyError for
        // a non-XML, non-envelope or oversize body is dropped, so call reports the HTTP status
        // instead.
        replyBody(document, reply);
    } catch (const ESOAPReplyError&) {
        // Not a SOAP envelope at all: no fault to raise.
    }
}

} // namespace scribane
