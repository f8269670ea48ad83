/*
 * Loads one XML part into a pugixml document and writes it back with its surrounding bytes intact.
 * load detects UTF-16 or UTF-8 from the first two bytes and scans code units for where the root
 * element starts and ends. The bytes before that span are kept as the prolog and those after it as
 * the trailer; only the span itself is parsed, and the namespace table is read from the result.
 * serialize prints the parsed top-level nodes between the saved prolog and trailer, in the
 * detected encoding.
 */
#include "platform/word/xml_part.h"

#include <cstring>

namespace scribane::word {

namespace {

// The byte layout of the part's text: code unit width and byte order.
struct Layout {
    int width = 1;
    bool bigEndian = false;
    pugi::xml_encoding encoding = pugi::encoding_utf8;
};

Layout detectLayout(const QByteArray& bytes)
{
    const auto b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // A byte order mark, or a '<' paired with a zero byte, marks UTF-16 and its byte order;
    // anything else, UTF-8 with a mark included, is read one byte per unit.
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return {2, false, pugi::encoding_utf16_le};
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return {2, true, pugi::encoding_utf16_be};
    if (n >= 2 && b[0] == '<' && b[1] == 0)
        return {2, false, pugi::encoding_utf16_le};
    if (n >= 2 && b[0] == 0 && b[1] == '<')
        return {2, true, pugi::encoding_utf16_be};
    return {};
}

class UnitReader {
public:
    UnitReader(const QByteArray& bytes, Layout layout) : FBytes(bytes), FLayout(layout) {}
    // Whole code units only: an odd last byte of UTF-16 text is not counted.
    qsizetype units() const { return FBytes.size() / FLayout.width; }
    char32_t at(qsizetype i) const
    {
        const auto b = reinterpret_cast<const unsigned char*>(FBytes.constData());
        if (FLayout.width == 1)
            return b[i];
        // Assembles the 16-bit unit without decoding surrogates; markup is found by comparing
        // ASCII characters against single units.
        const unsigned char lo = b[2 * i + (FLayout.bigEndian ? 1 : 0)];
        const unsigned char hi = b[2 * i + (FLayout.bigEndian ? 0 : 1)];
        return static_cast<char32_t>(hi << 8 | lo);
    }
    bool startsWith(qsizetype i, const char* text) const
    {
        for (qsizetype k = 0; text[k]; ++k)
            if (i + k >= units() || at(i + k) != static_cast<unsigned char>(text[k]))
                return false;
        return true;
    }
    qsizetype find(qsizetype from, const char* text) const
    {
        for (qsizetype i = from; i < units(); ++i)
            if (startsWith(i, text))
                return i;
        return -1;
    }

private:
    // A reference: the reader must not outlive the bytes it was built on.
    const QByteArray& FBytes;
    Layout FLayout;
};

// The code unit where the root element's "<" stands, or -1.
qsizetype rootStart(const UnitReader& text)
{
    qsizetype i = 0;
    while (i < text.units()) {
        const qsizetype lt = text.find(i, "<");
        if (lt < 0)
            return -1;
        // Skips the declaration and other processing instructions, comments and a doctype; the
        // first '<' followed by neither ? nor ! is taken as the root.
        if (text.startsWith(lt, "<?")) {
            const qsizetype end = text.find(lt + 2, "?>");
            if (end < 0)
                return -1;
            i = end + 2;
        } else if (text.startsWith(lt, "<!--")) {
            const qsizetype end = text.find(lt + 4, "-->");
            if (end < 0)
                return -1;
            i = end + 3;
        } else if (text.startsWith(lt, "<!")) {
            // A document type declaration, possibly with an internal subset.
            int depth = 0;
            qsizetype k = lt + 2;
            // Brackets are counted so a '>' inside an internal subset, as in <!DOCTYPE x [<!ENTITY
            // e "v">]>, does not end the declaration.
            for (; k < text.units(); ++k) {
                const char32_t c = text.at(k);
                if (c == '[')
                    ++depth;
                else if (c == ']')
                    --depth;
                else if (c == '>' && depth <= 0)
                    break;
            }
            i = k + 1;
        } else {
            return lt;
        }
    }
    return -1;
}

// The code unit just after the root's closing ">", or -1.
qsizetype rootEnd(const UnitReader& text)
{
    // Scans backwards past whitespace and zero bytes to the last '>' of the text.
    for (qsizetype i = text.units() - 1; i >= 0; --i) {
        const char32_t c = text.at(i);
        if (c == '>')
            return i + 1;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != 0)
            return -1; // text after the root: not well-formed, let the parser say so
    }
    return -1;
}

struct ByteWriter : pugi::xml_writer {
    QByteArray* out;
    void write(const void* data, size_t size) override { out->append(static_cast<const char*>(data), static_cast<qsizetype>(size)); }
};

// Unlike pugixml's default, parse_eol and parse_wconv_attribute are left out, so line ends and
// whitespace in attribute values stay as read; comments and processing instructions become nodes
// that serialize prints again.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi;

} // namespace

bool XmlPart::load(const QByteArray& bytes, QString* error)
{
    const Layout layout = detectLayout(bytes);
    FEncoding = layout.encoding;
    const UnitReader text(bytes, layout);
    const qsizetype start = rootStart(text);
    if (start < 0) {
        if (error)
            *error = QStringLiteral("no root element");
        return false;
    }
    qsizetype end = rootEnd(text);
    if (end < 0 || end < start)
        end = text.units();
    FProlog = bytes.left(start * layout.width);
    FTrailer = bytes.mid(end * layout.width);
    // A trailer holding markup (a comment after the root) is parsed as part of
    // the document instead; only plain bytes are kept aside.
    for (qsizetype i = end; i < text.units(); ++i)
        if (text.at(i) == '<') {
            FTrailer.clear();
            end = text.units();
            break;
        }

    const qsizetype size = (end - start) * layout.width;
    // The buffer comes from pugixml's allocator because load_buffer_inplace_own takes it over and
    // frees it with pugixml's deallocator.
    void* buffer = pugi::get_memory_allocation_function()(static_cast<size_t>(size) + 1);
    if (!buffer) {
        if (error)
            *error = QStringLiteral("out of memory");
        return false;
    }
    std::memcpy(buffer, bytes.constData() + start * layout.width, static_cast<size_t>(size));
    const pugi::xml_parse_result result =
        FDocument.load_buffer_inplace_own(buffer, static_cast<size_t>(size), kParseOptions, layout.encoding);
    if (!result || !FDocument.document_element()) {
        if (error)
            *error = QString::fromUtf8(result.description());
        return false;
    }
    // Prefixes are read only after a successful parse, and a freshly loaded part counts as
    // unchanged.
    FNames.read(root());
    FChanged = false;
    return true;
}

QByteArray XmlPart::serialize() const
{
    QByteArray out = FProlog;
    ByteWriter writer;
    writer.out = &out;
    // The prolog was cut off before parsing, so the document holds no declaration of its own; its
    // top-level nodes are printed raw, with no indentation added, in the byte layout the prolog
    // uses.
    for (pugi::xml_node node = FDocument.first_child(); node; node = node.next_sibling())
        node.print(writer, "", pugi::format_raw, FEncoding);
    out += FTrailer;
    return out;
}

} // namespace scribane::word
