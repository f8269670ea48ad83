/*
 * Looks up the class registered as "TSettings" and reads its "CurrentApplicationID" class info.
 * The value is matched against "qva" followed by each application's name. A null class, a missing
 * meta-object, a missing entry or an unmatched value gives qvaCurrent.
 */
#include "persistence/settings_class.h"

#include <QMetaClassInfo>

namespace scribane {

const TClassInfo* GetSettingsClass()
{
    return FindClass(QStringLiteral("TSettings"));
}

TQuorvelApplication CurrentApplicationID(const TClassInfo* ASettingsClass)
{
    const QMetaObject* meta = ASettingsClass ? ASettingsClass->MetaObject : nullptr;
    if (!meta)
        return qvaCurrent;
    const int at = meta->indexOfClassInfo("CurrentApplicationID");
    if (at < 0)
        return qvaCurrent;
    const QString name = QString::fromLatin1(meta->classInfo(at).value());
    // Each enumerator from 0 to QuorvelApplicationCount - 1 is tried in order, and the first whose
    // prefixed name equals the class info wins.
    for (int i = 0; i < QuorvelApplicationCount; ++i) {
        const auto application = static_cast<TQuorvelApplication>(i);
        if (name == QStringLiteral("qva") + ApplicationName(application))
            return application;
    }
    return qvaCurrent;
}

TQuorvelApplication ActualApplicationID(const TClassInfo* ASettingsClass, TQuorvelApplication AApplicationID)
{
    return AApplicationID == qvaCurrent ? CurrentApplicationID(ASettingsClass) : AApplicationID;
}

} // namespace scribane
