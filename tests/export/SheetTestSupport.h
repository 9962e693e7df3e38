#pragma once

// Helpers shared by the spreadsheet tests: books, and the public readers
// (python3-openpyxl, unzip, LibreOffice) that check what we write.

#include "TestFiles.h"
#include "model/BookMetadata.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace SheetTest {

inline BookMetadata book(const QString &title, const QString &isbn)
{
    BookMetadata b;
    b.title = title;
    b.isbn = isbn;
    return b;
}

using TestFiles::readFile;
using TestFiles::writeFile;

struct ProcessResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A process that outlives the timeout is killed and gives exit code -1.
inline ProcessResult run(const QString &program, const QStringList &arguments,
                         int timeoutMs = 120000)
{
    QProcess process;
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// The first Python that imports openpyxl: Debian's module lives with the
// system interpreter, which another python3 earlier on PATH may hide.
inline QString pythonWithOpenpyxl()
{
    static const QString found = [] {
        for (const QString &candidate :
             {QStringLiteral("/usr/bin/python3"),
              QStandardPaths::findExecutable(QStringLiteral("python3"))}) {
            if (!candidate.isEmpty()
                && run(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")})
                        .exitCode
                    == 0)
                return candidate;
        }
        return QString();
    }();
    return found;
}

inline bool hasOpenpyxl()
{
    return !pythonWithOpenpyxl().isEmpty();
}

inline bool hasUnzip()
{
    return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty();
}

inline QString libreOffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

inline const char *noLibreOffice =
    "LibreOffice (soffice) is not installed; scripts/bootstrap installs libreoffice-calc-nogui";

// The first sheet of the workbook at path as LibreOffice converts it to CSV
// (UTF-8, comma, double quotes). LibreOffice runs headless with a profile of
// its own, so that tests running side by side do not share one, and is
// stopped after two minutes.
inline ProcessResult libreOfficeCSV(const QString &path)
{
    QTemporaryDir work;
    const QString profile =
        QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    ProcessResult result = run(libreOffice(),
                               {QStringLiteral("-env:UserInstallation=") + profile,
                                QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                QStringLiteral("--outdir"), work.path(), path},
                               120000);
    if (result.exitCode == 0)
        result.out = readFile(work.filePath(QFileInfo(path).completeBaseName() + ".csv"));
    return result;
}

// Runs a python3 script with the given arguments; its stdout on success.
inline ProcessResult python(const QString &script, const QStringList &arguments = {})
{
    return run(pythonWithOpenpyxl(), QStringList {QStringLiteral("-c"), script} + arguments);
}

// Every cell of the first sheet as openpyxl reads it: one line per row,
// values as repr() joined by "|".
inline const char *dumpFirstSheet = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
for row in ws.iter_rows(values_only=True):
    print("|".join(repr(v) for v in row))
)";

} // namespace SheetTest
