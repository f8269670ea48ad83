// The translated item lists of the pages: loaded through the process's
// string loader, typed file types kept, and a broken translation raised to
// the window's translation step.

#include "tests/shell/office_form_pages_fixture.h"

#include "foundation/text/string_escape.h"
#include "foundation/text/string_loader.h"

#include <QFile>

namespace scribane::testing {
namespace {

class OfficeFormStringsTest : public OfficeFormPagesTest {
protected:
    void TearDown() override
    {
        SetStringLoader(nullptr);
        OfficeFormPagesTest::TearDown();
    }

    void installLanguage(const QByteArray& text)
    {
        const QString path = fileName("Deutsch.ini");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        SetStringLoader(std::make_unique<TStringLoader>(path));
    }

    static QStringList items(const QComboBox* combo)
    {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    }
};

TEST_F(OfficeFormStringsTest, ThePagesListsAreTranslatedAndTheTypedFileTypesStay)
{
    installLanguage("[TForm1]\r\n"
                    "appVersion.items=Automatisch\\r\\nWord 98\\r\\nWord 2000\\r\\nWord 2002\\r\\nWord XP\\r\\n"
                    "Word 2007\\r\\n\r\n"
                    "fileType.items=*.doc*;*.dot;*.rtf\\r\\nWebseiten\\r\\nText\\r\\nAlt\\r\\n\r\n");
    form->fileType->setEditText("*.docx");
    form->doLoadStrings();
    EXPECT_EQ(items(form->appVersion),
              (QStringList{"Automatisch", "Word 98", "Word 2000", "Word 2002", "Word XP", "Word 2007"}));
    // The entry of every Word type stays whatever the language file lists.
    EXPECT_EQ(items(form->fileType),
              (QStringList{"*.docx;*.docm;*.dotx;*.dotm", "*.doc*;*.dot;*.rtf", "Webseiten", "Text", "Alt"}));
    EXPECT_EQ(form->fileType->currentText(), "*.docx");
}

TEST_F(OfficeFormStringsTest, ABrokenTranslationIsRaisedAgain)
{
    installLanguage("[TForm1]\r\nappVersion.items=kaputt \\19x\r\n");
    EXPECT_THROW(form->doLoadStrings(), EUnescapeError);
}

} // namespace
} // namespace scribane::testing
