#pragma once
// A path on a WebDAV server in the one form the program keeps, compares and
// sends: every segment percent-encoded exactly once. Only letters, digits,
// "-._~", "!$&'()*+,;=" and ":@" stand as they are; every other character
// is sent as the percent escapes of its UTF-8 bytes.
//
// Texts enter it in two ways and are never encoded twice:
// - as written (an address typed, read from a settings file or built by
//   the program): "%" with two hexadecimal digits is an escape, any other
//   character is itself ("Shared Documents" and "Shared%20Documents" are
//   one folder; "100%.docx" is the file "100%.docx");
// - as a name (a file or folder name listed by the server, a segment the
//   program adds): every character is itself.

#include <QString>
#include <QStringList>

namespace scribane::platform {

class RemotePath {
public:
    RemotePath() = default;
    // An http(s) address as written (user information, parameters and
    // bookmark dropped); invalid without such a scheme or a host.
    static RemotePath fromUrl(const QString& url);
    // A UNC name ("\\host@SSL@8443\lib\a b.docx"); invalid without "\\" and
    // a host.
    static RemotePath fromUnc(const QString& unc);

    bool isValid() const { return !FHost.isEmpty(); }
    bool isHttps() const { return FHttps; }
    QString host() const { return FHost; }
    // 0 for the scheme's default port.
    int port() const { return FPort; }

    // The decoded names of the path, from the server's root; the last one is
    // empty for a path ending with "/".
    const QStringList& names() const { return FNames; }
    // The last name, decoded ("a b.docx").
    QString fileName() const;
    // The path as sent ("/Shared%20Documents/a%20b.docx").
    QString encodedPath() const;
    // "https://host:port/Shared%20Documents/a%20b.docx".
    QString url() const;
    // "\\host@SSL@port\Shared%20Documents\a%20b.docx".
    QString unc() const;

    // This folder's entry of the given name (a name, not a path).
    RemotePath child(const QString& name) const;

private:
    bool FHttps = false;
    QString FHost;
    int FPort = 0;
    QStringList FNames;
};

// One name as sent in a path ("a b.docx" gives "a%20b.docx").
QString encodePathName(const QString& name);
// A path as written, in the form it is sent: escapes read once, every
// character that needs it encoded ("/a b/100%.docx" and "/a%20b/100%25.docx"
// both give "/a%20b/100%25.docx").
QString encodedPathAsWritten(const QString& path);
// A segment as written, decoded: escapes read, other characters kept.
QString decodePathAsWritten(const QString& text);

// The form an address is shown in (rows, reports, the queue of a job), as
// a browser's address bar shows it: every name decoded, but for what would
// read otherwise when the text is read back as written: "%" before two
// hexadecimal digits, "#", "?", "/", "\" and control characters stay
// escaped ("a b/100%.docx", "a %2520 %23.docx" for the name "a %20 #.docx").
QString shownPathName(const QString& name);
// A path as written, in the shown form; "/" separates, a trailing "/" is
// kept.
QString shownPathAsWritten(const QString& path);

} // namespace scribane::platform
