#include "platform/word/package/xml_part.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    qsizetype units() const { return FBytes.size() / FLayout.width; }
    char32_t at(qsizetype i) const
    {
        const auto b = reinterpret_cast<const unsigned char*>(FBytes.constData());
        if (FLayout.width == 1)
            return b[i];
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
    // The first unit from `i` on that markup checks look at: one of
    // < & > " ' or a control character (units() when none).
    qsizetype nextSpecial(qsizetype i) const
    {
        static const auto special = [] {
            std::array<bool, 256> table{};
            for (int c = 0; c < 0x20; ++c)
                table[static_cast<size_t>(c)] = true;
            for (const char c : {'<', '&', '>', '"', '\''})
                table[static_cast<unsigned char>(c)] = true;
            return table;
        }();
        if (FLayout.width == 1) {
            const auto b = reinterpret_cast<const unsigned char*>(FBytes.constData());
            const qsizetype n = FBytes.size();
            while (i < n && !special[b[i]])
                ++i;
            return i;
        }
        for (; i < units(); ++i)
            if (const char32_t c = at(i); c < 0x80 && special[c])
                return i;
        return i;
    }
    qsizetype find(qsizetype from, const char* text) const
    {
        for (qsizetype i = from; i < units(); ++i)
            if (startsWith(i, text))
                return i;
        return -1;
    }

private:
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
    for (qsizetype i = text.units() - 1; i >= 0; --i) {
        const char32_t c = text.at(i);
        if (c == '>')
            return i + 1;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != 0)
            return -1; // text after the root: not well-formed, let the parser say so
    }
    return -1;
}

// The first place where the bytes are not UTF-8 (overlong forms,
// surrogates and code points past U+10FFFF included), or -1.
qsizetype invalidUtf8At(const QByteArray& bytes)
{
    const auto b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
#ifdef __SSE2__
        // Plain ASCII sixteen bytes at a time.
        if (i + 16 <= n && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))) == 0) {
            i += 16;
            continue;
        }
#endif
        if (i + 8 <= n) {
            quint64 eight;
            std::memcpy(&eight, b + i, 8);
            if ((eight & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (b[i] < 0x80) {
            ++i;
            continue;
        }
        // A run of other characters, up to the next plain ASCII byte (text
        // in other scripts runs for a word at a time).
        while (i < n && b[i] >= 0x80) {
            const unsigned char c = b[i];
            // Two bytes with a lead from C2 to DF always stand for U+0080 to U+07FF.
            if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (b[i + 1] & 0xC0) == 0x80) {
                i += 2;
                continue;
            }
            int length = 0;
            char32_t code = 0;
            char32_t least = 0;
            if (c >= 0xE0 && c <= 0xEF) {
                length = 3;
                code = c & 0x0F;
                least = 0x800;
            } else if (c >= 0xF0 && c <= 0xF4) {
                length = 4;
                code = c & 0x07;
                least = 0x10000;
            } else {
                return i; // a lone continuation byte, C0, C1, F5 to FF, or a lead of two without its second byte
            }
            if (i + length > n)
                return i;
            for (int k = 1; k < length; ++k) {
                if ((b[i + k] & 0xC0) != 0x80)
                    return i;
                code = code << 6 | (b[i + k] & 0x3F);
            }
            if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return i;
            i += length;
        }
    }
    return -1;
}

// The first UTF-16 code unit that is half of a surrogate pair on its own, or -1.
qsizetype loneSurrogateAt(const UnitReader& text)
{
    for (qsizetype i = 0; i < text.units(); ++i) {
        const char32_t c = text.at(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.units() && text.at(i + 1) >= 0xDC00 && text.at(i + 1) <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return i;
    }
    return -1;
}

bool isXmlChar(quint64 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The reference starting with "&" at `i`: its length when it is one of the
// five predefined entities or a character reference to an XML character,
// else 0. `value` is the character a character reference stands for.
qsizetype referenceLength(const UnitReader& text, qsizetype i, quint64* value)
{
    *value = 0;
    for (const char* name : {"&lt;", "&gt;", "&amp;", "&apos;", "&quot;"})
        if (text.startsWith(i, name))
            return static_cast<qsizetype>(std::strlen(name));
    if (!text.startsWith(i, "&#"))
        return 0;
    const bool hex = text.startsWith(i, "&#x");
    qsizetype k = i + (hex ? 3 : 2);
    quint64& code = *value;
    const qsizetype digits = k;
    for (; k < text.units() && k - digits < 10; ++k) {
        const char32_t c = text.at(k);
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = int(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = int(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = int(c - 'A' + 10);
        if (digit < 0)
            break;
        code = code * (hex ? 16 : 10) + static_cast<quint64>(digit);
    }
    if (k == digits || k >= text.units() || text.at(k) != ';' || !isXmlChar(code))
        return 0;
    return k + 1 - i;
}

// How a reference from `from` to `to` is shown in a message.
QString shownReference(const UnitReader& text, qsizetype from)
{
    QString shown;
    for (qsizetype k = from; k < text.units() && k < from + 24; ++k) {
        shown += QChar(static_cast<char16_t>(text.at(k) < 0x10000 ? text.at(k) : 0xFFFD));
        if (text.at(k) == ';' || text.at(k) == '<' || text.at(k) == ' ')
            break;
    }
    return shown;
}

// Why the markup cannot be read back exactly ("" when it can): a document
// type declaration, an entity reference that only one could define, a "&"
// that starts no reference, a control character XML does not allow, or a
// carriage return written as a reference in text (written back, it would
// be a line end that readers take as a line feed).
QString unreadableMarkup(const UnitReader& text)
{
    enum class State { Text, Tag, Quoted };
    State state = State::Text;
    char32_t quote = 0;
    const qsizetype n = text.units();
    auto skipTo = [&](qsizetype from, const char* end) {
        const qsizetype found = text.find(from, end);
        return found < 0 ? n : found + static_cast<qsizetype>(std::strlen(end));
    };
    for (qsizetype i = text.nextSpecial(0); i < n; i = text.nextSpecial(i)) {
        const char32_t c = text.at(i);
        if (state == State::Text && c == '<') {
            if (text.startsWith(i, "<!--"))
                i = skipTo(i + 4, "-->");
            else if (text.startsWith(i, "<![CDATA["))
                i = skipTo(i + 9, "]]>");
            else if (text.startsWith(i, "<?"))
                i = skipTo(i + 2, "?>");
            else if (text.startsWith(i, "<!"))
                return QStringLiteral("declares a document type (DTD), which Word documents may not hold");
            else {
                state = State::Tag;
                ++i;
            }
            continue;
        }
        if (state == State::Tag && (c == '"' || c == '\'')) {
            state = State::Quoted;
            quote = c;
        } else if (state == State::Quoted && c == quote) {
            state = State::Tag;
        } else if (state == State::Tag && c == '>') {
            state = State::Text;
        } else if (c == '&' && state != State::Tag) {
            quint64 value = 0;
            const qsizetype length = referenceLength(text, i, &value);
            if (length == 0)
                return QStringLiteral("holds \"%1\", which is neither a predefined entity nor a character reference")
                    .arg(shownReference(text, i));
            if (value == '\r' && state == State::Text)
                return QStringLiteral("holds \"%1\" in its text, a carriage return that would not read back the same")
                    .arg(shownReference(text, i));
            i += length;
            continue;
        } else if (c != 0 && c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            return QStringLiteral("holds the control character U+%1, which XML does not allow")
                .arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
        }
        ++i;
    }
    return QString();
}

// The first position from `i` on (or `n`) whose byte is A, B or C or below
// 0x20, sixteen bytes at a time where the processor allows. Stops come
// every few bytes in markup, so this stays inline.
template <unsigned char A, unsigned char B, unsigned char C>
[[gnu::always_inline]] inline qsizetype nextStop(const unsigned char* bytes, qsizetype i, qsizetype n)
{
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i control = _mm_set1_epi8(0x1F);
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(A))), _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(B)))),
            _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(C))), _mm_cmpeq_epi8(_mm_max_epu8(x, control), control)));
        if (const int mask = _mm_movemask_epi8(hits); mask != 0)
            return i + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (i < n && bytes[i] != A && bytes[i] != B && bytes[i] != C && bytes[i] >= 0x20)
        ++i;
    return i;
}

// What the scan of UTF-8 markup found.
struct Utf8Scan {
    QString unreadable; // as unreadableMarkup() says it ("" when readable)
    int maxOpen = 0;    // the most elements open at once
    bool textBoxes = false;        // an element named txbxContent (in any namespace)
    bool alternateContent = false; // an element named AlternateContent
    std::vector<qsizetype> alternateContentAt; // where each such element's name starts
};

// Notes what the element whose name starts at `i` tells about the part.
void noteElementName(const unsigned char* b, qsizetype i, qsizetype n, Utf8Scan& scan)
{
    auto ends = [&](qsizetype at) {
        return at >= n || b[at] == '>' || b[at] == '/' || b[at] == ' ' || b[at] == '\t' || b[at] == '\n' || b[at] == '\r';
    };
    // Most names carry a one-letter prefix; others are looked through.
    qsizetype local = i;
    if (i + 1 < n && b[i + 1] == ':') {
        local = i + 2;
    } else {
        for (qsizetype k = i; !ends(k); ++k)
            if (b[k] == ':')
                local = k + 1;
    }
    auto is = [&](const char* name, qsizetype length) {
        return local + length <= n && std::memcmp(b + local, name, static_cast<size_t>(length)) == 0 && ends(local + length);
    };
    if (local < n && b[local] == 't' && is("txbxContent", 11)) {
        scan.textBoxes = true;
    } else if (local < n && b[local] == 'A' && is("AlternateContent", 16)) {
        scan.alternateContent = true;
        scan.alternateContentAt.push_back(i);
    }
}

// unreadableMarkup() for one-byte layouts, read straight from the bytes: the
// same states and rules, each state skipping to the next byte it must look
// at. It also counts how deep elements nest, so that parts far from the
// limit need no walk of their tree.
Utf8Scan scanUtf8Markup(const UnitReader& text, const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    Utf8Scan scan;
    int open = 0;
    auto skipPast = [&](qsizetype from, const char* end) {
        const qsizetype found = bytes.indexOf(end, from);
        return found < 0 ? n : found + static_cast<qsizetype>(std::strlen(end));
    };
    auto badControl = [&](unsigned char c) {
        return c != '\t' && c != '\n' && c != '\r';
    };
    auto controlMessage = [](unsigned char c) {
        return QStringLiteral("holds the control character U+%1, which XML does not allow").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
    };
    // A reference at `i`; "" when it may stand, else why not.
    auto checkReference = [&](qsizetype& i, bool inText) -> QString {
        quint64 value = 0;
        const qsizetype length = referenceLength(text, i, &value);
        if (length == 0)
            return QStringLiteral("holds \"%1\", which is neither a predefined entity nor a character reference")
                .arg(shownReference(text, i));
        if (value == '\r' && inText)
            return QStringLiteral("holds \"%1\" in its text, a carriage return that would not read back the same")
                .arg(shownReference(text, i));
        i += length;
        return QString();
    };
    qsizetype i = 0;
    while (true) {
        // Text: up to the next "<", "&" or control character (between
        // tags, most often the "<" right here).
        if (i < n && b[i] != '<')
            i = nextStop<'<', '&', '<'>(b, i, n);
        if (i >= n)
            break;
        unsigned char c = b[i];
        if (c == 0) {
            ++i;
            continue;
        }
        if (c == '&') {
            if (QString why = checkReference(i, true); !why.isEmpty()) {
                scan.unreadable = why;
                return scan;
            }
            continue;
        }
        if (c != '<') {
            if (badControl(c)) {
                scan.unreadable = controlMessage(c);
                return scan;
            }
            ++i;
            continue;
        }
        if (i + 1 < n && b[i + 1] == '!') {
            if (text.startsWith(i, "<!--"))
                i = skipPast(i + 4, "-->");
            else if (text.startsWith(i, "<![CDATA["))
                i = skipPast(i + 9, "]]>");
            else {
                scan.unreadable = QStringLiteral("declares a document type (DTD), which Word documents may not hold");
                return scan;
            }
            continue;
        }
        if (i + 1 < n && b[i + 1] == '?') {
            i = skipPast(i + 2, "?>");
            continue;
        }
        const bool closing = i + 1 < n && b[i + 1] == '/';
        if (!closing)
            scan.maxOpen = std::max(scan.maxOpen, ++open);
        else
            --open;
        ++i;
        if (!closing)
            noteElementName(b, i, n, scan);
        // A tag: up to its ">", across quoted attribute values.
        while (i < n) {
            i = nextStop<'"', '\'', '>'>(b, i, n);
            if (i >= n)
                break;
            c = b[i];
            if (c == 0) {
                ++i;
                continue;
            }
            if (c == '>') {
                if (!closing && b[i - 1] == '/')
                    --open;
                ++i;
                break;
            }
            if (c == '"' || c == '\'') {
                const unsigned char quote = c;
                ++i;
                while (i < n) {
                    i = nextStop<'"', '\'', '&'>(b, i, n);
                    if (i >= n || b[i] == quote)
                        break;
                    if (b[i] == '&') {
                        if (QString why = checkReference(i, false); !why.isEmpty()) {
                            scan.unreadable = why;
                            return scan;
                        }
                        continue;
                    }
                    if (b[i] != 0 && b[i] < 0x20 && badControl(b[i])) {
                        scan.unreadable = controlMessage(b[i]);
                        return scan;
                    }
                    ++i;
                }
                if (i < n)
                    ++i; // the closing quote
                continue;
            }
            if (badControl(c)) {
                scan.unreadable = controlMessage(c);
                return scan;
            }
            ++i;
        }
    }
    return scan;
}

// Whether elements nest deeper than `limit` below the document.
bool nestsDeeperThan(const pugi::xml_document& document, int limit)
{
    int depth = 0;
    pugi::xml_node node = document.first_child();
    while (node) {
        if (node.first_child()) {
            node = node.first_child();
            if (++depth > limit)
                return true;
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node)
            node = node.next_sibling();
    }
    return false;
}

struct ByteWriter : pugi::xml_writer {
    QByteArray* out;
    void write(const void* data, size_t size) override { out->append(static_cast<const char*>(data), static_cast<qsizetype>(size)); }
};

constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi;

} // namespace

quint64 XmlPart::nextSerial()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

bool XmlPart::load(QByteArray bytes, QString* error)
{
    FSerial = nextSerial();
    const Layout layout = detectLayout(bytes);
    FEncoding = layout.encoding;
    const UnitReader text(bytes, layout);
    // A part is read only when it can be written back as it was: in UTF-8 or
    // UTF-16 without invalid sequences, with no document type declaration and
    // no entity reference that one would define.
    QString unreadable;
    if (layout.width == 1) {
        if (const qsizetype at = invalidUtf8At(bytes); at >= 0)
            unreadable = QStringLiteral("is not valid UTF-8 (at byte %1)").arg(at);
    } else if (bytes.size() % 2 != 0) {
        unreadable = QStringLiteral("is not valid UTF-16 (an odd number of bytes)");
    } else if (const qsizetype at = loneSurrogateAt(text); at >= 0) {
        unreadable = QStringLiteral("is not valid UTF-16 (a lone surrogate at byte %1)").arg(at * 2);
    }
    // UTF-8 parts (nearly all) are scanned by the byte reader, which also
    // tells whether their elements could nest too deep.
    bool mayNestTooDeep = true;
    std::vector<qsizetype> alternateContentAt;
    bool scanned = false;
    // Whether the part may hold text boxes and alternate content: the names
    // of its elements, as the scan reads them (UTF-16 parts: assumed).
    FMayHoldTextBoxes = true;
    FMayHoldAlternateContent = true;
    if (unreadable.isEmpty() && layout.width == 1) {
        const Utf8Scan scan = scanUtf8Markup(text, bytes);
        unreadable = scan.unreadable;
        FMayHoldTextBoxes = scan.textBoxes;
        FMayHoldAlternateContent = scan.alternateContent;
        alternateContentAt = std::move(scan.alternateContentAt);
        scanned = true;
        // Text, a comment or an instruction may stand one level below the deepest element.
        mayNestTooDeep = scan.maxOpen + 1 > kMaxDepth;
    } else if (unreadable.isEmpty()) {
        unreadable = unreadableMarkup(text);
    }
    if (!unreadable.isEmpty()) {
        if (error)
            *error = unreadable;
        return false;
    }
    const qsizetype start = rootStart(text);
    if (start < 0) {
        if (error)
            *error = QStringLiteral("is not well-formed XML (no root element)");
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

    FLoadedSize = bytes.size();
    FTreeAsParsed = false;
    FAlternateContentStarts = ElementStarts();
    const qsizetype size = (end - start) * layout.width;
    // The parser works in the bytes themselves (they were inflated for this
    // part alone), which the part then keeps.
    FDocument.reset();
    FBytes = std::move(bytes);
    const pugi::xml_parse_result result = FDocument.load_buffer_inplace(FBytes.data() + start * layout.width, static_cast<size_t>(size),
                                                                        kParseOptions, layout.encoding);
    if (!result || !FDocument.document_element()) {
        if (error)
            *error = QStringLiteral("is not well-formed XML (%1)").arg(QString::fromUtf8(result.description()));
        return false;
    }
    if (mayNestTooDeep && nestsDeeperThan(FDocument, kMaxDepth)) {
        FDocument.reset();
        if (error)
            *error = QStringLiteral("nests elements more than %1 deep, far past any real document").arg(kMaxDepth);
        return false;
    }
    FNames.read(root());
    FChanged = false;
    // The tree is parsed in place: each element's name starts where the
    // scan saw it, right after its "<".
    if (scanned) {
        FAlternateContentStarts = ElementStarts(FBytes.constData(), FBytes.size(), std::move(alternateContentAt));
        FTreeAsParsed = true;
    }
    return true;
}

bool ElementStarts::mayStartBetween(const char* from, const char* to) const
{
    // Names made by edits lie elsewhere: compared as addresses, not as
    // pointers into one array.
    const auto base = reinterpret_cast<std::uintptr_t>(FBase);
    const auto start = reinterpret_cast<std::uintptr_t>(from);
    const auto stop = reinterpret_cast<std::uintptr_t>(to);
    if (!FBase || !from || !to || start < base || stop > base + static_cast<std::uintptr_t>(FSize) || stop <= start)
        return true;
    const auto next = std::lower_bound(FOffsets.begin(), FOffsets.end(), static_cast<qsizetype>(start - base));
    return next != FOffsets.end() && *next < static_cast<qsizetype>(stop - base);
}

QByteArray XmlPart::serialize() const
{
    QByteArray out;
    // About the size read, so that the bytes are not moved as they grow.
    out.reserve(FLoadedSize + FLoadedSize / 16 + 64);
    out += FProlog;
    ByteWriter writer;
    writer.out = &out;
    for (pugi::xml_node node = FDocument.first_child(); node; node = node.next_sibling())
        node.print(writer, "", pugi::format_raw, FEncoding);
    out += FTrailer;
    return out;
}

} // namespace scribane::word
