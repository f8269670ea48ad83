// Radio groups and tool-bar bands in the form walk: a radio group's items are
// one translated list, a band's text is keyed by the band's English text.

#include "foundation/text/string_loader.h"
#include "foundation/windows/radio_group.h"

#include <QAction>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

// Empty form class whose class name is the section [TGroupsForm] that the tests write into the
// language file.
class TGroupsForm : public QWidget {
    Q_OBJECT
};

class GroupTranslation : public ::testing::Test {
protected:
    // Clears the global loader so that no installed loader outlives a test.
    void TearDown() override { SetStringLoader(nullptr); }

    TStringLoader* install(const QByteArray& text)
    {
        const QString path = folder.path() + QStringLiteral("/Deutsch.ini");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Prepends the UTF-8 byte-order mark; the text is written as raw bytes, so entries must
        // already be UTF-8.
        file.write("\xEF\xBB\xBF" + text);
        file.close();
        // The loader is handed to the global slot, which owns it; the returned pointer is only
        // borrowed.
        SetStringLoader(std::make_unique<TStringLoader>(path));
        return GetStringLoader();
    }

    TRadioGroup* radioGroup(const QStringList& items)
    {
        auto* group = new TRadioGroup(QStringLiteral("Mode"), &form);
        group->setObjectName("rgMode");
        group->SetItems(items);
        // Selects the second item so the tests can check that the selection survives translation.
        group->SetItemIndex(1);
        return group;
    }

    QTemporaryDir folder;
    TGroupsForm form;
};

TEST_F(GroupTranslation, RadioGroupItemsAreOneListInTheFormSection)
{
    const struct {
        const char* what;
        QByteArray entry;
        QStringList expected;
    } cases[] = {
        {"same count", "rgMode.items=Schnell\\r\\nGr\xC3\xBCndlich\\r\\nAlles\\r\\n\r\n",
         {"Schnell", QString::fromUtf8("Gründlich"), "Alles"}},
        {"fewer", "rgMode.items=Nur eins\\r\\n\r\n", {"Nur eins"}},
        {"more", "rgMode.items=A\\r\\nB\\r\\nC\\r\\nD\\r\\n\r\n", {"A", "B", "C", "D"}},
        {"empty empties the group", "rgMode.items=\r\n", {}},
        {"no entry", "other.items=x\r\n", {"Fast", "Thorough", "All"}},
    };
    // Each case rebuilds a three-item English group. An items entry replaces the whole list
    // whatever its count, and an empty entry empties it. Without an entry the English items stay,
    // while the Caption entry still sets the title.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TStringLoader* loader = install("[TGroupsForm]\r\nrgMode.Caption=Art\r\n" + c.entry);
        TRadioGroup* group = radioGroup({"Fast", "Thorough", "All"});

        loader->LoadForm(&form);
        EXPECT_EQ(group->Items(), c.expected);
        // One radio button must exist per item, so the buttons are rebuilt along with the list.
        EXPECT_EQ(group->findChildren<QRadioButton*>().size(), c.expected.size());
        EXPECT_EQ(group->title(), "Art");
        // Checked only for lists of two or more, since the one-item and empty lists cannot hold
        // index 1.
        if (c.expected.size() > 1) {
            EXPECT_EQ(group->ItemIndex(), 1) << "the choice stays";
        }
        // Deleting the group leaves the next case's group as the only one named rgMode on the
        // form.
        delete group;
    }
}

TEST_F(GroupTranslation, RadioButtonsOfARadioGroupAreNotTranslatedByName)
{
    TStringLoader* loader = install("[TGroupsForm]\r\nrgMode.items=Eins\\r\\nZwei\\r\\n\r\nitem0.Caption=Falsch\r\n");
    TRadioGroup* group = radioGroup({"One", "Two"});
    // The first button is named so that an item0.Caption entry would hit it if buttons were looked
    // up by name; the items list must still decide the texts.
    group->findChildren<QRadioButton*>().first()->setObjectName("item0");
    loader->LoadForm(&form);
    EXPECT_EQ(group->Items(), QStringList({"Eins", "Zwei"}));
}

TEST_F(GroupTranslation, BandsAreTranslatedByTheirText)
{
    // Band entries sit in the form's section and are keyed by each action's English text, not by
    // an object name.
    TStringLoader* loader = install("[TGroupsForm]\r\n"
                                    "Standard=Standardleiste\r\n"
                                    "Search=\r\n"
                                    "Tools=Werkzeuge\\tneu\r\n");
    auto* bar = new QToolBar(&form);
    bar->setObjectName("CoolBar1");
    QAction* standard = bar->addAction("Standard");
    QAction* search = bar->addAction("Search");
    // A separator between actions; the Tools action after it must still be translated.
    bar->addSeparator();
    QAction* tools = bar->addAction("Tools");
    QAction* other = bar->addAction("Other");

    loader->LoadForm(&form);
    EXPECT_EQ(standard->text(), "Standardleiste");
    EXPECT_EQ(search->text(), "Search") << "an empty translation keeps the text";
    EXPECT_EQ(tools->text(), "Werkzeuge\tneu") << "values are unescaped";
    EXPECT_EQ(other->text(), "Other");
}

TEST_F(GroupTranslation, WithoutALanguageFileNothingChanges)
{
    // An empty path gives a loader with no language file, under which the form walk changes
    // nothing.
    SetStringLoader(std::make_unique<TStringLoader>(QString()));
    TRadioGroup* group = radioGroup({"One", "Two"});
    auto* bar = new QToolBar(&form);
    QAction* band = bar->addAction("Standard");
    GetStringLoader()->LoadForm(&form);
    EXPECT_EQ(group->Items(), QStringList({"One", "Two"}));
    EXPECT_EQ(band->text(), "Standard");
}

} // namespace
} // namespace scribane::testing

#include "translation_groups_test.moc"
