// What counts as a secret and how it is shown and stored: password
// properties by name, and the password of every address in a text.
#include "foundation/text/secret_text.h"

#include <gtest/gtest.h>

using namespace scribane;

namespace {

struct AddressCase {
    const char* text;
    const char* masked;
    const char* stored;
};

const AddressCase addressCases[] = {
    {"https://dan:Pa55@sp.example/sites/d/Docs/a.docx", "https://dan:***@sp.example/sites/d/Docs/a.docx",
     "https://dan@sp.example/sites/d/Docs/a.docx"},
    // A port, a bare host, parameters and a bookmark end the host part.
    {"http://dan:Pa55@127.0.0.1:8080", "http://dan:***@127.0.0.1:8080", "http://dan@127.0.0.1:8080"},
    {"https://dan:Pa55@host?x=1#top", "https://dan:***@host?x=1#top", "https://dan@host?x=1#top"},
    // The password runs to the last "@" of the host part, ":" included, as
    // the SharePoint layer reads it.
    {"https://dan:p@ss:w@host/x", "https://dan:***@host/x", "https://dan@host/x"},
    {"https://:only@host/", "https://:***@host/", "https://@host/"},
    // Nothing to hide: no password, no user, a port only, an "@" in the path.
    {"https://dan@host/x", "https://dan@host/x", "https://dan@host/x"},
    {"https://dan:@host/x", "https://dan:@host/x", "https://dan:@host/x"},
    {"https://host:8443/a@b", "https://host:8443/a@b", "https://host:8443/a@b"},
    {"C:\\docs\\a:b@c.docx", "C:\\docs\\a:b@c.docx", "C:\\docs\\a:b@c.docx"},
    {"mail me: dan:x@host", "mail me: dan:x@host", "mail me: dan:x@host"},
    {"", "", ""},
    // Addresses in running text, several in one text, one per line.
    {"No files matched your search path of https://dan:Pa55@sp/lib/*.docx",
     "No files matched your search path of https://dan:***@sp/lib/*.docx",
     "No files matched your search path of https://dan@sp/lib/*.docx"},
    {"\"https://a:1@h/x\";https://b:2@g/y", "\"https://a:***@h/x\";https://b:***@g/y", "\"https://a@h/x\";https://b@g/y"},
    {"https://a:1@h\r\n/home/me/x.docx\r\nhttps://b:2@g/y", "https://a:***@h\r\n/home/me/x.docx\r\nhttps://b:***@g/y",
     "https://a@h\r\n/home/me/x.docx\r\nhttps://b@g/y"},
    {"at https://dan:Pa55@host (failed)", "at https://dan:***@host (failed)", "at https://dan@host (failed)"},
    // Letters of any script.
    {"https://Jürgen:Wörtchen@hôte/Dokumente/ä.docx", "https://Jürgen:***@hôte/Dokumente/ä.docx",
     "https://Jürgen@hôte/Dokumente/ä.docx"},
};

TEST(SecretText, AddressPasswordsAreMaskedForShowingAndDroppedForStoring)
{
    for (const AddressCase& c : addressCases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(MaskedText(text), QString::fromUtf8(c.masked)) << c.text;
        EXPECT_EQ(WithoutAddressPasswords(text), QString::fromUtf8(c.stored)) << c.text;
    }
}

TEST(SecretText, PasswordPropertiesAreSecretsByName)
{
    for (const char* name : {"Password", "UnprotectPassword", "password", "WritePASSWORD"})
        EXPECT_TRUE(IsSecretName(QString::fromLatin1(name))) << name;
    for (const char* name : {"PasswordEncrypted", "ListOfFiles", "StartFolder", "", "Passwords"})
        EXPECT_FALSE(IsSecretName(QString::fromLatin1(name))) << name;

    EXPECT_EQ(MaskedValue("Password", "OpenSesame"), "***");
    EXPECT_EQ(MaskedValue("UnprotectPassword", "https://a:b@c/"), "***");
    EXPECT_EQ(MaskedValue("Password", ""), "") << "an empty password shows that there is none";
    EXPECT_EQ(MaskedValue("PasswordEncrypted", "True"), "True");
    EXPECT_EQ(MaskedValue("StartFolder", "https://dan:Pa55@sp/lib"), "https://dan:***@sp/lib");
}

} // namespace
