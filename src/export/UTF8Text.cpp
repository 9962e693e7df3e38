/*
 * Checks and decodes UTF-8 strictly. strictUTF8 decodes the whole buffer in one call with Qt's
 * decoder and gives nothing when the decoder reports any error. isStrictUTF8 checks bytes without
 * building a string: it skips ASCII runs a word at a time and hands each non-ASCII sequence to
 * utf8SequenceLength.
 */
#include "export/UTF8Text.h"

#include <QStringDecoder>

#include <cstring>

std::optional<QString> strictUTF8(const QByteArray &bytes)
{
    // Stateless suits the single call over the whole buffer, and ConvertInitialBom keeps a leading
    // BOM as U+FEFF.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::ConvertInitialBom
                               | QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isStrictUTF8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII thirty-two bytes at a time, then eight.
        if (n - i >= 32) {
            quint64 words[4];
            // memcpy reads the words without any alignment requirement on the buffer.
            std::memcpy(words, p + i, 32);
            // The mask keeps the top bit of every byte, so a zero result means all 32 bytes are
            // ASCII; otherwise the shorter checks below find the first non-ASCII byte.
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) == 0) {
                i += 32;
                continue;
            }
        }
        if (n - i >= 8) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int length = utf8SequenceLength(p + i, n - i);
        // A length of 0 marks a sequence the check rejects; any other length is skipped whole.
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}
