// The cipher of the document passwords in settings files.

#include "jobmodel/settings_cipher.h"

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

// A plain password paired with the text the cipher is expected to produce for it.
struct Vector {
    const char16_t* plain;
    const char16_t* enciphered;
};

// Computed by tests/fixtures/jobmodel/settings_cipher_vectors.py.
const Vector BuiltInKey[] = {
    {u"", u""},
    {u"a", u"Xws="},
    {u"Secret1", u"bVNpsjhPLSTC4nC4LyB="},
    {u"P\u00e4ssw\u00f6rd \u20ac", u"blB6yvnVqIM3Ta0JxbX5QTGhhvQ="},
    {u"\u4e2d\u6587 \u041f\u0430\u0440\u043e\u043b\u044c", u"E3G7mRzSGOSJNK2AKstn/E8r"},
    {u"a password longer than one block of eight",
     u"XwuyunxaujpApq+y+Oozm9tyRvm6hz0O7ARefwyARDJy43kUscu9bzzjYwvW5nWIoI4DxkPiY5peFu0iK78JiYVLWJKRyHRsOru39g5HugVaxw=="},
};
// Expected results when the key setting is "another key".
const Vector AnotherKey[] = {
    {u"a", u"mYY="},
    {u"Secret1", u"q802E7GINXFkYDdNjVL="},
};
// Texts enciphered as Windows-1252 bytes, of odd length.
const Vector AnsiBytes[] = {
    {u"caf\u00e9!", u"XQ1eJj8="},
    {u"\u20ac", u"vg=="},
};

// Wraps a null-terminated UTF-16 literal in a QString.
QString text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

class SettingsCipher : public ::testing::Test {
protected:
    // Resets the key setting after every test so that a key set in one test does not carry into
    // the next.
    void TearDown() override { SetSettingsFileKey(QString()); }
};

// The built-in key is in force at the start. Every built-in vector must encipher and decipher both
// ways, including the empty text and a text longer than one eight-character block.
TEST_F(SettingsCipher, MatchesIndependentlyComputedVectors)
{
    EXPECT_EQ(SettingsFileKey(), DefaultSettingsFileKey());
    for (const Vector& v : BuiltInKey) {
        SCOPED_TRACE(text(v.plain).toStdString());
        EXPECT_EQ(EncipherSettingsPassword(text(v.plain)), text(v.enciphered));
        EXPECT_EQ(DecipherSettingsPassword(text(v.enciphered)), text(v.plain));
    }
    // These vectors are only deciphered; enciphering a text is not expected to give back these
    // forms.
    for (const Vector& v : AnsiBytes) {
        SCOPED_TRACE(text(v.plain).toStdString());
        EXPECT_EQ(DecipherSettingsPassword(text(v.enciphered)), text(v.plain));
    }
}

// Under another key each text enciphers differently, and a built-in cipher text no longer
// deciphers to its plain text. Resetting the key brings back the default, and "Secret1" again
// gives its built-in result.
TEST_F(SettingsCipher, TheKeySettingChangesTheCipherText)
{
    SetSettingsFileKey(QStringLiteral("another key"));
    for (const Vector& v : AnotherKey) {
        EXPECT_EQ(EncipherSettingsPassword(text(v.plain)), text(v.enciphered));
        EXPECT_EQ(DecipherSettingsPassword(text(v.enciphered)), text(v.plain));
    }
    EXPECT_NE(DecipherSettingsPassword(text(BuiltInKey[2].enciphered)), text(BuiltInKey[2].plain));
    SetSettingsFileKey(QString());
    EXPECT_EQ(SettingsFileKey(), DefaultSettingsFileKey());
    EXPECT_EQ(EncipherSettingsPassword(QStringLiteral("Secret1")), text(BuiltInKey[2].enciphered));
}

// Input that is not in the expected form still deciphers without throwing, and empty input gives
// empty output.
TEST_F(SettingsCipher, TextThatIsNotBase64DeciphersToSomethingWithoutRaising)
{
    EXPECT_NO_THROW(DecipherSettingsPassword(QStringLiteral("not base64 at all!")));
    EXPECT_EQ(DecipherSettingsPassword(QString()), QString());
}

} // namespace
} // namespace scribane::testing
