/*
 * Converts VBA project text between a Windows code page number and QString by way of iconv and
 * UTF-8. iconvName turns the number into an iconv encoding name, and Converter owns one iconv
 * handle for one direction. decodeCodePage and encodeCodePage each open a fresh converter. They
 * raise VbaError when iconv does not know the name or when the text does not convert.
 */
#include "platform/word/vba/vba_text.h"

#include "platform/word/vba/vba_error.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace scribane::word {

namespace {

std::string iconvName(quint16 codePage)
{
    // Code pages that need a different iconv name are mapped by hand; any other number becomes
    // "CP" plus the number, so 1252 becomes "CP1252".
    switch (codePage) {
    case 65001:
        return "UTF-8";
    case 1200:
        return "UTF-16LE";
    case 10000:
        return "MACINTOSH";
    case 20127:
        return "ASCII";
    case 28591:
        return "ISO-8859-1";
    default:
        return "CP" + std::to_string(codePage);
    }
}

class Converter {
public:
    // iconv_open returns (iconv_t)-1 on failure, which ok() tests; the handle is closed only when
    // it opened.
    Converter(const std::string& to, const std::string& from) : FHandle(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter()
    {
        if (ok())
            iconv_close(FHandle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return FHandle != reinterpret_cast<iconv_t>(-1); }

    // False when the input holds a sequence the conversion cannot take.
    bool convert(const QByteArray& in, QByteArray& out)
    {
        out.clear();
        char* source = const_cast<char*>(in.constData());
        size_t left = size_t(in.size());
        // The buffer starts at four bytes per input byte plus 16 and is reused for each round.
        QByteArray buffer(qsizetype(in.size()) * 4 + 16, '\0');
        while (true) {
            char* target = buffer.data();
            size_t room = size_t(buffer.size());
            // Once all input is used, a null source asks iconv to write any closing shift
            // sequence; an empty input goes straight to that call and returns true with empty
            // output.
            const size_t result = iconv(FHandle, left ? &source : nullptr, &left, &target, &room);
            // Whatever was written in this round is kept before the result is checked.
            out.append(buffer.constData(), buffer.size() - qsizetype(room));
            if (result != size_t(-1)) {
                if (left == 0)
                    return true;
                continue;
            }
            // E2BIG only means the buffer filled, so the loop converts the rest into a fresh
            // buffer; any other error, such as an invalid or incomplete sequence, fails.
            if (errno != E2BIG)
                return false;
        }
    }

private:
    iconv_t FHandle;
};

[[noreturn]] void raiseUnknown(quint16 codePage)
{
    throw VbaError("the project's code page " + std::to_string(codePage) + " is not known");
}

} // namespace

bool knownCodePage(quint16 codePage)
{
    // A code page counts as known when iconv can open a decoder from it to UTF-8; the converter is
    // closed at once.
    return Converter("UTF-8", iconvName(codePage)).ok();
}

QString decodeCodePage(const QByteArray& bytes, quint16 codePage)
{
    Converter converter("UTF-8", iconvName(codePage));
    if (!converter.ok())
        raiseUnknown(codePage);
    QByteArray utf8;
    if (!converter.convert(bytes, utf8))
        throw VbaError("the project's text does not fit its code page " + std::to_string(codePage));
    return QString::fromUtf8(utf8);
}

QByteArray encodeCodePage(const QString& text, quint16 codePage)
{
    Converter converter(iconvName(codePage), "UTF-8");
    if (!converter.ok())
        raiseUnknown(codePage);
    QByteArray out;
    if (!converter.convert(text.toUtf8(), out))
        throw VbaError("the text holds a character that the project's code page " + std::to_string(codePage) + " lacks");
    return out;
}

} // namespace scribane::word
