#pragma once
// The SharePoint log-in dialog: the user enters or corrects the address, user
// name and password of a SharePoint object's working address and can test
// them (a forced log-on). Main thread only.
//
// OK is refused, with the problems listed, while a field is missing or the
// address starts with neither "\\", "http://" nor "https://". When it closes
// with OK the address gets "http://" where it has no protocol and becomes the
// object's working address with the user name and password; the password
// never shows in an address (it moves into the credential store).

#include "foundation/context/base_form.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace scribane {

class TEasySharePoint;

class TfrmSharePointAuth : public TBaseForm {
    Q_OBJECT

public:
    explicit TfrmSharePointAuth(QWidget* AOwner = nullptr);
    ~TfrmSharePointAuth() override;

    // Shows the dialog on `ASharePoint` (its work events show in the status
    // line meanwhile); true when it closed with OK.
    bool Execute(TEasySharePoint& ASharePoint, const QString& GreetingMessage);

    // The problems of the fields, one line each ending in CR LF; true when
    // there are none.
    bool CheckFields(QString& AProblems) const;
    // "http://" for an address without "://": in place of its first "\\",
    // else in front.
    void NormalizeUrl();

    void btnTestClick();

    QLabel* lblMessage = nullptr;
    QLabel* lblUserName = nullptr;
    QLineEdit* edtUserName = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLabel* lblUrl = nullptr;
    QLineEdit* edtUrl = nullptr;
    QPlainTextEdit* Label1 = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnTest = nullptr;

protected:
    // OK closes only with correct fields (FormCloseQuery); Cancel and the
    // close box always close.
    void done(int result) override;

private:
    void ApplyToSharePoint();

    TEasySharePoint* FSharePoint = nullptr;
};

} // namespace scribane
