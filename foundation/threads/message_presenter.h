#pragma once
// The one place where message boxes and questions reach the screen. The
// message functions (messages.h) build a request; the installed presenter
// shows it and answers with the modal result of the button pressed. The
// program's presenter shows a QMessageBox; tests install one that answers
// from a script.

#include <QString>

#include <initializer_list>
#include <memory>

namespace scribane {

// The icon of a box: warning, error, information, confirmation, none.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };

class TMsgDlgButtons {
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn button : buttons)
            FBits |= bit(button);
    }
    bool contains(TMsgDlgBtn button) const { return (FBits & bit(button)) != 0; }
    bool isEmpty() const { return FBits == 0; }
    bool operator==(const TMsgDlgButtons&) const = default;

private:
    static unsigned bit(TMsgDlgBtn button) { return 1u << static_cast<unsigned>(button); }
    unsigned FBits = 0;
};

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrClose = 8;
inline constexpr int mrHelp = 9;
inline constexpr int mrAll = 12;
inline constexpr int mrNoToAll = 13;
inline constexpr int mrYesToAll = 14;

// The modal result that pressing `button` gives.
int modalResultOf(TMsgDlgBtn button);
// The button a box focuses first: OK, else Yes, else Retry, else the first
// button of the set (in the order of TMsgDlgBtn).
TMsgDlgBtn defaultButtonOf(const TMsgDlgButtons& buttons);

struct MessageRequest {
    TMsgDlgType type = TMsgDlgType::mtInformation;
    QString caption;
    QString text;
    TMsgDlgButtons buttons = {TMsgDlgBtn::mbOK};
    int helpContext = 0;
};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // Shows the box modally and returns the modal result of the button
    // pressed (mrCancel, or mrClose without a Cancel button, when it was closed).
    virtual int present(const MessageRequest& request) = 0;
};

// The presenter in force: a QMessageBox presenter unless another was installed.
std::shared_ptr<MessagePresenter> messagePresenter();
// Installs `presenter` (null: the QMessageBox presenter); returns the previous one.
std::shared_ptr<MessagePresenter> setMessagePresenter(std::shared_ptr<MessagePresenter> presenter);
// A presenter that shows QMessageBoxes.
std::shared_ptr<MessagePresenter> makeMessageBoxPresenter();

} // namespace scribane
