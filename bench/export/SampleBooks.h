#pragma once

// The books and the memory probe the spreadsheet benchmarks share.

#include "model/BookMetadata.h"

#include <QFile>
#include <QList>

#include <malloc.h>

inline BookMetadata sampleBook(int i)
{
    BookMetadata book;
    book.title = QStringLiteral("Collected Essays on Things, Volume %1").arg(i);
    book.subtitle = QStringLiteral("With Notes & Commentary");
    book.authors = {{QStringLiteral("Ilse"), QStringLiteral("Brandt")},
                    {QStringLiteral("Jo"), QStringLiteral("Müller")}};
    book.publisher = QStringLiteral("Verlag am See");
    book.place = QStringLiteral("Zürich");
    book.publicationYear = 1950 + i % 70;
    book.numberOfPages = QStringLiteral("xii, 320");
    book.isbn = QStringLiteral("978%1").arg(i, 10, 10, QLatin1Char('0'));
    book.url = QStringLiteral("https://example.org/books/%1").arg(i);
    book.tags = {QStringLiteral("Philosophy"), QStringLiteral("Essays")};
    return book;
}

inline QList<BookMetadata> booksOf(BookMetadata (*make)(int), int first, int count)
{
    QList<BookMetadata> books;
    books.reserve(count);
    for (int i = first; i < first + count; ++i)
        books.append(make(i));
    return books;
}

inline QList<BookMetadata> sampleBooks(int first, int count)
{
    return booksOf(sampleBook, first, count);
}

// Peak resident memory (VmHWM) in bytes, after resetting it when asked.
// Freed heap memory is given back first: left resident, it would be reused
// unseen and hide what the work allocates.
inline qint64 peakResident(bool reset)
{
    if (reset) {
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}
