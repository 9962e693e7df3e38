#pragma once

#include <QString>

// The n-th of a run of distinct valid ISBN-13s: "978", n in nine digits,
// then the check digit.
inline QString sampleISBN(int n)
{
    const QString twelve = QStringLiteral("978%1").arg(n, 9, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve[i].digitValue() * (i % 2 ? 3 : 1);
    return twelve + QString::number((10 - sum % 10) % 10);
}
