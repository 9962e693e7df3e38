#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The bytes as UTF-8 text, or nullopt when any sequence is malformed
// (overlong, surrogate, cut short). A leading byte order mark stays in the
// text as U+FEFF, where Qt would otherwise drop it unseen.
std::optional<QString> strictUTF8(const QByteArray &bytes);

// Whether strictUTF8 would take the bytes, without building the text.
bool isStrictUTF8(QByteArrayView bytes);

// The length of the well-formed multi-byte sequence at p (n bytes left), or
// 0 for a malformed one (overlong, surrogate, beyond U+10FFFF, cut short).
int utf8SequenceLength(const uchar *p, qsizetype n);
