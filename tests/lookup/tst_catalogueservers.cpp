/*
 * Checks that CatalogueServers::fromEnvironment takes the Open Library address from
 * VARNELO_OPENLIBRARY_URL only when it is an http or https address with a host, and otherwise
 * keeps the public server. Each row also sets VARNELO_BNE_URL, to show that each variable is read
 * on its own and that ndl keeps its default.
 */
#include "lookup/CatalogueServers.h"

#include <QTest>

// The catalogue base addresses the application takes from its environment.
class TestCatalogueServers : public QObject
{
    Q_OBJECT

private slots:
    void fromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("used");
        const QString publicServer = QStringLiteral("https://openlibrary.org");
        QTest::newRow("loopback") << QByteArray("http://127.0.0.1:8123")
                                  << QStringLiteral("http://127.0.0.1:8123");
        QTest::newRow("https") << QByteArray("https://books.example")
                               << QStringLiteral("https://books.example");
        QTest::newRow("other scheme") << QByteArray("ftp://books.example") << publicServer;
        QTest::newRow("no host") << QByteArray("http://") << publicServer;
        QTest::newRow("not an address") << QByteArray("books example") << publicServer;
        QTest::newRow("empty") << QByteArray() << publicServer;
    }

    void fromEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, used);
        qputenv("VARNELO_OPENLIBRARY_URL", value);
        qputenv("VARNELO_BNE_URL", "http://127.0.0.1:9");
        const CatalogueServers servers = CatalogueServers::fromEnvironment();
        // Both variables are removed before any comparison, because a failing QCOMPARE returns at
        // once and would leave them set for the next row.
        qunsetenv("VARNELO_OPENLIBRARY_URL");
        qunsetenv("VARNELO_BNE_URL");
        QCOMPARE(servers.openLibrary.toString(), used);
        QCOMPARE(servers.bne.toString(), QStringLiteral("http://127.0.0.1:9"));
        QCOMPARE(servers.ndl, CatalogueServers().ndl);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueServers)
#include "tst_catalogueservers.moc"
