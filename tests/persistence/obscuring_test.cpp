/*
 * Checks the obscuring functions against fixed vectors. ObscureString turns text into a Base64
 * string, UnobscureString reverses it, and the result depends on a passphrase.
 * SetObscuringPassphrase replaces that passphrase, and passing an empty QString restores the
 * default. TryUnobscureString accepts only values in the suffixed form, and the element-name
 * helpers turn a stored form into a name without padding and back. The last test follows how
 * EncodePropertyName and DecodePropertyName choose a form from the save mode, the version and the
 * flags.
 */
#include "persistence/obscuring.h"
#include "persistence/serialization_info.h"
#include "test_classes.h"

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

// One vector: a UTF-16 text and its expected obscured string, both null-terminated literals that q
// turns into QStrings.
struct Vector {
    const char16_t* text;
    const char16_t* obscured;
};

// Computed by tests/fixtures/persistence/obscuring_vectors.py.
const Vector kBuiltIn[] = {
    {u"", u""},
    {u"a", u"Qw=="},
    {u"Hello, World!", u"ap8WlNMxzGy6jpyodg=="},
    {u"Title_O", u"drziKzy0Bw=="},
    {u"Caf\u00e9 \u00fcn\u00efc\u00f6d\u00e9 \u4e2d\u6587 \u041f\u0440\u0438\u0432\u0435\u0442",
     u"YevRsvaerjLWr1/5Ulu/zddj7YW3flOdFPYErCIMPYpoAZjXIg=="},
    {u"The quick brown fox jumps over the lazy dog, 0123456789 times; again & again <xml/>",
     u"dr0Kw7HT4YeKWQs5dv6wNMGASCz78uxlSVZ2qaxJ2NXIuDwxXPg4m+ajhUNZL77bsv+fReb5wUyxEWqZydCX6VOnfDTe9UQiViAOIEvwqn3yuCM="},
};
// Expected results of ObscuredSuffixedForm, which end in "_O" outside the Base64 part.
const Vector kSuffixed[] = {
    {u"Title", u"drziKzy0Bw==_O"},
    {u"abc", u"QxLbq88=_O"},
};
// Vectors for the passphrase "secret". The same texts give different output than in kBuiltIn ("a"
// gives "WA==" here and "Qw==" there), which shows the passphrase enters the result.
const Vector kSecret[] = {
    {u"a", u"WA=="},
    {u"Hello, World!", u"cdZv6him1INTCLaXgw=="},
};

QString q(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Restores the built-in passphrase after a test that changes it.
struct PassphraseGuard {
    // The destructor also runs when an ASSERT or an exception ends the test early, so "secret"
    // cannot stay set for later tests.
    ~PassphraseGuard() { SetObscuringPassphrase(QString()); }
};

TEST(ObscuringTest, MatchesIndependentlyComputedVectors)
{
    // Confirms the built-in passphrase is the one the vectors were computed with; if its length
    // changes, the vectors no longer apply.
    ASSERT_EQ(DefaultObscuringPassphrase().size(), 68);
    EXPECT_EQ(ObscuringPassphrase(), DefaultObscuringPassphrase());
    for (const Vector& v : kBuiltIn) {
        // On failure, the plain text is streamed so the report names the failing vector.
        EXPECT_EQ(ObscureString(q(v.text)), q(v.obscured)) << q(v.text).toStdString();
        EXPECT_EQ(UnobscureString(q(v.obscured)), q(v.text));
    }
    for (const Vector& v : kSuffixed)
        EXPECT_EQ(ObscuredSuffixedForm(q(v.text)), q(v.obscured));
}

TEST(ObscuringTest, ThePassphraseIsASetting)
{
    PassphraseGuard guard;
    SetObscuringPassphrase("secret");
    for (const Vector& v : kSecret) {
        EXPECT_EQ(ObscureString(q(v.text)), q(v.obscured));
        EXPECT_EQ(UnobscureString(q(v.obscured)), q(v.text));
    }
    // An empty QString brings back the default passphrase, which the kBuiltIn vector for "a" then
    // confirms.
    SetObscuringPassphrase(QString());
    EXPECT_EQ(ObscureString("a"), "Qw==");
}

TEST(ObscuringTest, EqualTextsGiveEqualResultsOfTheBase64Length)
{
    const QString text = QStringLiteral("d\u00e9j\u00e0 vu");
    EXPECT_EQ(ObscureString(text), ObscureString(text));
    // The obscured length equals the Base64 length of the UTF-8 bytes: "déjà vu" is 9 UTF-8 bytes
    // (é and à take two each), so both are 12 characters.
    EXPECT_EQ(ObscureString(text).size(), text.toUtf8().toBase64().size());
    EXPECT_EQ(UnobscureString(ObscureString(text)), text);
}

TEST(ObscuringTest, Base64IsReadLeniently)
{
    // Reading is lenient: an incomplete trailing group is dropped, unpadded "Qw" yields empty
    // text, and invalid or non-Latin input does not throw.
    EXPECT_EQ(UnobscureString("Qw==Q"), "a");  // a trailing incomplete group is ignored
    EXPECT_EQ(UnobscureString("Qw"), "");
    EXPECT_EQ(UnobscureString(""), "");
    EXPECT_NO_THROW(UnobscureString("!!!!@@@@"));
    EXPECT_NO_THROW(UnobscureString(QStringLiteral("\u00e9\u00e9\u00e9\u00e9")));
}

TEST(ObscuringTest, TryUnobscureStringTable)
{
    struct Case {
        QString value;
        bool recognised;
        QString result;
    } cases[] = {
        {"drziKzy0Bw==_O", true, "Title"},
        {"QxLbq88=_O", true, "abc"},
        {ObscuredSuffixedForm(""), true, ""},
        {ObscuredSuffixedForm(QStringLiteral("\u4e2d\u6587")), true, QStringLiteral("\u4e2d\u6587")},
        {"_O", false, ""},
        {"", false, ""},
        {"abc", false, ""},
        {"PLAIN_VALUE_O", false, ""},
        {"drziKzy0Bw==_o", false, ""},
        {"drziKzy0Bw==", false, ""},
        {"Qw==_O", false, ""},
    };
    for (const Case& c : cases) {
        // result is pre-filled so the checks prove every call overwrites it, with an empty string
        // whenever the value is not recognised.
        QString result = QStringLiteral("left over");
        EXPECT_EQ(TryUnobscureString(c.value, result), c.recognised) << c.value.toStdString();
        EXPECT_EQ(result, c.result) << c.value.toStdString();
    }
}

TEST(ObscuringTest, HasNonIdentifierChar)
{
    // Only ASCII letters, digits and underscore pass; '+', a space and the accented é are each
    // flagged.
    EXPECT_FALSE(HasNonIdentifierChar(""));
    EXPECT_FALSE(HasNonIdentifierChar("Search_Box9"));
    EXPECT_TRUE(HasNonIdentifierChar("a+b"));
    EXPECT_TRUE(HasNonIdentifierChar("a b"));
    EXPECT_TRUE(HasNonIdentifierChar(QStringLiteral("\u00e9")));
}

TEST(ObscuringTest, ElementNameFormHasNoPaddingAndReadsBack)
{
    const QString stored = ObscuredWholeForm("Title");
    const QString element = ObscuredElementName(stored);
    EXPECT_FALSE(element.contains(u'='));
    // The element name is the Base64 of the stored string's raw UTF-16 bytes (two per code unit)
    // with '=' padding turned into '_'.
    EXPECT_EQ(element, QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char*>(stored.utf16()),
                                                                   stored.size() * 2)
                                               .toBase64())
                           .replace(u'=', u'_'));
    // StoredFormOfElementName inverts that mapping, giving back text that UnobscureString can
    // read.
    EXPECT_EQ(StoredFormOfElementName(element), stored);
    EXPECT_EQ(UnobscureString(StoredFormOfElementName(element)), "Title");
}

TEST(ObscuringTest, Version1PropertyNames)
{
    auto object = create<TKindsObject>();
    TSerializableObjectProperty* searchBox = object->FindProp("Search_Box");
    TSaveSerializationInfo info;
    info.SaveMode = smXML;
    info.Version = 1;
    // With no flags, version 1 XML writes the stored name "FindWhat" instead of the property name
    // "Search_Box".
    EXPECT_EQ(EncodePropertyName(searchBox, info), "FindWhat");

    // With psfObscured set, version 1 wraps the suffixed obscured name in a second Base64 layer;
    // version 2 ignores the flag and writes the plain name.
    searchBox->SetFlags({psfObscured});
    const QString suffixed = EncodePropertyName(searchBox, info);
    EXPECT_EQ(suffixed, Base64OfText(ObscuredSuffixedForm("FindWhat")));
    info.Version = 2;
    EXPECT_EQ(EncodePropertyName(searchBox, info), "FindWhat");

    TLoadSerializationInfo load;
    load.SaveMode = smXML;
    load.Version = 1;
    // Version 1 decoding accepts the encoded name and passes a plain name through unchanged.
    EXPECT_EQ(DecodePropertyName(suffixed, load), "FindWhat");
    EXPECT_EQ(DecodePropertyName("Plain", load), "Plain");

    // A file obscured as a whole, names in two Base64 layers or in one.
    info.Version = 1;
    // When the whole file is obscured, names are Base64 of ObscureString. Decoding accepts both
    // that two-layer form and the single ObscureString layer.
    info.SetSaveFlags({sfObscured});
    const QString whole = EncodePropertyName(object->FindProp("Big"), info);
    EXPECT_EQ(whole, Base64OfText(ObscureString("Big")));
    load.SetSaveFlags({sfObscured});
    EXPECT_EQ(DecodePropertyName(whole, load), "Big");
    EXPECT_EQ(DecodePropertyName(ObscureString("Big"), load), "Big");

    // Binary mode also reads the single layer, while smOldXML throws ENotImplemented instead of
    // decoding.
    load.SaveMode = smBinary;
    EXPECT_EQ(DecodePropertyName(ObscureString("Big"), load), "Big");
    load.SaveMode = smOldXML;
    EXPECT_THROW(DecodePropertyName(whole, load), ENotImplemented);
}

} // namespace
} // namespace scribane::testing
