#pragma once

#include <QtGlobal>

// The length of the well-formed multi-byte UTF-8 sequence at p (n bytes
// left), or 0 for a malformed one (overlong, surrogate, beyond U+10FFFF, cut
// short). The readers of outside text share this one rule.
inline int utf8SequenceLength(const uchar *p, qsizetype n)
{
    const uchar b = p[0];
    int length = 0;
    uchar low = 0x80; // bounds of the second byte, against overlong forms,
    uchar high = 0xBF; // surrogates and code points beyond U+10FFFF
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (n < length || p[1] < low || p[1] > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}
