// Locked VBA projects: the obscured values of the PROJECT stream, the
// password check against the DPB hash, and what a locked project shows
// through the automation surface until it is unlocked.

#include "property_fixture.h"
#include "vba_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/winui/pseudo_windows.h"
#include "platform/winui/winui.h"
#include "platform/word/vba/vba_error.h"
#include "platform/word/vba/vba_project.h"
#include "platform/word/vba/vba_protection.h"

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;

// A project locked for viewing with `password`, salted with `salt`.
QByteArray lockedProject(const QByteArray& password, const QByteArray& salt)
{
    return vbaProjectBin(lockedForViewing(twoModuleProject(), password, salt));
}

// The control of the VBE's command bars with the id `id`.
OleObject commandControl(const OleObject& vbe, int id)
{
    return vbe.getObject(QStringLiteral("CommandBars"))
        .call(QStringLiteral("FindControl"), {}, {{QStringLiteral("Id"), std::int32_t(id)}})
        .toObject();
}

TEST(VbaObscuredValues, RoundTripForEverySeedShape)
{
    // The seed's bits 1 and 2 give 0 to 3 ignored bytes.
    for (const quint8 seed : {0x00, 0x02, 0x04, 0x06, 0xFF, 0x9B})
        for (const QByteArray& data : {QByteArray(1, '\0'), QByteArray(1, '\xFF'), QByteArray("29 bytes of a password hash..")})
            EXPECT_EQ(unscrambleVbaValue(scrambleVbaValue(data, seed, 0xA7)), data) << int(seed);
}

TEST(VbaObscuredValues, DamagedValuesFailCleanly)
{
    const QByteArray valid = scrambleVbaValue(QByteArray(1, '\0'), 0x07, 0x10);
    QByteArray wrongVersion = valid;
    wrongVersion[3] = wrongVersion[3] == '0' ? '1' : '0'; // the version byte's low nibble
    const struct {
        const char* name;
        QByteArray hex;
    } cases[] = {
        {"empty", QByteArray()},
        {"odd length", valid.left(valid.size() - 1)},
        {"not hex", QByteArray(valid.size(), 'G')},
        {"wrong version", wrongVersion},
        {"cut short", valid.left(valid.size() - 2)},
        {"longer than its length", valid + "00"},
    };
    for (const auto& c : cases)
        EXPECT_THROW(unscrambleVbaValue(c.hex), VbaError) << c.name;
}

// The SHA-1 of the password and the salt, with zero bytes of the salt and
// the hash stored as 1 and flagged.
TEST(VbaPassword, MatchesOnlyTheRightPassword)
{
    const struct {
        const char* name;
        QByteArray salt;
    } salts[] = {
        {"plain salt", QByteArray::fromHex("A1B2C3D4")},
        {"salt with zero bytes", QByteArray::fromHex("00B2000F")},
        {"salt of ones", QByteArray::fromHex("01010101")},
    };
    for (const auto& s : salts) {
        const QByteArray data = vbaPasswordHashData("secret", s.salt);
        ASSERT_EQ(data.size(), 29);
        EXPECT_EQ(quint8(data.at(0)), 0xFF);
        EXPECT_FALSE(data.mid(1, 27).contains('\0')) << s.name;
        EXPECT_TRUE(vbaPasswordMatches(data, "secret")) << s.name;
        for (const QByteArray& wrong : {QByteArray("Secret"), QByteArray(), QByteArray("secret "), QByteArray("secre")})
            EXPECT_FALSE(vbaPasswordMatches(data, wrong)) << s.name << " " << wrong.constData();
    }
    // No password at all, and a password stored as text.
    EXPECT_TRUE(vbaPasswordMatches(QByteArray(1, '\0'), "anything"));
    EXPECT_TRUE(vbaPasswordMatches(QByteArray("plain", 6), "plain"));
    EXPECT_FALSE(vbaPasswordMatches(QByteArray("plain", 6), "plane"));
}

TEST(VbaPassword, UnlocksTheProjectWithTheRightPasswordOnly)
{
    const auto project = VbaProject::read(lockedProject("secret", QByteArray::fromHex("00112233")));
    EXPECT_TRUE(project->isLocked());
    EXPECT_FALSE(project->unlock(QStringLiteral("Secret")));
    EXPECT_FALSE(project->unlock(QStringLiteral("secret\u03A9"))); // not in the code page
    EXPECT_TRUE(project->isLocked());
    EXPECT_TRUE(project->unlock(QStringLiteral("secret")));
    EXPECT_FALSE(project->isLocked());
    EXPECT_EQ(project->module(0).countOfLines(), 3);
    EXPECT_FALSE(project->isChanged());
}

class LockedProjectTest : public PropertyDocumentTest {};

// Locked: Protection 1, the components refused; the VBE keeps the project
// it is given as the active one.
TEST_F(LockedProjectTest, ShowsProtectionAndRefusesItsComponents)
{
    OleObject document = open(docmWithProject(lockedProject("secret", QByteArray::fromHex("5A5A5A5A")),
                                              "<w:p><w:r><w:t>body</w:t></w:r></w:p>"));
    OleObject project = document.getObject(QStringLiteral("VBProject"));
    EXPECT_EQ(project.get(QStringLiteral("Protection")).toInt(), 1);
    EXPECT_THROW(project.get(QStringLiteral("VBComponents")), ole::EOleException);

    OleObject vbe = word.getObject(QStringLiteral("VBE"));
    EXPECT_TRUE(vbe.get(QStringLiteral("ActiveVBProject")).toObject().isNull());
    vbe.put(QStringLiteral("ActiveVBProject"), project);
    EXPECT_EQ(vbe.getObject(QStringLiteral("ActiveVBProject")).get(QStringLiteral("Name")).toString(), QStringLiteral("Project"));
    // Another command than the project password does nothing.
    commandControl(vbe, 2579).call(QStringLiteral("Execute"));
    EXPECT_EQ(winui::FindWindow(QString(), QStringLiteral("Project Password")), 0u);
    EXPECT_EQ(project.get(QStringLiteral("Protection")).toInt(), 1);
    EXPECT_THROW(vbe.put(QStringLiteral("ActiveVBProject"), document), ole::EOleSysError);
    document.call(QStringLiteral("Close"), {std::int32_t(0)});
}

// The password window: the project password command shows "Project
// Password" (once, however often it runs); what is typed into its edit and
// confirmed with OK is checked, and the window closes whatever the answer;
// Cancel, closing the document or quitting Word close it too.
TEST_F(LockedProjectTest, ThePasswordWindowOpensTheProjectOnlyWithTheRightPassword)
{
    enum class Answer { Right, Wrong, Cancel, CloseDocument, Quit };
    struct Case {
        const char* name;
        Answer answer;
        bool unlocked;
    };
    const Case cases[] = {
        {"right password", Answer::Right, true},         {"wrong password", Answer::Wrong, false},
        {"cancel", Answer::Cancel, false},               {"document closed", Answer::CloseDocument, false},
        {"Word quit", Answer::Quit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OleObject document = open(docmWithProject(lockedProject("secret", QByteArray::fromHex("5A5A5A5A")),
                                                  "<w:p><w:r><w:t>body</w:t></w:r></w:p>"));
        OleObject project = document.getObject(QStringLiteral("VBProject"));
        OleObject vbe = word.getObject(QStringLiteral("VBE"));
        vbe.put(QStringLiteral("ActiveVBProject"), project);
        commandControl(vbe, 2578).call(QStringLiteral("Execute"));
        commandControl(vbe, 2578).call(QStringLiteral("Execute"));
        ASSERT_EQ(winui::openPseudoWindowTitles(), std::vector<QString>{QStringLiteral("Project Password")});

        const winui::HWND window = winui::FindWindow(QString(), QStringLiteral("Project Password"));
        const winui::HWND ok = winui::GetDlgItem(window, 1);
        const winui::HWND cancel = winui::GetDlgItem(window, 2);
        const winui::HWND edit = winui::GetNextDlgGroupItem(window, cancel, false);
        ASSERT_NE(ok, 0u);
        ASSERT_NE(cancel, 0u);
        EXPECT_EQ(winui::GetNextDlgGroupItem(window, edit, false), ok);
        winui::SendMessage(edit, winui::EM_REPLACESEL, 1, c.answer == Answer::Wrong ? QStringLiteral("Secret") : QStringLiteral("secret"));
        switch (c.answer) {
        case Answer::Right:
        case Answer::Wrong:
            winui::SendMessage(ok, winui::BM_CLICK);
            break;
        case Answer::Cancel:
            winui::SendMessage(cancel, winui::BM_CLICK);
            break;
        case Answer::CloseDocument:
            document.call(QStringLiteral("Close"), {std::int32_t(0)});
            break;
        case Answer::Quit:
            word.call(QStringLiteral("Quit"));
            word = ole::createOleObject(QStringLiteral("Word.Application"));
            break;
        }
        EXPECT_TRUE(winui::openPseudoWindowTitles().empty());
        // A click after the window went does nothing.
        winui::SendMessage(ok, winui::BM_CLICK);
        if (c.answer == Answer::CloseDocument || c.answer == Answer::Quit)
            continue;
        EXPECT_EQ(project.get(QStringLiteral("Protection")).toInt(), c.unlocked ? 0 : 1);
        if (c.unlocked) {
            EXPECT_EQ(project.getObject(QStringLiteral("VBComponents")).get(QStringLiteral("Count")).toInt(), 2);
        } else {
            EXPECT_THROW(project.get(QStringLiteral("VBComponents")), ole::EOleException);
        }
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

} // namespace
} // namespace scribane::word
