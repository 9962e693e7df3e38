/*
 * Helpers shared by the fuzz targets: a one-time Qt application setup, conversion of fuzzer input
 * into QByteArray, writing bytes to a scratch folder, aborting on a failed property, and a fixed
 * pair of sample books. The setup points Qt's data and config locations into that process-local
 * temporary folder. The scratch folder is created lazily by whichever helper first needs it.
 */
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace Fuzz {
namespace {

QTemporaryDir &scratch()
{
    // Created on first call and removed when the program exits.
    static QTemporaryDir dir;
    return dir;
}

} // namespace

void initialise()
{
    // Made once and kept to the end: destroying it among the exit handlers
    // would run after Qt's own globals are gone.
    static QCoreApplication *app = nullptr;
    // Later calls return at once, so targets may call this on every input.
    if (app)
        return;
    // Static because QCoreApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "varnelo-fuzz";
    static char *argv[] = {name, nullptr};
    // Test mode and the two XDG variables are set before the application object exists, so it
    // resolves its standard paths inside the scratch folder.
    QStandardPaths::setTestModeEnabled(true);
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch().path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch().path() + QStringLiteral("/config")));
    app = new QCoreApplication(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Varnelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Varnelo"));
}

QByteArray bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString writeScratchFile(const QByteArray &bytes, const QString &name)
{
    const QString path = scratch().filePath(name);
    // An earlier file of the same name is removed first. A failed open and a short write both
    // abort the run.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail("cannot write the scratch file");
    return path;
}

void fail(const char *what)
{
    std::fprintf(stderr, "property failed: %s\n", what);
    // Aborting turns a broken property into a crash the fuzzer records, just as it records a real
    // crash.
    std::abort();
}

QList<BookMetadata> twoBooks()
{
    BookMetadata first;
    first.title = QStringLiteral("Der Process");
    first.authors = {AuthorName {QStringLiteral("Franz"), QStringLiteral("Kafka")}};
    first.isbn = QStringLiteral("9783150090886");
    BookMetadata second;
    // The second title holds a comma, double quotes, a semicolon and an equals sign, and it has no
    // authors.
    second.title = QStringLiteral("Tokyo, \"1964\"; =1+1");
    second.isbn = QStringLiteral("9784041002926");
    second.publisher = QStringLiteral("Kadokawa");
    return {first, second};
}

} // namespace Fuzz
