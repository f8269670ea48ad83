// The component-stream reader: every value type read past, the typed reads
// and their refusals, components by class name, and hostile streams (cut
// short, huge lengths, deep nesting) refused with EReadError.

#include "component_stream_writer.h"

#include "platform/vclstream/component_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace scribane::testing {
namespace {

using platform::TComponentHeader;
using platform::TReader;
using platform::TValueType;
using W = ComponentStreamWriter;

// The error message of `action`, or "" when it raised none.
QString failure(const std::function<void()>& action)
{
    // Only EReadError is caught, so any other exception escapes and fails the test itself instead
    // of counting as a refusal.
    try {
        action();
    } catch (const EReadError& e) {
        return e.message();
    }
    return {};
}

// The 80-bit extended bytes of a value that fits a double exactly.
QByteArray extended(double value)
{
    // Ten bytes, little-endian: eight bytes of mantissa, then fifteen exponent bits, with the sign
    // in the top bit of the last byte.
    QByteArray bytes(10, '\0');
    // Zero has an all-zero mantissa and exponent, so the zeroed buffer is already its encoding.
    if (value == 0)
        return bytes;
    int exponent = 0;
    // frexp splits |value| into fraction × 2^exponent; for 1.5 that is 0.75 × 2^1.
    const double fraction = std::frexp(std::fabs(value), &exponent); // [0.5, 1)
    // Scaling the fraction by 2^64 puts its leading 1 in bit 63, the explicit integer bit of the
    // extended format; 0.75 gives 0xC000000000000000. The fraction is below 1, so the result fits
    // 64 bits and a double's 53 bits lose nothing.
    const auto mantissa = static_cast<quint64>(std::ldexp(fraction, 64));
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>((mantissa >> (8 * i)) & 0xFF);
    // The extended value is mantissa / 2^63 × 2^(biased − 16383), and mantissa / 2^63 is twice the
    // fraction, hence the minus one; for 1.5 the biased exponent is 16383 (0x3FFF), so bytes 8 and
    // 9 become 0xFF and 0x3F.
    const int biased = exponent - 1 + 16383;
    bytes[8] = static_cast<char>(biased & 0xFF);
    bytes[9] = static_cast<char>(((biased >> 8) & 0x7F) | (value < 0 ? 0x80 : 0));
    return bytes;
}

// A named byte sequence holding exactly one encoded value; the name labels failures through
// SCOPED_TRACE.
struct ValueCase {
    const char* name;
    QByteArray bytes;
};

// One value of every type 0 to 21, nested ones included.
std::vector<ValueCase> everyType()
{
    // The cases are in type-byte order, so a case's index is its type; the list holds an empty
    // list, and the second collection item has an integer ahead of its property list, so skipping
    // must follow nested ends.
    return {
        {"vaNull", W().byte(W::vaNull).data()},
        {"vaList", W().listBegin().integer(1).string("a").listBegin().listEnd().listEnd().data()},
        {"vaInt8", W().integer(-5).data()},
        {"vaInt16", W().integer(-300).data()},
        {"vaInt32", W().integer(70000).data()},
        {"vaExtended", W().byte(W::vaExtended).raw(extended(1.5)).data()},
        {"vaString", W().string("text").data()},
        {"vaIdent", W().ident("clRed").data()},
        {"vaFalse", W().boolean(false).data()},
        {"vaTrue", W().boolean(true).data()},
        {"vaBinary", W().byte(W::vaBinary).little<qint32>(3).raw("abc").data()},
        {"vaSet", W().byte(W::vaSet).str("fsBold").str("fsItalic").str("").data()},
        {"vaLString", W().string(QString(300, u'x')).data()},
        {"vaNil", W().byte(W::vaNil).data()},
        {"vaCollection", W().byte(W::vaCollection)
                             .listBegin().property("Width").integer(5).end()
                             .integer(2).listBegin().property("Caption").string("b").end()
                             .listEnd()
                             .data()},
        {"vaSingle", W().byte(W::vaSingle).little(2.5f).data()},
        {"vaCurrency", W().byte(W::vaCurrency).little<qint64>(12345).data()},
        {"vaDate", W().byte(W::vaDate).little(45000.5).data()},
        {"vaWString", W().wstring(QStringLiteral("\u00e9t\u00e9")).data()},
        {"vaInt64", W().integer(qint64(1) << 40).data()},
        {"vaUTF8String", W().utf8string(QStringLiteral("\u20ac")).data()},
        {"vaDouble", W().byte(W::vaDouble).little(-0.25).data()},
    };
}

TEST(ComponentReader, EveryValueTypeIsReadPastExactly)
{
    const auto cases = everyType();
    // Tying the count to MaxValueType means a type added to the reader fails here until a case for
    // it is added.
    ASSERT_EQ(cases.size(), size_t(platform::MaxValueType + 1));
    for (size_t type = 0; type < cases.size(); ++type) {
        SCOPED_TRACE(cases[type].name);
        // Guards the order of everyType: the first byte of the case at index n must be type n.
        EXPECT_EQ(static_cast<size_t>(static_cast<uint8_t>(cases[type].bytes.at(0))), type);
        // The extra trailing byte shows that SkipValue stops at the value's end: exactly one byte
        // must be left afterwards.
        TReader reader(cases[type].bytes + QByteArray(1, '\x7F'));
        EXPECT_EQ(static_cast<size_t>(reader.NextValue()), type);
        reader.SkipValue();
        EXPECT_EQ(reader.Remaining(), 1);
        // Cut anywhere, the value is refused cleanly.
        for (qsizetype length = 0; length < cases[type].bytes.size(); ++length) {
            TReader cut(cases[type].bytes.left(length));
            EXPECT_NE(failure([&] { cut.SkipValue(); }), QString()) << length;
        }
    }
}

TEST(ComponentReader, TypedReads)
{
    // One stream of values read back in order below; each Read call must consume just its own
    // value for the later reads to line up.
    TReader reader(W().integer(-5).integer(-300).integer(70000).integer(qint64(1) << 40).integer(7)
                       .boolean(true).boolean(false)
                       .raw(QByteArray("\x06\x03" "a\x80z", 5)).string(QString(300, u'y'))
                       .wstring(QStringLiteral("\u00e9\u4e2d")).utf8string(QStringLiteral("\u20ac!"))
                       .byte(W::vaExtended).raw(extended(-2.25)).byte(W::vaDouble).little(0.125)
                       .byte(W::vaSingle).little(2.5f).byte(W::vaCurrency).little<qint64>(-12345).integer(3)
                       .ident("clRed").boolean(true).byte(W::vaNil)
                       .byte(W::vaSet).str("fsBold").str("fsItalic").str("")
                       .byte(W::vaBinary).little<qint32>(2).raw("hi")
                       .data());
    EXPECT_EQ(reader.ReadInteger(), -5);
    EXPECT_EQ(reader.ReadInteger(), -300);
    EXPECT_EQ(reader.ReadInteger(), 70000);
    // The 2^40 value is stored as vaInt64, which ReadInteger refuses; the refusal leaves it in
    // place, so the next ReadInt64 reads it.
    EXPECT_NE(failure([&] { reader.ReadInteger(); }), QString()) << "beyond 32 bits";
    EXPECT_EQ(reader.ReadInt64(), qint64(1) << 40);
    // ReadInt64 also takes the smaller integer kinds: 7 is stored as vaInt8.
    EXPECT_EQ(reader.ReadInt64(), 7);
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_FALSE(reader.ReadBoolean());
    // The raw bytes are a vaString (type 6) of length 3 holding 'a', 0x80 and 'z'.
    EXPECT_EQ(reader.ReadString(), QStringLiteral("a\u20acz")) << "8-bit text is Windows-1252";
    // 300 ASCII characters exceed 255 bytes, so the writer stored them as vaLString.
    EXPECT_EQ(reader.ReadString(), QString(300, u'y'));
    // Non-ASCII text was written as vaWString, two bytes per character.
    EXPECT_EQ(reader.ReadString(), QStringLiteral("\u00e9\u4e2d"));
    EXPECT_EQ(reader.ReadString(), QStringLiteral("\u20ac!"));
    // ReadFloat takes extended, double, single, currency and integer values in turn.
    EXPECT_DOUBLE_EQ(reader.ReadFloat(), -2.25);
    EXPECT_DOUBLE_EQ(reader.ReadFloat(), 0.125);
    EXPECT_DOUBLE_EQ(reader.ReadFloat(), 2.5);
    // Currency is a 64-bit integer scaled by 10000, so -12345 reads as -1.2345.
    EXPECT_DOUBLE_EQ(reader.ReadFloat(), -1.2345);
    // The integer 3, stored as vaInt8, is accepted as a float too.
    EXPECT_DOUBLE_EQ(reader.ReadFloat(), 3.0);
    EXPECT_EQ(reader.ReadIdent(), QStringLiteral("clRed"));
    // ReadIdent also names the Boolean and nil types: vaTrue reads as "True" and vaNil as "nil".
    EXPECT_EQ(reader.ReadIdent(), QStringLiteral("True"));
    EXPECT_EQ(reader.ReadIdent(), QStringLiteral("nil"));
    // The empty name ends the set and is not part of the result.
    EXPECT_EQ(reader.ReadSet(), (QStringList{"fsBold", "fsItalic"}));
    // Binary data has a 32-bit length ahead of its bytes, here 2.
    EXPECT_EQ(reader.ReadBinary(), QByteArray("hi"));
    EXPECT_EQ(reader.Remaining(), 0);
    // At the end of the stream even peeking at the next type is refused.
    EXPECT_NE(failure([&] { reader.NextValue(); }), QString());
}

TEST(ComponentReader, AValueOfAnotherKindIsRefusedAndNotConsumed)
{
    // One refusal case: its bytes, and a read that must not accept the value they start with.
    struct Row {
        const char* what;
        QByteArray bytes;
        std::function<void(TReader&)> read;
    };
    // Each row pairs a value with a read of another kind; type 22 is one past the last type,
    // vaDouble (21).
    const Row rows[] = {
        {"integer from text", W().string("1").data(), [](TReader& r) { r.ReadInteger(); }},
        {"Boolean from integer", W().integer(1).data(), [](TReader& r) { r.ReadBoolean(); }},
        {"Boolean from nil", W().byte(W::vaNil).data(), [](TReader& r) { r.ReadBoolean(); }},
        {"text from identifier", W().ident("x").data(), [](TReader& r) { r.ReadString(); }},
        {"float from text", W().string("1.5").data(), [](TReader& r) { r.ReadFloat(); }},
        {"list start from integer", W().integer(0).data(), [](TReader& r) { r.ReadListBegin(); }},
        {"list end from list", W().listBegin().data(), [](TReader& r) { r.ReadListEnd(); }},
        {"simple value from list", W().listBegin().listEnd().data(), [](TReader& r) { r.ReadSimpleValue(); }},
        {"type byte 22", W().byte(22).data(), [](TReader& r) { r.SkipValue(); }},
        {"type byte 255", W().byte(255).data(), [](TReader& r) { r.ReadInteger(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TReader reader(row.bytes);
        // The message names the offset of the refused value, here always 0, and the position
        // staying at 0 shows nothing was consumed.
        EXPECT_TRUE(failure([&] { row.read(reader); }).startsWith(QStringLiteral("Invalid property value at byte 0")));
        EXPECT_EQ(reader.Position(), 0);
    }
}

TEST(ComponentReader, OnlyTheExactSignatureIsAccepted)
{
    TReader good(QByteArray("TPF0"));
    EXPECT_NO_THROW(good.ReadSignature());
    // Case matters; a wrong last character, a three-byte prefix, an empty stream and another
    // format are all refused.
    for (const char* bad : {"tpf0", "TPF1", "TPF", "", "<?xml"}) {
        // The extra parentheses make this a variable declaration, not a function declaration.
        TReader reader((QByteArray(bad)));
        EXPECT_TRUE(failure([&] { reader.ReadSignature(); }).startsWith(QStringLiteral("Invalid stream format")))
            << bad;
    }
}

// A form with two children, one of which holds a grandchild and has the
// child-position prefix.
QByteArray formStream()
{
    // The root's properties end at its first end(); then come the panel, whose properties end and
    // which holds the button with its two ends, the end of the panel's children, the label with a
    // prefix byte and the integer 3 ahead of its names, and the end of the root's children.
    return W().signature()
        .componentStart("TForm1", "Form1")
        .property("Caption").string("Hello").property("Width").integer(640)
        .property("Font.Style").byte(W::vaSet).str("fsBold").str("")
        .end()
        .componentStart("TPanel", "Panel1").property("Tag").integer(4).end()
        .componentStart("TButton", "Button1").property("Default").boolean(true).end().end()
        .end()
        .byte(0xF2).integer(3).componentStart("TLabel", "Label1").end().end()
        .end()
        .data();
}

TEST(ComponentReader, ComponentsAreReadByClassNameInStreamOrder)
{
    TReader reader(formStream());
    reader.ReadSignature();
    QStringList seen;
    QList<TComponentHeader> headers;
    // The class callback sees each header as it is read and returns the reader for that
    // component's properties; each property reader must consume the value itself, here with
    // ReadSimpleValue.
    const TReader::TComponentClasses classes = [&](const TComponentHeader& header) -> TReader::TPropertyReader {
        headers << header;
        // The header is captured by value because this reader is called after the callback that
        // received it has returned.
        return [&, header](const QString& name) {
            const QVariant value = reader.ReadSimpleValue();
            // A set value comes back as a QStringList joined with '+'; other values use QVariant's
            // text, so true prints as "true".
            seen << header.ClassName + QLatin1Char('.') + name + QLatin1Char('=') +
                        (value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char('+'))
                                                                  : value.toString());
        };
    };
    // ReadComponent walks the whole tree and returns the root's header, leaving nothing unread.
    const TComponentHeader root = reader.ReadComponent(classes);
    EXPECT_EQ(root.ClassName, QStringLiteral("TForm1"));
    EXPECT_EQ(reader.Remaining(), 0);
    // Properties come in stream order, parents before children; the label has none, so it shows
    // only among the headers.
    EXPECT_EQ(seen, (QStringList{"TForm1.Caption=Hello", "TForm1.Width=640", "TForm1.Font.Style=fsBold",
                                 "TPanel.Tag=4", "TButton.Default=true"}));
    // Headers arrive depth-first: Form1, Panel1, Button1, Label1.
    ASSERT_EQ(headers.size(), 4);
    EXPECT_EQ(headers[2].Name, QStringLiteral("Button1"));
    EXPECT_EQ(headers[3].ClassName, QStringLiteral("TLabel"));
    // The byte before the label's names and the integer 3 after it come back as the child-position
    // flag and position.
    EXPECT_EQ(headers[3].Flags, platform::ffChildPos);
    EXPECT_EQ(headers[3].ChildPos, 3);
}

TEST(ComponentReader, AClassWithoutAReaderFailsByName)
{
    TReader reader(formStream());
    reader.ReadSignature();
    const TReader::TComponentClasses classes = [&](const TComponentHeader& header) -> TReader::TPropertyReader {
        // An empty property reader means the class is unknown, and reading stops with the class
        // name in the message.
        if (header.ClassName == QLatin1String("TButton"))
            return {};
        // Every other class has its values skipped, so the failure can only come from TButton.
        return [&](const QString&) { reader.SkipValue(); };
    };
    EXPECT_TRUE(failure([&] { reader.ReadComponent(classes); }).startsWith(QStringLiteral("Class TButton not found")));
}

TEST(ComponentReader, EveryTruncationOfAStreamFailsCleanly)
{
    const QByteArray stream = formStream();
    // Every proper prefix of the form stream, whether cut in the signature, a name, a value or an
    // end marker, must raise EReadError.
    for (qsizetype length = 0; length < stream.size(); ++length) {
        TReader reader(stream.left(length));
        EXPECT_NE(failure([&] {
                      reader.ReadSignature();
                      TReader* self = &reader;
                      // The property reader skips every value, so only the cut can make the read
                      // fail.
                      reader.ReadComponent([self](const TComponentHeader&) -> TReader::TPropertyReader {
                          return [self](const QString&) { self->SkipValue(); };
                      });
                  }),
                  QString())
            << length;
    }
}

TEST(ComponentReader, HugeLengthsAreRefusedBeforeAnythingIsRead)
{
    // Each row announces more bytes than follow: 0x7FFFFFFF lengths with at most four bytes behind
    // them, a negative length, three wide characters (six bytes) with five present, and a 200-byte
    // short string with five.
    const QByteArray rows[] = {
        W().byte(W::vaLString).little<qint32>(0x7FFFFFFF).raw("abc").data(),
        W().byte(W::vaWString).little<qint32>(0x7FFFFFFF).raw("abcd").data(),
        W().byte(W::vaUTF8String).little<qint32>(0x7FFFFFFF).data(),
        W().byte(W::vaBinary).little<qint32>(0x7FFFFFFF).data(),
        W().byte(W::vaLString).little<qint32>(-1).data(),
        W().byte(W::vaWString).little<qint32>(3).raw("abcde").data(),
        W().byte(W::vaString).byte(200).raw("short").data(),
    };
    for (const QByteArray& bytes : rows) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        TReader skipping(bytes);
        // SkipValue must report a stream read error; ReadSimpleValue may fail with any message.
        EXPECT_TRUE(failure([&] { skipping.SkipValue(); }).startsWith(QStringLiteral("Stream read error")));
        TReader reading(bytes);
        EXPECT_NE(failure([&] { reading.ReadSimpleValue(); }), QString());
    }
}

TEST(ComponentReader, NestingTenThousandDeepIsRefused)
{
    // Ten thousand vaList bytes with no ends, and ten thousand components each opened as a child
    // of the one before, since each ends its properties but never its children.
    W lists;
    W components;
    components.signature();
    for (int i = 0; i < 10000; ++i) {
        lists.listBegin();
        components.componentStart("TPanel").end();
    }
    {
        TReader reader(lists.data());
        // Skipping, opening lists one by one and reading components all stop at the cap with the
        // same message.
        EXPECT_TRUE(failure([&] { reader.SkipValue(); }).startsWith(QStringLiteral("Values nested deeper than 64")));
    }
    {
        TReader reader(lists.data());
        EXPECT_TRUE(failure([&] {
                        for (int i = 0; i < 10000; ++i)
                            reader.ReadListBegin();
                    }).startsWith(QStringLiteral("Values nested deeper than 64")));
    }
    {
        TReader reader(components.data());
        reader.ReadSignature();
        TReader* self = &reader;
        EXPECT_TRUE(failure([&] {
                        // Component nesting counts against the same depth cap as list nesting.
                        reader.ReadComponent([self](const TComponentHeader&) -> TReader::TPropertyReader {
                            return [self](const QString&) { self->SkipValue(); };
                        });
                    }).startsWith(QStringLiteral("Values nested deeper than 64")));
    }
}

TEST(ComponentReader, NestingUpToTheCapIsRead)
{
    W lists;
    // Exactly MaxDepth open lists, then their ends: the deepest nesting the cap allows must still
    // be skipped in full.
    for (int i = 0; i < TReader::MaxDepth; ++i)
        lists.listBegin();
    for (int i = 0; i < TReader::MaxDepth; ++i)
        lists.listEnd();
    TReader reader(lists.data());
    EXPECT_NO_THROW(reader.SkipValue());
    EXPECT_EQ(reader.Remaining(), 0);
}

TEST(ComponentReader, ExtendedFloats)
{
    // Each value goes through extended() and back through ExtendedToDouble and must return exactly
    // equal, including zero, a huge value, a tiny negative one and one needing many mantissa bits.
    for (const double value : {1.0, -2.25, 0.1, 1e300, -3e-300, 0.0, 123456789.125}) {
        const QByteArray bytes = extended(value);
        EXPECT_EQ(platform::ExtendedToDouble(reinterpret_cast<const unsigned char*>(bytes.constData())), value)
            << value;
    }
}

} // namespace
} // namespace scribane::testing
