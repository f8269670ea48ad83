#include "foundation/text/text_encoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace scribane {

namespace {

struct CodePageName {
    int codePage;
    const char* name;
};

// Windows code pages and the names under which ICU converts them.
constexpr CodePageName codePageNames[] = {
    {437, "IBM437"}, {737, "IBM737"}, {775, "IBM775"}, {850, "IBM850"}, {852, "IBM852"},
    {855, "IBM855"}, {857, "IBM857"}, {860, "IBM860"}, {861, "IBM861"}, {862, "IBM862"},
    {863, "IBM863"}, {864, "IBM864"}, {865, "IBM865"}, {866, "IBM866"}, {869, "IBM869"},
    {874, "windows-874"}, {932, "Shift_JIS"}, {936, "GBK"}, {949, "windows-949"}, {950, "Big5"},
    {1200, "UTF-16LE"}, {1201, "UTF-16BE"},
    {1250, "windows-1250"}, {1251, "windows-1251"}, {1252, "windows-1252"},
    {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"},
    {1256, "windows-1256"}, {1257, "windows-1257"}, {1258, "windows-1258"},
    {10000, "macintosh"}, {10006, "x-mac-greek"}, {10007, "x-mac-cyrillic"},
    {10029, "x-mac-centraleurroman"}, {10081, "x-mac-turkish"},
    {12000, "UTF-32LE"}, {12001, "UTF-32BE"},
    {20127, "US-ASCII"}, {20866, "KOI8-R"}, {21866, "KOI8-U"},
    {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"}, {28593, "ISO-8859-3"}, {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"}, {28597, "ISO-8859-7"}, {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
    {38598, "ISO-8859-8-I"},
    {50220, "ISO-2022-JP"}, {50221, "ISO-2022-JP"}, {50222, "ISO-2022-JP"},
    {50225, "ISO-2022-KR"}, {50227, "ISO-2022-CN"},
    {51932, "EUC-JP"}, {51936, "GB2312"}, {51949, "EUC-KR"}, {51950, "x-euc-tw"},
    {52936, "HZ-GB-2312"}, {54936, "GB18030"}, {65001, "UTF-8"},
};

const char* converterName(int codePage)
{
    for (const CodePageName& entry : codePageNames)
        if (entry.codePage == codePage)
            return entry.name;
    return nullptr;
}

bool hasByteOrderMark(int codePage)
{
    switch (codePage) {
    case 65001: case 1200: case 1201: case 12000: case 12001:
        return true;
    default:
        return false;
    }
}

} // namespace

TEncoding TEncoding::fromCodePage(int codePage)
{
    const char* name = converterName(codePage);
    if (!name || !QStringDecoder(name).isValid() || !QStringEncoder(name).isValid())
        return {};
    return TEncoding(codePage, name, hasByteOrderMark(codePage));
}

bool TEncoding::isValidCodePage(int codePage)
{
    return !fromCodePage(codePage).isNull();
}

TEncoding TEncoding::utf8() { return fromCodePage(65001); }
TEncoding TEncoding::unicode() { return fromCodePage(1200); }
TEncoding TEncoding::bigEndianUnicode() { return fromCodePage(1201); }
TEncoding TEncoding::ascii() { return fromCodePage(20127); }
TEncoding TEncoding::ansi() { return fromCodePage(1252); }

QByteArray TEncoding::preamble() const
{
    if (!FPreamble)
        return {};
    switch (FCodePage) {
    case 65001: return QByteArray("\xEF\xBB\xBF", 3);
    case 1200: return QByteArray("\xFF\xFE", 2);
    case 1201: return QByteArray("\xFE\xFF", 2);
    case 12000: return QByteArray("\xFF\xFE\x00\x00", 4);
    case 12001: return QByteArray("\x00\x00\xFE\xFF", 4);
    default: return {};
    }
}

TEncoding TEncoding::withoutPreamble() const
{
    TEncoding copy = *this;
    copy.FPreamble = false;
    return copy;
}

QString TEncoding::decode(const QByteArray& bytes, TUndefinedBytes undefined) const
{
    if (isNull())
        return QString();
    const bool asNul = undefined == TUndefinedBytes::nul;
    QStringDecoder decoder(FName.constData(), asNul ? QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInvalidToNull
                                                    : QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // The converter gives a sequence the input ends inside as U+FFFD even
    // when asked for U+0000: U+FFFD at the end that the bytes do not spell
    // out came from there.
    const QChar replacement(QChar::ReplacementCharacter);
    if (asNul && text.endsWith(replacement) && !bytes.endsWith(encode(QString(replacement))))
        for (qsizetype i = text.size(); i > 0 && text.at(i - 1) == replacement; --i)
            text[i - 1] = QChar(0);
    // The converter gives the five bytes Windows-1252 leaves undefined as
    // the C1 controls of the same number, without an error (and a byte
    // string kept in Windows-1252 comes back whole that way).
    if (asNul && FCodePage == 1252)
        for (QChar& c : text)
            if (c == QChar(0x81) || c == QChar(0x8D) || c == QChar(0x8F) || c == QChar(0x90) || c == QChar(0x9D))
                c = QChar(0);
    return text;
}

QByteArray TEncoding::encode(const QString& text, bool* lossless) const
{
    if (isNull()) {
        if (lossless)
            *lossless = false;
        return {};
    }
    QStringEncoder encoder(FName.constData(), QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (lossless)
        *lossless = !encoder.hasError();
    return bytes;
}

TEncoding encodingFromPreamble(const QByteArray& bytes, int* preambleLength)
{
    int length = 0;
    TEncoding found;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        found = TEncoding::utf8();
        length = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        found = TEncoding::unicode();
        length = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        found = TEncoding::bigEndianUnicode();
        length = 2;
    }
    if (preambleLength)
        *preambleLength = length;
    return found;
}

} // namespace scribane
