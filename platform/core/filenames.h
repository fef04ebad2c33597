// File names as the system has them, carried through QString without loss.
//
// A Linux file name is a string of bytes, usually but not always UTF-8. Qt
// decodes names lossily (every byte that is not valid UTF-8 becomes U+FFFD),
// so a name decoded by Qt may no longer name its file. Here valid UTF-8
// decodes as usual and each byte that is not part of valid UTF-8 becomes a
// lone low surrogate, U+DC80 + (byte - 0x80), which decoded text can never
// hold; encoding gives the very same bytes back. Every name that reaches
// open(), rename() or a directory listing goes through NativeFileName.
#pragma once

#include <QByteArray>
#include <QString>

class QUrl;

// A name from the system (a command-line argument, a directory entry), kept
// exactly.
QString FileNameFromNative(const QByteArray &native);

// The system's bytes for a name. Empty, with errno set, when the name cannot
// name a file: empty or holding NUL (ENOENT), or holding a surrogate that is
// neither paired nor one of the escapes above (EILSEQ).
QByteArray NativeFileName(const QString &name);

// The local file a dropped or pasted URL names, kept exactly (the URL's
// percent-encoded bytes are the name's bytes); empty when the URL names no
// local file.
QString FileNameFromUrl(const QUrl &url);

// The name as Qt's own widgets show it: each escaped byte as U+FFFD.
QString DisplayFileName(const QString &name);

// The real name of a file chosen in Qt's file dialog, which knows names
// only as it shows them. A path part that shows U+FFFD is matched against
// its folder's entries and replaced by the one entry that shows the same;
// other parts are taken as they are. Raises EFOpenError naming the file
// when no entry or more than one matches: the name cannot be carried, and
// guessing could open or write another file.
QString FileNameFromDialog(const QString &shown);
