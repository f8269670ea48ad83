#pragma once
// The code page of a language file: from the cache file encodings.cfg beside
// the language files, by the fixed rule for the Arabic files, or found by the
// universal charset detector (uchardet); each answer is recorded in the cache.

#include "foundation/text/text_encoding.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace scribane {

// The detector's answer: charset name, Windows code page (0 plain ASCII,
// -1 not recognised) and language.
struct TCharsetInfo {
    QString Name;
    int CodePage = -1;
    QString Language;
};

// Runs the detector over `bytes` in one piece.
TCharsetInfo DetectCharset(const QByteArray& bytes);

// The encoding of language file `fileName`, or null when the file does not
// exist or detection failed. A byte-order mark names it at once. Unless
// `forceDetection`, a cached answer of 0 or more is returned at once (0: the
// legacy ANSI code page) while the file's size and time are those recorded
// with it; otherwise the file is detected anew.
TEncoding DetectCharacterEncoding(const QString& fileName, bool forceDetection);

// Drops the cached answer for `fileName` (after the file was replaced).
// Never raises: a failure is logged as a warning.
void ForgetCachedEncoding(const QString& fileName);

// The notice shown while a file is detected for the first time; the splash
// unit installs its own at start-up. Fallback: none (a console shows nothing).
struct TDetectionNoticeHooks {
    std::function<void(const QString& text)> show;
    std::function<void()> close;
};
TDetectionNoticeHooks SetDetectionNoticeHooks(TDetectionNoticeHooks hooks);

} // namespace scribane
