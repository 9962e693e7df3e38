/*
 * Each sample book starts from minimal, which sets only a title and an ISBN, and then fills the
 * fields its case needs; dozen gathers twelve such books in a fixed order. hostile adds characters
 * that cannot survive any of the export formats. runReader writes the bytes to a file and runs an
 * external program on it, and REQUIRE_READER skips a test when that program is not on PATH.
 */
#pragma once

// Books and helpers shared by the export writer tests: a list that exercises
// scripts, escaping, corporate authors and present-but-empty fields, and a
// way to run the public readers the files are checked with.

#include "model/BookMetadata.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace Samples {

// The given name comes first, then the family name.
inline AuthorName person(const QString &given, const QString &family)
{
    return {given, family};
}

// A corporate author is stored with an empty given name and the whole name in the family position.
inline AuthorName corporate(const QString &name)
{
    return {QString(), name};
}

// Title "Salt", the ISBN and nothing else.
inline BookMetadata minimal(const QString &title = QStringLiteral("Salt"),
                            const QString &isbn = QStringLiteral("9781234567897"))
{
    BookMetadata book;
    book.title = title;
    book.isbn = isbn;
    return book;
}

inline BookMetadata saltRoads()
{
    // Keeps minimal's default ISBN 9781234567897.
    BookMetadata book = minimal(QStringLiteral("Salt Roads"));
    book.authors = {person(QStringLiteral("Ada"), QStringLiteral("Moreno"))};
    book.publicationYear = 1999;
    return book;
}

// Every optional field present but empty.
inline BookMetadata emptyFields()
{
    // Uses ISBN 9780306406157, which the "Annual Report" book in dozen also uses, so the dozen
    // holds two books with the same ISBN.
    BookMetadata book = minimal(QStringLiteral("Blank Pages"), QStringLiteral("9780306406157"));
    book.subtitle = QString();
    book.publisher = QString();
    book.place = QString();
    book.numberOfPages = QString();
    book.url = QString();
    book.note = QString();
    return book;
}

// Twelve books. The first sets every field set anywhere in this file, and the others each stress
// one concern: scripts, markup characters, empty fields, length, braces or several authors.
inline QList<BookMetadata> dozen()
{
    QList<BookMetadata> books;

    BookMetadata full = minimal(QStringLiteral("The Salt Roads"));
    full.subtitle = QStringLiteral("A Novel");
    full.authors = {person(QStringLiteral("Ada"), QStringLiteral("Moreno")),
                    person(QStringLiteral("Bo"), QStringLiteral("Lind"))};
    full.publisher = QStringLiteral("Atelier Nord");
    full.place = QStringLiteral("Lyon");
    full.publicationYear = 1999;
    full.numberOfPages = QStringLiteral("320");
    // The query string's '&' must be escaped in XML output.
    full.url = QStringLiteral("https://example.org/books/salt?a=1&b=2");
    full.tags = {QStringLiteral("History"), QStringLiteral("Maps")};
    full.note = QStringLiteral("First edition.");
    books << full;

    BookMetadata society =
        minimal(QStringLiteral("Annual Report"), QStringLiteral("9780306406157"));
    // A corporate author listed ahead of a person, so writers handle a mix of both kinds in one
    // list.
    society.authors = {corporate(QStringLiteral("Example Society")),
                       person(QStringLiteral("Bo"), QStringLiteral("Lind"))};
    society.publicationYear = 2001;
    books << society;

    BookMetadata japanese =
        minimal(QStringLiteral("吾輩は猫である"), QStringLiteral("9784003101018"));
    japanese.authors = {person(QStringLiteral("漱石"), QStringLiteral("夏目"))};
    japanese.publisher = QStringLiteral("岩波書店");
    japanese.place = QStringLiteral("東京");
    japanese.publicationYear = 1905;
    // The page count is held as text in fullwidth digits, not as a number.
    japanese.numberOfPages = QStringLiteral("５４６");
    books << japanese;

    BookMetadata accents =
        minimal(QStringLiteral("Éléments de géométrie"), QStringLiteral("9782070360024"));
    accents.authors = {person(QStringLiteral("Jürgen"), QStringLiteral("Müller"))};
    accents.place = QStringLiteral("Zürich");
    accents.publisher = QStringLiteral("Éditions du Lac");
    accents.publicationYear = 1987;
    books << accents;

    BookMetadata marks =
        minimal(QStringLiteral("Salt & \"Sea\" <1>"), QStringLiteral("9781861972712"));
    marks.authors = {person(QStringLiteral("Seán"), QStringLiteral("O'Brien"))};
    marks.publisher = QStringLiteral("Smith & Sons <Ltd>");
    marks.note = QStringLiteral("It's \"quoted\" & <marked>");
    marks.tags = {QStringLiteral("Sea & salt")};
    books << marks;

    books << emptyFields();

    // Only a title and an ISBN: no authors, year or publisher.
    books << minimal(QStringLiteral("Untitled Notes"), QStringLiteral("9780262033848"));

    BookMetadata longNote = minimal(QStringLiteral("Long Note"), QStringLiteral("9780131103627"));
    longNote.authors = {person(QStringLiteral("Ada"), QStringLiteral("Moreno"))};
    // "Überlänge – " is 12 characters, so the note is 4,800 characters long, each repeat with
    // three non-ASCII characters.
    longNote.note = QStringLiteral("Überlänge – ").repeated(400);
    books << longNote;

    BookMetadata russian = minimal(QStringLiteral("Война и мир"), QStringLiteral("9785170906307"));
    russian.authors = {person(QStringLiteral("Лев"), QStringLiteral("Толстой"))};
    russian.place = QStringLiteral("Москва");
    russian.publicationYear = 2015;
    books << russian;

    BookMetadata greek = minimal(QStringLiteral("Οδύσσεια"), QStringLiteral("9789600312345"));
    greek.authors = {corporate(QStringLiteral("Όμηρος"))};
    books << greek;

    // A 10-digit ISBN, braces in both the title and the corporate author, and a page count with a
    // comma and roman numerals.
    BookMetadata braces = minimal(QStringLiteral("Sets {A}"), QStringLiteral("0306406152"));
    braces.authors = {corporate(QStringLiteral("{UN}"))};
    braces.numberOfPages = QStringLiteral("xii, 320");
    books << braces;

    // Three authors and three tags, for writers that join or repeat list values.
    BookMetadata many = minimal(QStringLiteral("Field Guide"), QStringLiteral("9780596007126"));
    many.subtitle = QStringLiteral("Birds of the Coast");
    many.authors = {person(QStringLiteral("Ada"), QStringLiteral("Moreno")),
                    person(QStringLiteral("Bo"), QStringLiteral("Lind")),
                    person(QStringLiteral("Cy"), QStringLiteral("Park"))};
    many.publicationYear = 2020;
    many.url = QStringLiteral("https://example.org/guide");
    many.tags = {QStringLiteral("Birds"), QStringLiteral("Coasts"), QStringLiteral("Guides")};
    books << many;

    return books;
}

// A book whose values hold MARC delimiters, noncharacters and an unpaired
// surrogate, none of which survive into XML, BibTeX or ISO 2709 values; its
// title reads "Bells and whistles" once they are gone.
inline BookMetadata hostile()
{
    // The lone surrogate is added as a separate QChar so that it stays unpaired inside the title.
    BookMetadata book =
        minimal(u"Bell\u001Ds \uFFFEand"_qs + QChar(0xDC00) + u"\u001F whistles\u001E\uFFFF"_qs,
                QStringLiteral("9780000000002"));
    book.authors = {person(QStringLiteral("Ada\u001D"), QStringLiteral("Mor\uFFFFeno"))};
    book.note = QStringLiteral("a\u001Eb\u001Fc");
    return book;
}

// What a public reader printed.
struct ReaderRun
{
    // Stays -1 when runReader returns early, so a check for exit code 0 fails.
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Writes data to a file named name in dir and runs program on it (arguments,
// then the file's path). Fails the test when the program cannot finish.
inline ReaderRun runReader(const QTemporaryDir &dir, const QString &program,
                           const QStringList &arguments, const QByteArray &data,
                           const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // If the file cannot be opened or the write is short, the program is never started and the
    // default run is returned.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    file.close();
    QProcess process;
    // The data file's path is always the last argument.
    process.start(program, arguments + QStringList {path});
    // Waits up to 60,000 ms; if the program has not finished by then, the default run with exit
    // code -1 is returned.
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace Samples

// Skips the test with a clear message when a public reader is not installed.
#define REQUIRE_READER(program)                                                                    \
    do {                                                                                           \
        if (QStandardPaths::findExecutable(QStringLiteral(program)).isEmpty())                     \
            QSKIP(program " is not installed (scripts/bootstrap installs it)");                    \
    } while (false)
