#pragma once
// TDefaultFormData: what the main window remembers for the user between
// runs: the recent-file list, the interface language, whether the tip strip
// shows at start-up and the next tip. One object per process, kept in the
// program's per-user file registry ("application.info").

#include "persistence/serializable_object.h"

namespace scribane {

class TDefaultFormData : public TSerializableObject {
    Q_OBJECT
    // The recent-file list as text: one full file name a line, most recent
    // first.
    Q_PROPERTY(QString RecentFiles READ RecentFiles WRITE SetRecentFiles)
    Q_PROPERTY(QString Language READ Language WRITE SetLanguage)
    Q_PROPERTY(bool ShowTips READ ShowTips WRITE SetShowTips)
    Q_PROPERTY(int CurrentTip READ CurrentTip WRITE SetCurrentTip)

public:
    Q_INVOKABLE explicit TDefaultFormData(QObject* AOwner = nullptr);
    int ClassVersion() const override { return 1; }

    QString RecentFiles() const { return FRecentFiles; }
    void SetRecentFiles(const QString& AValue) { FRecentFiles = AValue; }
    QString Language() const { return FLanguage; }
    void SetLanguage(const QString& AValue) { FLanguage = AValue; }
    bool ShowTips() const { return FShowTips; }
    void SetShowTips(bool AValue) { FShowTips = AValue; }
    int CurrentTip() const { return FCurrentTip; }
    void SetCurrentTip(int AValue) { FCurrentTip = AValue; }

private:
    QString FRecentFiles;
    QString FLanguage;
    bool FShowTips = false;
    int FCurrentTip = 0;
};

// Makes the class known to the serializer (done once at start; repeating it
// does no harm). The per-user file registry must know the class before it
// is read, or the stored record would not be found again.
void RegisterDefaultFormData();

} // namespace scribane
