#pragma once
// The help and web commands: every help-menu item, help-panel label and
// about-box button carries a number in its "Tag" property, and
// handleHelpCommand turns that number into the help pages, a text file of the
// program folder, a page of the maker's web site or the support e-mail.
//
//   0 help contents      1 release notes        4 other products
//   6 product home page  7 maker's home page    8 support page
//   9 help index        10 mailing list        11 support e-mail
//  12 chat support page 13 languages page      14 tell a friend
//
// Any other number raises "for tag <n> of <name>: <class>".

#include "shell/periphery/support_email.h"

#include <QString>

#include <functional>

class QObject;

namespace scribane {

// Opens a target (a file or an address); the message is not used.
using TSpawnCallback = std::function<void(const QString& message, const QString& target)>;

// The "Tag" property of a control (0 when it has none).
int HelpTagOf(const QObject* control);
void SetHelpTag(QObject* control, int tag);

// Acts on the Tag of `Sender`: targets go to `spawn`; the support e-mail
// (Tag 11) is sent only when `getSupportInfo` is given.
void handleHelpCommand(QObject* Sender, const TSpawnCallback& spawn, const TGetSupportInfo& getSupportInfo);

} // namespace scribane
