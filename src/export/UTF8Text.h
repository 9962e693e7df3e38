#pragma once

#include "model/UTF8Sequence.h"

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
