#pragma once
// What the tests of the older settings forms share: a settings object loaded
// from a file written by the test, the passwords the address hook received,
// and the comparison of two jobs, every option and every line.

#include "settings_fixture.h"

#include "jobmodel/legacy_url_password.h"
#include "persistence/type_info.h"

#include <QStringList>

namespace scribane::testing {

class LegacySettingsTest : public SettingsTest {
protected:
    struct Credential {
        QString url;
        QString user;
        QString password;
    };

    void SetUp() override
    {
        SettingsTest::SetUp();
        installContext();
        SetLegacyUrlPasswordHook([this](const QString& url, const QString& user, const QString& password) {
            credentials.push_back({url, user, password});
        });
    }
    void TearDown() override
    {
        SetLegacyUrlPasswordHook({});
        SettingsTest::TearDown();
    }

    // A settings object that owns its lines, loaded from a file holding `bytes`.
    std::unique_ptr<TSettings> load(const QByteArray& bytes, const QString& name = QStringLiteral("legacy.SBJ"))
    {
        auto settings = create<TSettings>();
        settings->SearchLines()->SetOwnsObjects(true);
        const QString fileName = root + name;
        writeFile(fileName, bytes);
        settings->loadFromFile(fileName);
        return settings;
    }

    // The message of the error that loading `bytes` raises ("" when none).
    QString loadError(TSettings& settings, const QByteArray& bytes)
    {
        const QString fileName = root + QStringLiteral("broken.SBJ");
        writeFile(fileName, bytes);
        try {
            settings.loadFromFile(fileName);
        } catch (const Exception& e) {
            return e.message();
        }
        return {};
    }

    // The job saved in the current form and read back into a new object.
    std::unique_ptr<TSettings> savedAndReadBack(TSettings& settings)
    {
        const QString fileName = root + QStringLiteral("saved.SBJ");
        settings.saveToFile(fileName);
        auto loaded = create<TSettings>();
        loaded->SearchLines()->SetOwnsObjects(true);
        loaded->loadFromFile(fileName);
        return loaded;
    }

    // Every simple option (PasswordEncrypted aside: saving always sets it)
    // and every line's entry text and values.
    static void expectEqualJobs(const TSettings& expected, const TSettings& actual)
    {
        for (int i = 0; i < expected.AllPropertyCount(); ++i) {
            const TPropInfo& info = *expected.AllProperty(i)->PropInfo;
            if (info.Kind == tkClass || info.Name == QLatin1String("PasswordEncrypted"))
                continue;
            EXPECT_EQ(GetPropValue(&actual, info, false), GetPropValue(&expected, info, false))
                << info.Name.toStdString();
        }
        ASSERT_EQ(actual.SearchLines()->Count(), expected.SearchLines()->Count());
        for (int i = 0; i < expected.SearchLines()->Count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(actual.SearchLines()->Strings(i), expected.SearchLines()->Strings(i));
            const TSearchLine* want = expected.SearchLine(i);
            const TSearchLine* got = actual.SearchLine(i);
            ASSERT_NE(want, nullptr);
            ASSERT_NE(got, nullptr);
            for (int p = 0; p < want->AllPropertyCount(); ++p) {
                const TPropInfo& info = *want->AllProperty(p)->PropInfo;
                EXPECT_EQ(GetPropValue(got, info, false), GetPropValue(want, info, false)) << info.Name.toStdString();
            }
        }
    }

    std::vector<Credential> credentials;
};

} // namespace scribane::testing
