#pragma once
// TSettings: this program's job settings. The six options it adds come after
// the search lines in the settings file.

#include "jobmodel/settings_with_list.h"

namespace scribane {

struct TLegacyStreamContext;

class TSettings : public TSettingsBaseWithList {
    Q_OBJECT
    Q_CLASSINFO("CurrentApplicationID", "qvaScribane")
    Q_PROPERTY(QString FilterFileName READ FilterFileName WRITE SetFilterFileName)
    Q_PROPERTY(bool InsideFieldCodes READ InsideFieldCodes WRITE SetInsideFieldCodes)
    Q_PROPERTY(bool FirstOnly READ FirstOnly WRITE SetFirstOnly)
    Q_PROPERTY(bool ForceSave READ ForceSave WRITE SetForceSave)
    Q_PROPERTY(bool UpdateFieldCodes READ UpdateFieldCodes WRITE SetUpdateFieldCodes)
    Q_PROPERTY(qint32 ReadOnlyRecommend READ ReadOnlyRecommend WRITE SetReadOnlyRecommend)

public:
    // The extension the main window gives its settings files.
    static QString DefaultExtension() { return QStringLiteral(".SBJ"); }
    // Glyphmatch and Perl lines are allowed in bits 3, 4 and 7 to 13.
    static constexpr int PatternsAllowedRanges = 16280;

    Q_INVOKABLE explicit TSettings(QObject* AOwner = nullptr, const QString& ADefaultExt = DefaultExtension());

    QString FilterFileName() const { return FFilterFileName; }
    void SetFilterFileName(const QString& AValue) { FFilterFileName = AValue; }
    bool InsideFieldCodes() const { return FInsideFieldCodes; }
    void SetInsideFieldCodes(bool AValue) { FInsideFieldCodes = AValue; }
    bool FirstOnly() const { return FFirstOnly; }
    void SetFirstOnly(bool AValue) { FFirstOnly = AValue; }
    bool ForceSave() const { return FForceSave; }
    void SetForceSave(bool AValue) { FForceSave = AValue; }
    bool UpdateFieldCodes() const { return FUpdateFieldCodes; }
    void SetUpdateFieldCodes(bool AValue) { FUpdateFieldCodes = AValue; }
    qint32 ReadOnlyRecommend() const { return FReadOnlyRecommend; }
    void SetReadOnlyRecommend(qint32 AValue) { FReadOnlyRecommend = AValue; }

    bool forceSaveChecked() const override { return FForceSave; }
    int ourPatternsAllowedRanges() const override { return PatternsAllowedRanges; }
    // The format version of this settings class (nothing asks for it).
    static int SettingsFormatVersion() { return 26; }

    static QString str(int i);

    // The options and the search lines, then find texts too long for Word,
    // which become wildcard phrases (job_validation_long_lines.cpp).
    void validate(bool interactive) override;

    // Reads the "TSettings" data of a settings file in the binary component
    // form, its search lines included (legacy_stream.cpp).
    void readData(TLegacyStreamContext& AContext);

protected:
    // Settings files of older versions: the component stream
    // (legacy_stream.cpp) and the XML form, whose "SearchLine" elements at any
    // depth become lines in document order (legacy_xml_header.cpp).
    void loadComponentStream(const QByteArray& AData) override;
    void loadXMLHeader(const XmlDocument& ADoc) override;
    void DoNodeLoaded(const XmlNode* ANode) override;

private:
    bool FUpdateFieldCodes = false;
    bool FFirstOnly = false;
    bool FForceSave = false;
    qint32 FReadOnlyRecommend = 0;
    QString FFilterFileName;
    bool FInsideFieldCodes = false;
};

// Registers TSettings and TSearchLine by name, with the settings classes'
// name tables and the Word argument-set classes a line's formatting names. Called once at start-up; calling it again does nothing more.
void RegisterJobModelClasses();

} // namespace scribane
