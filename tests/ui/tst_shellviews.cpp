/*
 * Qt Test cases for the about window, the help view and the tip section, built on fake lookup,
 * browser and accessibility helpers. The about tests each build their own FakeLookupService and
 * ScanSession, and give the session a ranked AchievementTracker only when rank display is under
 * test. The two tip tests first seed the shared system clipboard, so they can check that the
 * section replaces what was there before.
 */
#include "AccessibleTree.h"
#include "FakeLookupService.h"
#include "RecordingBrowser.h"
#include "SampleISBN.h"
#include "ui/AboutView.h"
#include "ui/HelpView.h"
#include "ui/PayPalTipSection.h"

#include "model/ScanSession.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

// Collects the text of every descendant QLabel that is not hidden and not empty, so that tests
// count only the text a user would read.
QStringList labelTexts(const QWidget &view)
{
    QStringList texts;
    for (const QLabel *label : view.findChildren<QLabel *>())
        if (!label->isHidden() && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

// Thresholds 1, 10 and 50. Per the data rows, a count shows the highest rank it reaches: 10 gives
// Collector, and 0 gives nothing.
QList<Rank> ranks()
{
    return {{1, u"Reader"_qs, u"One book."_qs},
            {10, u"Collector"_qs, u"Ten books."_qs},
            {50, u"Librarian"_qs, u"Fifty books."_qs}};
}

// Distinct valid ISBN-13 texts.
QStringList isbns(int count)
{
    QStringList list;
    // A count of 0 yields an empty list, so nothing gets recorded.
    for (int n = 0; n < count; ++n)
        list << sampleISBN(n);
    return list;
}

} // namespace

class TestShellViews : public QObject
{
    Q_OBJECT

private slots:
    void rankFollowsTheCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        // A count below the lowest threshold must leave the rank line empty, not show a
        // placeholder.
        QTest::newRow("below the first") << 0 << QString();
        QTest::newRow("exactly one") << 1 << u"Rank: Reader"_qs;
        QTest::newRow("at ten") << 10 << u"Rank: Collector"_qs;
        QTest::newRow("the highest") << 50 << u"Rank: Librarian"_qs;
    }

    void rankFollowsTheCount()
    {
        QFETCH(int, count);
        QFETCH(QString, shown);
        AchievementTracker tracker(std::nullopt, ranks());
        FakeLookupService lookup;
        ScanSession session(std::nullopt, &tracker, lookup);
        AboutView about(session, {});
        // No books have been recorded yet, so no rank is shown.
        QCOMPARE(about.rankTitleText(), QString());
        // Recording after the view is built checks that the rank title updates live and not just
        // when the window is created.
        tracker.record(isbns(count)); // while the window is open
        QCOMPARE(about.rankTitleText(), shown);
        // Showing or hiding the rank line must not change the fixed width.
        QCOMPARE(about.width(), AboutView::fixedWidth);
    }

    // The icon is a picture only; the name follows in text. As a window the
    // view is still named by its title.
    void aboutIconIsOffTheAccessibilityTree()
    {
        FakeLookupService lookup;
        ScanSession session(std::nullopt, nullptr, lookup);
        AboutView about(session, {});
        about.setWindowTitle(u"About Varnelo"_qs);
        const QList<QLabel *> icons = pictures(&about, 128);
        // Exactly one such picture label is expected; the check below depends on it.
        QCOMPARE(icons.size(), 1);
        const QObjectList tree = accessibleTree(&about);
        QVERIFY(!tree.contains(icons.first()));
        QVERIFY(!tree.isEmpty());
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&about);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), u"About Varnelo"_qs);
    }

    void versionAndCopyright()
    {
        FakeLookupService lookup;
        ScanSession session(std::nullopt, nullptr, lookup);
        QCOMPARE(AboutView::versionText({}), u"Version ? (?)"_qs);
        QCOMPARE(AboutView::versionText({u"1.2"_qs, u"34"_qs, {}}), u"Version 1.2 (34)"_qs);
        // With no tracker there is no current rank.
        QVERIFY(!AboutView::currentRank(nullptr));

        AboutView without(session, {u"1.0"_qs, u"1"_qs, QString()});
        AboutView with(session, {u"1.0"_qs, u"1"_qs, u"Copyright <b>test</b>"_qs});
        QCOMPARE(labelTexts(with).size(), labelTexts(without).size() + 1);
        QVERIFY(labelTexts(with).contains(u"Copyright <b>test</b>"_qs));
        QVERIFY(labelTexts(with).contains(
            u"Book data from:\nOpen Library (Internet Archive): worldwide\nNational Diet Library "
            "(NDL Search): Japan\nDeutsche Nationalbibliothek: Germany\nBibliothèque nationale "
            "de France (Licence Ouverte): France\nBiblioteca Nacional de España: Spain"_qs));
    }

    void aboutIsFixedWidthAndGrowsInHeight()
    {
        FakeLookupService lookup;
        ScanSession session(std::nullopt, nullptr, lookup);
        AboutView shortOne(session, {u"1.0"_qs, u"1"_qs, u"©"_qs});
        AboutView longOne(session,
                          {u"1.0"_qs, u"1"_qs, QString(u"A very long copyright "_qs).repeated(40)});
        // The windows are shown so that layouts settle before sizes are compared.
        shortOne.show();
        longOne.show();
        QCOMPARE(longOne.width(), 560);
        QCOMPARE(longOne.minimumWidth(), 560);
        QCOMPARE(longOne.maximumWidth(), 560);
        QVERIFY(longOne.height() > shortOne.height() + 40);
        QCOMPARE(longOne.height(), longOne.heightForWidth(560)); // never cut
    }

    void helpColumnAndMinimumSize()
    {
        HelpView help;
        QCOMPARE(help.minimumSize(), QSize(420, 360));
        const QStringList texts = labelTexts(help);
        QCOMPARE(texts.first(), u"Varnelo Help"_qs);
        QVERIFY(texts.contains(u"Varnelo asks for your email address once, because Open Library "
                               "asks every app to send one. Change it in Settings (Ctrl+,)."_qs));
        // Eleven visible texts in all, with the title first.
        QCOMPARE(texts.size(), 11);

        help.resize(900, 400);
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QCOMPARE(help.column()->width(), HelpView::columnWidth);
        const int left = help.column()->x();
        // geometry().right() is x + width − 1, hence the extra −1. At a width of 900 the column is
        // centred, so the two margins differ by at most one pixel of odd remainder.
        const int right = help.viewport()->width() - help.column()->geometry().right() - 1;
        QVERIFY(qAbs(left - right) <= 1);
        // A height of 400 is shorter than the content, so the scroll range is positive.
        QVERIFY(help.verticalScrollBar()->maximum() > 0); // lower than the content

        help.resize(430, 400);
        // QTRY is used because the column width settles only after the resize is processed.
        QTRY_VERIFY(help.column()->width() < HelpView::columnWidth);
    }

    void tipCopiesAndOpens()
    {
        // The clipboard is seeded with HTML and a custom format so that the test can prove copying
        // replaces the whole mime data.
        auto *data = new QMimeData;
        data->setHtml(u"<b>old</b>"_qs);
        data->setData(u"application/x-other"_qs, "old");
        QGuiApplication::clipboard()->setMimeData(data);

        PayPalTipSection tip(u"tips@varnelo.example"_qs, QUrl(u"https://pay.example/"_qs));
        QCOMPARE(tip.copyButton()->text(), u"Copy address"_qs);
        RecordingBrowser browser;
        // One click on the open button both copies the address and opens the URL.
        QTest::mouseClick(tip.openButton(), Qt::LeftButton);

        QCOMPARE(browser.opened, (QList<QUrl> {QUrl(u"https://pay.example/"_qs)}));
        QCOMPARE(tip.copyButton()->text(), u"Copied"_qs);
        const QMimeData *now = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(now->text(), u"tips@varnelo.example"_qs);
        QVERIFY(!now->hasHtml());
        QVERIFY(!now->hasFormat(u"application/x-other"_qs));
    }

    void tipStaysCopiedWhenTheSiteCannotBeOpened()
    {
        QGuiApplication::clipboard()->setText(u"old"_qs);
        // An empty URL stands for a site that cannot be opened; the address must still be copied.
        PayPalTipSection tip(u"tips@varnelo.example"_qs, QUrl());
        tip.openPayPal();
        QVERIFY(tip.copied());
        QCOMPARE(QGuiApplication::clipboard()->text(), u"tips@varnelo.example"_qs);
    }
};

QTEST_MAIN(TestShellViews)
#include "tst_shellviews.moc"
