#include "DarkPalette.h"
#include "DesktopFont.h"
#include "FocusKeys.h"
#include "JapaneseFont.h"
#include "SampleISBN.h"
#include "WindowWorld.h"
#include "ui/BookListModel.h"
#include "ui/BookListView.h"
#include "ui/BookRowDelegate.h"
#include "ui/RowMenu.h"
#include "ui/Style.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

BookMetadata found(const QString &isbn, const QString &title)
{
    BookMetadata metadata;
    metadata.isbn = isbn;
    metadata.title = title;
    return metadata;
}

// The list in a window between a field and a "Next" button, in that Tab
// order, as on the scanning screen.
struct ListWindow
{
    WindowWorld world;
    QWidget window;
    QLineEdit field {&window};
    BookListView list {world.session, world.announcer, world.motion, &window};
    QPushButton next {QStringLiteral("Next"), &window};
    BookListModel &model = *list.bookModel();
    QAbstractItemModelTester tester {&model};

    ListWindow()
    {
        field.setGeometry(0, 0, 400, 30);
        list.setGeometry(0, 30, 400, 300);
        next.setGeometry(300, 330, 100, 30);
        window.resize(400, 360);
        window.show();
    }

    QList<QUuid> add(int count)
    {
        QList<QUuid> ids;
        for (int n = 0; n < count; ++n) {
            world.session.add(sampleISBN(n));
            ids << world.session.books().last().id;
        }
        return ids;
    }
    void select(const QList<QUuid> &ids)
    {
        list.clearSelection();
        for (const QUuid &id : ids)
            list.selectionModel()->select(model.indexOf(id), QItemSelectionModel::Select);
    }
    QSet<QUuid> remaining() const
    {
        QSet<QUuid> ids;
        for (const ScannedBook &book : world.session.books())
            ids.insert(book.id);
        return ids;
    }
    void activate()
    {
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the window did not become active");
    }
    // A found book, two that no catalogue knows and one that is no valid
    // ISBN, in an active window, once every failed row has its "Retry";
    // nothing when they never get one.
    QList<QUuid> addFoundAndFailed()
    {
        world.lookup.answers.insert(sampleISBN(0), found(sampleISBN(0), "Use of Weapons"));
        world.lookup.answers.insert(sampleISBN(2), BookLookup::LookupError::invalidISBN());
        const QList<QUuid> ids = add(4);
        activate();
        const bool failed = QTest::qWaitFor(
            [&] { return retryButton(ids[1]) && retryButton(ids[2]) && retryButton(ids[3]); });
        return failed ? ids : QList<QUuid> {};
    }
    // "Use of Weapons", one that no catalogue knows, "Slow reading" and one
    // that is no valid ISBN, in an active window with the focus in the
    // field, once both failed rows have their "Retry"; nothing when they
    // never get one.
    QList<QUuid> addFailedBetweenFound()
    {
        world.lookup.answers.insert(sampleISBN(0), found(sampleISBN(0), "Use of Weapons"));
        world.lookup.answers.insert(sampleISBN(2), found(sampleISBN(2), "Slow reading"));
        world.lookup.answers.insert(sampleISBN(3), BookLookup::LookupError::invalidISBN());
        const QList<QUuid> ids = add(4);
        activate();
        field.setFocus();
        const bool done = QTest::qWaitFor([&] {
            return retryButton(ids[1]) && retryButton(ids[3])
                && model.index(2).data(BookListModel::TitleRole).toString() == u"Slow reading";
        });
        return done ? ids : QList<QUuid> {};
    }
    // count books that no catalogue knows, in an active window, once their
    // first rows have their "Retry"; nothing when they never get one.
    QList<QUuid> addFailed(int count)
    {
        const QList<QUuid> ids = add(count);
        activate();
        const bool failed =
            QTest::qWaitFor([&] { return retryButton(ids[0]) && retryButton(ids[1]); });
        return failed ? ids : QList<QUuid> {};
    }
    // Scrolls the list by pixels, as the wheel does.
    void scrollBy(int pixels)
    {
        QScrollBar *bar = list.verticalScrollBar();
        bar->setValue(bar->value() + pixels);
    }
    // Whether the row lies wholly in the list's visible area.
    bool inView(int row) const
    {
        return list.viewport()->rect().contains(list.visualRect(model.index(row)));
    }
    QPushButton *retryButton(const QUuid &id) const { return list.retryButton(id); }
    int height(int row) const { return list.visualRect(model.index(row)).height(); }
    // Where the row's first (0) or second (1) text is drawn, in the viewport:
    // the ISBN and the message of a failed row.
    QPoint onText(int row, int text) const
    {
        const QModelIndex index = model.index(row);
        const auto *delegate = qobject_cast<const BookRowDelegate *>(list.itemDelegate());
        const QRect box = delegate->texts(list.visualRect(index), index).at(text).box;
        return {box.left() + 3, box.center().y()};
    }
    // A click where the user clicks: on the widget under the point of the
    // viewport. Returns that widget.
    QWidget *clickAt(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint global = list.viewport()->mapToGlobal(at);
        QWidget *target = QApplication::widgetAt(global);
        if (target)
            QTest::mouseClick(target, Qt::LeftButton, modifiers, target->mapFromGlobal(global));
        return target;
    }
    QSet<QUuid> idsAt(const QList<QUuid> &ids, const QList<int> &rows) const
    {
        QSet<QUuid> set;
        for (int row : rows)
            set.insert(ids[row]);
        return set;
    }
};

// Counts the key presses that reach a widget.
struct KeyCounter : QObject
{
    explicit KeyCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        presses += event->type() == QEvent::KeyPress;
        return false;
    }
    int presses = 0;
};

} // namespace

class TestBookList : public QObject
{
    Q_OBJECT

private slots:
    // Rows go looking → failed → (Retry) looking → found, with the "Retry"
    // button only while failed.
    void rowsFollowLookups()
    {
        ListWindow window;
        window.world.lookup.holdAnswers = true;
        window.world.lookup.answers.insert(
            sampleISBN(0), BookLookup::LookupError::network(QStringLiteral("timed out")));
        const QUuid id = window.add(1).first();
        const QModelIndex row = window.model.index(0);
        QCOMPARE(row.data(BookListModel::RowKindRole).value<BookListModel::RowKind>(),
                 BookListModel::RowKind::looking);
        QTRY_COMPARE(window.world.lookup.heldCount(), 1);
        QVERIFY(window.world.lookup.release());
        QTRY_COMPARE(row.data(BookListModel::RowKindRole).value<BookListModel::RowKind>(),
                     BookListModel::RowKind::failed);
        QVERIFY(row.data(BookListModel::MessageRole).toString().contains("timed out"));

        QPushButton *retry = window.list.retryButton(id);
        QVERIFY(retry);
        QCOMPARE(retry->accessibleName(), "Retry looking up " + sampleISBN(0));
        window.world.lookup.answers.insert(sampleISBN(0), found(sampleISBN(0), "Found"));
        retry->click();
        QCOMPARE(row.data(BookListModel::RowKindRole).value<BookListModel::RowKind>(),
                 BookListModel::RowKind::looking);
        QVERIFY(!window.list.retryButton(id));
        QTRY_COMPARE(window.world.lookup.heldCount(), 1);
        QVERIFY(window.world.lookup.release());
        QTRY_COMPARE(row.data(BookListModel::TitleRole).toString(), QStringLiteral("Found"));
        QCOMPARE(window.world.lookup.asked.size(), 2);
    }

    void byline_data()
    {
        QTest::addColumn<QList<AuthorName>>("authors");
        QTest::addColumn<std::optional<QString>>("publisher");
        QTest::addColumn<std::optional<std::int64_t>>("year");
        QTest::addColumn<QString>("byline");
        QTest::newRow("all") << QList<AuthorName> {{"Given", "Family"}, {"", "Family"}}
                             << std::optional<QString>("Publisher")
                             << std::optional<std::int64_t>(1999)
                             << QString("Given Family, Family \u00B7 Publisher \u00B7 1999");
        QTest::newRow("nothing") << QList<AuthorName> {} << std::optional<QString>()
                                 << std::optional<std::int64_t>() << QString();
        QTest::newRow("year only") << QList<AuthorName> {} << std::optional<QString>()
                                   << std::optional<std::int64_t>(2001) << QString("2001");
        QTest::newRow("empty publisher dropped")
            << QList<AuthorName> {{"", "Solo"}} << std::optional<QString>("")
            << std::optional<std::int64_t>() << QString("Solo");
    }
    void byline()
    {
        QFETCH(QList<AuthorName>, authors);
        QFETCH(std::optional<QString>, publisher);
        QFETCH(std::optional<std::int64_t>, year);
        QFETCH(QString, byline);
        BookMetadata metadata;
        metadata.authors = authors;
        metadata.publisher = publisher;
        metadata.publicationYear = year;
        QCOMPARE(BookListModel::byline(metadata), byline);
    }

    // A catalogue title with markup and "&" is plain text everywhere.
    void titlesArePlainText()
    {
        ListWindow window;
        const QString title = QStringLiteral("<b>x</b> & Co");
        window.world.lookup.answers.insert(sampleISBN(0), found(sampleISBN(0), title));
        window.add(1);
        const QModelIndex row = window.model.index(0);
        QTRY_COMPARE(row.data(BookListModel::TitleRole).toString(), title);
        QCOMPARE(row.data(Qt::AccessibleTextRole).toString(), title);
        QMenu *menu = window.list.rowMenu(window.model.book(0).id, &window.list);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Edit…"));
        delete menu;
    }

    void removeFromRowMenu_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QList<int>>("removed");
        QTest::newRow("unselected row alone") << QList<int> {0, 2} << 1 << QList<int> {1};
        QTest::newRow("selected row takes the selection")
            << QList<int> {0, 2} << 2 << QList<int> {0, 2};
        QTest::newRow("no selection") << QList<int> {} << 3 << QList<int> {3};
    }
    void removeFromRowMenu()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, clicked);
        QFETCH(QList<int>, removed);
        ListWindow window;
        window.world.lookup.holdAnswers = true;
        const QList<QUuid> ids = window.add(4);
        QList<QUuid> selection;
        for (int row : selected)
            selection << ids[row];
        window.select(selection);
        QMenu *menu = window.list.rowMenu(ids[clicked], &window.list);
        menu->actions().at(1)->trigger();
        delete menu;
        QSet<QUuid> expected(ids.begin(), ids.end());
        for (int row : removed)
            expected.remove(ids[row]);
        QCOMPARE(window.remaining(), expected);
    }

    // The menu's rule: it keeps a selection that holds its row, else
    // selects the row alone; "Remove" takes what is selected then.
    void rowMenuRules()
    {
        const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
        QCOMPARE(RowMenu::rowsTaken({a, b}, a), (QSet<QUuid> {a, b}));
        QCOMPARE(RowMenu::rowsTaken({a, b}, b), (QSet<QUuid> {a, b}));
        QCOMPARE(RowMenu::rowsTaken({a, b}, c), QSet<QUuid> {c});
        QCOMPARE(RowMenu::rowsTaken({}, c), QSet<QUuid> {c});
    }

    // Where the Menu key's menu goes, for a row of 40 px at y 400 on a
    // screen 1000 px high and wide: as a mouse menu at the row's middle,
    // upwards beside the row only where the screen ends below, and on the
    // screen.
    void keyboardMenuPosition_data()
    {
        QTest::addColumn<QRect>("row");
        QTest::addColumn<QSize>("menu");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("room below")
            << QRect(100, 400, 400, 40) << QSize(150, 60) << QPoint(299, 419);
        QTest::newRow("the screen ends below: bottom at the row's")
            << QRect(100, 940, 400, 40) << QSize(150, 60) << QPoint(299, 920);
        QTest::newRow("the screen ends right")
            << QRect(700, 400, 400, 40) << QSize(150, 60) << QPoint(850, 419);
        QTest::newRow("taller than the screen above the row")
            << QRect(100, 940, 400, 40) << QSize(150, 990) << QPoint(299, 0);
    }
    void keyboardMenuPosition()
    {
        QFETCH(QRect, row);
        QFETCH(QSize, menu);
        QFETCH(QPoint, expected);
        QCOMPARE(RowMenu::keyboardPosition(row, menu, QRect(0, 0, 1000, 1000)), expected);
    }

    // A right click inside a selection keeps it and "Remove" takes all of
    // it; outside, the row is selected alone and "Remove" takes that row.
    void rightClickThenRemove_data() { removeFromRowMenu_data(); }
    void rightClickThenRemove()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, clicked);
        QFETCH(QList<int>, removed);
        ListWindow window;
        window.world.lookup.holdAnswers = true;
        const QList<QUuid> ids = window.add(4);
        const auto idsAt = [&](const QList<int> &rows) {
            QSet<QUuid> set;
            for (int row : rows)
                set.insert(ids[row]);
            return set;
        };
        const auto centre = [&](int row) {
            return window.list.visualRect(window.model.index(row)).center();
        };
        for (int row : selected)
            QTest::mouseClick(window.list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                              centre(row));
        QCOMPARE(window.list.selectedIds(), idsAt(selected));
        QTest::mousePress(window.list.viewport(), Qt::RightButton, {}, centre(clicked));
        QTest::mouseRelease(window.list.viewport(), Qt::RightButton, {}, centre(clicked));
        // The menu shows on what its "Remove" takes.
        QCOMPARE(window.list.selectedIds(), idsAt(removed));
        QCOMPARE(window.list.currentIndex().row(), clicked);
        std::unique_ptr<QMenu> menu(window.list.rowMenu(ids[clicked], &window.list));
        menu->actions().at(1)->trigger();
        QCOMPARE(window.remaining(), QSet<QUuid>(ids.begin(), ids.end()) - idsAt(removed));
        QVERIFY(window.list.selectedIds().isEmpty());
    }

    // The keys move row by row through every row, failed ones included: the
    // list keeps the focus, the selection follows as on any row, and Delete
    // removes what the keys selected.
    void keysMoveThroughEveryRow_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("selected");
        // The list takes the focus on its first row, not selected.
        QTest::newRow("onto a failed row") << "Down" << 1 << QList<int> {1};
        QTest::newRow("on past a failed row") << "Down Down" << 2 << QList<int> {2};
        QTest::newRow("back past a failed row") << "Down Down Down Up" << 2 << QList<int> {2};
        QTest::newRow("up to a failed row") << "End Up Up" << 1 << QList<int> {1};
        QTest::newRow("End") << "End" << 3 << QList<int> {3};
        QTest::newRow("Home") << "End Home" << 0 << QList<int> {0};
        QTest::newRow("Page Down") << "PgDown" << 3 << QList<int> {3};
        QTest::newRow("Page Up") << "End PgUp" << 0 << QList<int> {0};
        QTest::newRow("Shift takes a range")
            << "Down Shift+Down Shift+Down" << 3 << QList<int> {1, 2, 3};
        QTest::newRow("Shift+Home") << "End Shift+Home" << 0 << QList<int> {0, 1, 2, 3};
        QTest::newRow("Ctrl moves alone") << "Down Ctrl+Down Ctrl+Down" << 3 << QList<int> {1};
        QTest::newRow("Ctrl+Space adds a failed row")
            << "Down Down Ctrl+Up Ctrl+Space" << 1 << QList<int> {1, 2};
    }
    void keysMoveThroughEveryRow()
    {
        QFETCH(QString, keys);
        QFETCH(int, current);
        QFETCH(QList<int>, selected);
        ListWindow window;
        const QList<QUuid> ids = window.addFailedBetweenFound();
        QVERIFY(!ids.isEmpty());
        QVERIFY(FocusKeys::tabTo(&window.list));
        FocusKeys::press(keys);
        QCOMPARE(QApplication::focusWidget(), &window.list);
        QCOMPARE(window.list.currentIndex().row(), current);
        QCOMPARE(window.list.selectedIds(), window.idsAt(ids, selected));
        FocusKeys::press(Qt::Key_Delete);
        QCOMPARE(window.remaining(),
                 QSet<QUuid>(ids.begin(), ids.end()) - window.idsAt(ids, selected));
    }

    // Tab from the list stops at the current row's "Retry" when it has one,
    // then goes on to "Next"; Shift+Tab comes back the same way. Tabbing
    // moves neither the current row nor the selection.
    void tabStopsAtTheCurrentRowsRetry_data()
    {
        QTest::addColumn<QString>("keys");
        // The row whose "Retry" Tab reaches; -1 for none.
        QTest::addColumn<int>("retry");
        QTest::newRow("no match") << "Down" << 1;
        QTest::newRow("not a valid ISBN") << "End" << 3;
        QTest::newRow("a range ending on a failed row") << "Shift+End" << 3;
        QTest::newRow("a failed row current, another selected") << "End Home Ctrl+Down" << 1;
        QTest::newRow("a found row") << "Down Down" << -1;
    }
    void tabStopsAtTheCurrentRowsRetry()
    {
        QFETCH(QString, keys);
        QFETCH(int, retry);
        ListWindow window;
        const QList<QUuid> ids = window.addFailedBetweenFound();
        QVERIFY(!ids.isEmpty());
        QVERIFY(FocusKeys::tabTo(&window.list));
        FocusKeys::press(keys);
        const int current = window.list.currentIndex().row();
        const QSet<QUuid> selected = window.list.selectedIds();
        QList<QWidget *> stops {&window.list};
        if (retry >= 0)
            stops << window.retryButton(ids[retry]);
        stops << &window.next;
        for (qsizetype stop = 1; stop < stops.size(); ++stop) {
            FocusKeys::press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), stops[stop]);
        }
        for (qsizetype stop = stops.size() - 2; stop >= 0; --stop) {
            FocusKeys::press(Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), stops[stop]);
        }
        QCOMPARE(window.list.currentIndex().row(), current);
        QCOMPARE(window.list.selectedIds(), selected);
    }

    // On a focused "Retry" the keys that move through the rows take the
    // focus back to the list and move from the current row; the keys the
    // button leaves unused act on no row, so Delete removes nothing.
    void keysOnAFocusedRetry_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("onList");
        QTest::addColumn<int>("current");
        // What a Delete removes afterwards.
        QTest::addColumn<QList<int>>("removed");
        QTest::newRow("Delete") << "" << false << 1 << QList<int> {};
        QTest::newRow("Ctrl+A") << "Ctrl+A" << false << 1 << QList<int> {};
        QTest::newRow("a letter") << "S" << false << 1 << QList<int> {};
        QTest::newRow("Down") << "Down" << true << 2 << QList<int> {2};
        QTest::newRow("Up") << "Up" << true << 0 << QList<int> {0};
        QTest::newRow("Shift+Down") << "Shift+Down" << true << 2 << QList<int> {0, 1, 2};
        QTest::newRow("End") << "End" << true << 3 << QList<int> {3};
    }
    void keysOnAFocusedRetry()
    {
        QFETCH(QString, keys);
        QFETCH(bool, onList);
        QFETCH(int, current);
        QFETCH(QList<int>, removed);
        ListWindow window;
        const QList<QUuid> ids = window.addFailedBetweenFound();
        QVERIFY(!ids.isEmpty());
        QVERIFY(FocusKeys::tabTo(&window.list));
        FocusKeys::press("Shift+Down Tab");
        QPushButton *retry = window.retryButton(ids[1]);
        QCOMPARE(QApplication::focusWidget(), retry);
        QCOMPARE(window.list.selectedIds(), window.idsAt(ids, {0, 1}));
        FocusKeys::press(keys);
        QCOMPARE(QApplication::focusWidget(),
                 onList ? static_cast<QWidget *>(&window.list) : retry);
        QCOMPARE(window.list.currentIndex().row(), current);
        FocusKeys::press(Qt::Key_Delete);
        QCOMPARE(window.remaining(),
                 QSet<QUuid>(ids.begin(), ids.end()) - window.idsAt(ids, removed));
    }

    // The Menu key on a focused "Retry" opens the menu of its row, which
    // keeps a selection holding the row, else selects the row alone.
    // "Remove" takes what is selected then and selects nothing new; the
    // list takes the focus back from the button that went, so the next
    // Delete removes nothing.
    void menuKeyOnAFocusedRetry_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QList<int>>("removed");
        QTest::newRow("the row alone") << "End" << QList<int> {3};
        QTest::newRow("the row, another selected") << "End Home Ctrl+End" << QList<int> {3};
        QTest::newRow("a selection holding the row")
            << "Down Shift+Down Shift+Down" << QList<int> {1, 2, 3};
    }
    void menuKeyOnAFocusedRetry()
    {
        QFETCH(QString, keys);
        QFETCH(QList<int>, removed);
        ListWindow window;
        const QList<QUuid> ids = window.addFailedBetweenFound();
        QVERIFY(!ids.isEmpty());
        QVERIFY(FocusKeys::tabTo(&window.list));
        FocusKeys::press(keys);
        FocusKeys::press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.retryButton(ids[3]));
        auto *menu = FocusKeys::menuKey();
        QVERIFY(menu);
        // The menu shows on what its "Remove" takes.
        QCOMPARE(window.list.selectedIds(), window.idsAt(ids, removed));
        QAction *remove = menu->actions().at(1);
        QCOMPARE(remove->text(), QStringLiteral("Remove"));
        menu->setActiveAction(remove);
        QTest::keyClick(menu, Qt::Key_Return);
        const QSet<QUuid> left = QSet<QUuid>(ids.begin(), ids.end()) - window.idsAt(ids, removed);
        QCOMPARE(window.remaining(), left);
        QCOMPARE(QApplication::focusWidget(), &window.list);
        QVERIFY(window.list.selectedIds().isEmpty());
        FocusKeys::press(Qt::Key_Delete);
        QCOMPARE(window.remaining(), left);
    }

    // A "Retry" that Tab reaches while its row is scrolled out of view,
    // just or far, comes into view with its row, as the arrows bring the
    // current row: the current row keeps its button wherever it lies.
    void tabToARetryOutOfViewBringsItIn_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("above");
        QTest::addColumn<bool>("far");
        QTest::newRow("just above the view") << "Home Down" << 1 << true << false;
        QTest::newRow("just below the view") << "End Up" << 30 << false << false;
        QTest::newRow("far above the view") << "Home Down" << 1 << true << true;
        QTest::newRow("far below the view") << "End Up" << 30 << false << true;
    }
    void tabToARetryOutOfViewBringsItIn()
    {
        QFETCH(QString, keys);
        QFETCH(int, row);
        QFETCH(bool, above);
        QFETCH(bool, far);
        ListWindow window;
        const QList<QUuid> ids = window.addFailed(32);
        QVERIFY(!ids.isEmpty());
        QVERIFY(FocusKeys::tabTo(&window.list));
        FocusKeys::press(keys);
        const QRect rect = window.list.visualRect(window.model.index(row));
        if (far)
            window.list.verticalScrollBar()->setValue(
                above ? window.list.verticalScrollBar()->maximum() : 0);
        else
            window.scrollBy(above ? rect.bottom() + 1
                                  : rect.top() - window.list.viewport()->height());
        QVERIFY2(!window.list.visualRect(window.model.index(row))
                      .intersects(window.list.viewport()->rect()),
                 "the row is still in view");
        QVERIFY(window.retryButton(ids[row]));

        FocusKeys::press(Qt::Key_Tab);
        QPushButton *retry = window.retryButton(ids[row]);
        QCOMPARE(QApplication::focusWidget(), retry);
        QVERIFY(window.inView(row));
        QVERIFY(window.list.viewport()->rect().contains(retry->geometry()));
        QCOMPARE(window.list.currentIndex().row(), row);
    }

    // The focus coming back to a focused "Retry" (a menu closed, the menu
    // bar's keyboard mode ended, the window activated again) leaves the list
    // where the user scrolled it; the focus moved to it (Shift+Tab, a call)
    // brings its row back into view.
    void focusComingBackLeavesTheListWhereScrolled_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("a menu closed") << "menu" << false;
        QTest::newRow("the menu bar's keyboard mode ended") << "menu bar" << false;
        QTest::newRow("the window activated again") << "window" << false;
        QTest::newRow("Shift+Tab from the next control") << "backtab" << true;
        QTest::newRow("given by a call") << "call" << true;
    }
    void focusComingBackLeavesTheListWhereScrolled()
    {
        QFETCH(QString, how);
        QFETCH(bool, scrolls);
        ListWindow window;
        const QList<QUuid> ids = window.addFailed(32);
        QVERIFY(!ids.isEmpty());
        QVERIFY(FocusKeys::tabTo(&window.list));
        FocusKeys::press("Home Down Down Tab");
        QPushButton *retry = window.retryButton(ids[2]);
        QCOMPARE(QApplication::focusWidget(), retry);
        window.scrollBy(window.list.visualRect(window.model.index(2)).bottom() + 40);
        QVERIFY(!window.inView(2));
        const int scrolled = window.list.verticalScrollBar()->value();

        if (how == u"menu") {
            QMenu menu;
            menu.addAction(QStringLiteral("About"));
            menu.popup(window.window.mapToGlobal(QPoint(10, 10)));
            QTRY_COMPARE(QApplication::activePopupWidget(), &menu);
            menu.close();
        } else if (how == u"menu bar" || how == u"window") {
            // What the menu bar and the window send the control that keeps
            // the focus when they give it back.
            QFocusEvent in(QEvent::FocusIn,
                           how == u"menu bar" ? Qt::MenuBarFocusReason
                                              : Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(retry, &in);
        } else if (how == u"backtab") {
            window.next.setFocus();
            FocusKeys::press(Qt::Key_Tab, Qt::ShiftModifier);
        } else {
            window.field.setFocus();
            retry->setFocus();
        }
        QCOMPARE(QApplication::focusWidget(), retry);
        QCOMPARE(window.inView(2), scrolls);
        if (!scrolls)
            QCOMPARE(window.list.verticalScrollBar()->value(), scrolled);
    }

    // While the list has the keyboard focus its current row shows it,
    // selected or not, in a light and a dark palette: a ring in a colour
    // that stands out from the row's own.
    void currentRowShowsTheFocus_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("selected");
        QTest::newRow("light, not selected") << false << false;
        QTest::newRow("light, selected") << false << true;
        QTest::newRow("dark, not selected") << true << false;
        QTest::newRow("dark, selected") << true << true;
    }
    void currentRowShowsTheFocus()
    {
        QFETCH(bool, dark);
        QFETCH(bool, selected);
        ListWindow window;
        window.list.setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        const QList<QUuid> ids = window.addFailedBetweenFound();
        QVERIFY(!ids.isEmpty());
        window.list.setFocus();
        window.list.selectionModel()->setCurrentIndex(window.model.index(2),
                                                      selected ? QItemSelectionModel::ClearAndSelect
                                                               : QItemSelectionModel::Clear);
        const QRect row = window.list.visualRect(window.model.index(2));
        const QImage focused = window.list.viewport()->grab(row).toImage();
        window.field.setFocus();
        const QImage unfocused = window.list.viewport()->grab(row).toImage();
        QVERIFY2(focused != unfocused, "the row looks the same without the focus");

        // On the ring, left of the icon, and on the row's own background.
        const QPoint ring(2, row.height() / 2);
        const QPoint background(5, row.height() / 2);
        const QColor expected = Style::focusRing(window.list.palette(), selected);
        QCOMPARE(focused.pixelColor(ring), expected);
        QCOMPARE(unfocused.pixelColor(ring), unfocused.pixelColor(background));
        QVERIFY2(Style::contrast(expected, focused.pixelColor(background)) >= 3,
                 "the ring hardly stands out from the row");
    }

    // The contrast ratio the focus ring is chosen by, against WCAG's own
    // figures.
    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("the same grey")
            << QColor(0x76, 0x76, 0x76) << QColor(0x76, 0x76, 0x76) << 1.0;
        QTest::newRow("the lightest grey readable on white")
            << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    }
    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(Style::contrast(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(Style::contrast(a, b))));
    }

    // The Menu key on a focused "Retry" whose row was scrolled far away: the
    // row comes back into view and the menu opens on it; it is that row's
    // menu even when another row became current meanwhile.
    void menuKeyOnARetryOutOfView_data()
    {
        QTest::addColumn<bool>("currentElsewhere");
        QTest::newRow("its row current") << false;
        QTest::newRow("another row current") << true;
    }
    void menuKeyOnARetryOutOfView()
    {
        QFETCH(bool, currentElsewhere);
        ListWindow window;
        const QList<QUuid> ids = window.addFailed(32);
        QVERIFY(!ids.isEmpty());
        QVERIFY(FocusKeys::tabTo(&window.list));
        FocusKeys::press("Home Down Tab");
        QPushButton *retry = window.retryButton(ids[1]);
        QCOMPARE(QApplication::focusWidget(), retry);
        if (currentElsewhere) {
            window.list.selectionModel()->setCurrentIndex(window.model.index(5),
                                                          QItemSelectionModel::ClearAndSelect);
            // As a control that is no row's Tab stop any longer can still be
            // given the focus by a call.
            retry->setFocus();
            QCOMPARE(QApplication::focusWidget(), retry);
        }
        window.scrollBy(window.list.verticalScrollBar()->maximum());
        QVERIFY(!window.inView(1));

        auto *menu = FocusKeys::menuKey();
        QVERIFY(menu);
        const auto close = qScopeGuard([menu] { menu->close(); });
        QVERIFY(FocusKeys::menuOnRow(menu, &window.list, window.model.index(1)));
        QCOMPARE(window.list.selectedIds(), QSet<QUuid> {ids[1]});
        QAction *remove = menu->actions().at(1);
        QCOMPARE(remove->text(), QStringLiteral("Remove"));
        remove->trigger();
        QCOMPARE(window.remaining(), QSet<QUuid>(ids.begin(), ids.end()) - QSet<QUuid> {ids[1]});
    }

    // A key that the list has no use for, handed on from a focused "Retry"
    // (Down on the last row), reaches the list's parents once.
    void keyHandedOnFromARetryIsDeliveredOnce()
    {
        ListWindow window;
        const QList<QUuid> ids = window.addFailedBetweenFound();
        QVERIFY(!ids.isEmpty());
        QVERIFY(FocusKeys::tabTo(&window.list));
        FocusKeys::press("End Tab");
        QCOMPARE(QApplication::focusWidget(), window.retryButton(ids[3]));
        KeyCounter counter(&window.window);
        FocusKeys::press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), &window.list);
        QCOMPARE(window.list.currentIndex().row(), 3);
        QCOMPARE(counter.presses, 1);
    }

    // Space on a focused "Retry" retries: the button goes while the row is
    // looked up again, and the list takes the focus on the same current row;
    // a new failure brings a new "Retry" without taking the focus, and
    // Delete removes the selection.
    void spaceOnAFocusedRetry()
    {
        ListWindow window;
        const QList<QUuid> ids = window.addFailedBetweenFound();
        QVERIFY(!ids.isEmpty());
        window.world.lookup.holdAnswers = true;
        QVERIFY(FocusKeys::tabTo(&window.list));
        FocusKeys::press("Down Tab");
        QCOMPARE(QApplication::focusWidget(), window.retryButton(ids[1]));
        FocusKeys::press(Qt::Key_Space);
        QTRY_COMPARE(window.world.lookup.heldCount(), 1);
        QVERIFY(!window.retryButton(ids[1]));
        QCOMPARE(QApplication::focusWidget(), &window.list);
        QCOMPARE(window.list.currentIndex().row(), 1);
        QCOMPARE(window.list.selectedIds(), QSet<QUuid> {ids[1]});

        QVERIFY(window.world.lookup.release());
        QTRY_VERIFY(window.retryButton(ids[1]));
        QCOMPARE(QApplication::focusWidget(), &window.list);
        FocusKeys::press(Qt::Key_Delete);
        QCOMPARE(window.remaining(), QSet<QUuid>(ids.begin(), ids.end()) - QSet<QUuid> {ids[1]});
    }

    // A click on a failed row, on its ISBN or its message, selects that row
    // alone as on any row and the list keeps the focus, so Delete removes
    // that book.
    void clickSelectsAFailedRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("text");
        QTest::newRow("no match, its ISBN") << 1 << 0;
        QTest::newRow("no match, its message") << 1 << 1;
        QTest::newRow("not a valid ISBN, its ISBN") << 2 << 0;
        QTest::newRow("not a valid ISBN, its message") << 2 << 1;
    }
    void clickSelectsAFailedRow()
    {
        QFETCH(int, row);
        QFETCH(int, text);
        ListWindow window;
        const QList<QUuid> ids = window.addFoundAndFailed();
        QVERIFY(!ids.isEmpty());
        QCOMPARE(window.model.index(2).data(BookListModel::MessageRole).toString(),
                 "Not a valid ISBN");
        QCOMPARE(window.clickAt(window.onText(0, 0)), window.list.viewport());
        QCOMPARE(window.list.selectedIds(), QSet<QUuid> {ids[0]});

        QCOMPARE(window.clickAt(window.onText(row, text)), window.list.viewport());
        QCOMPARE(window.list.selectedIds(), QSet<QUuid> {ids[row]});
        QCOMPARE(window.list.currentIndex().row(), row);
        QCOMPARE(QApplication::focusWidget(), &window.list);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(window.remaining(), QSet<QUuid>(ids.begin(), ids.end()) - QSet<QUuid> {ids[row]});
    }

    // Ctrl toggles a failed row, Shift takes the range to it, as on any row.
    void modifiedClicksOnFailedRows()
    {
        ListWindow window;
        const QList<QUuid> ids = window.addFoundAndFailed();
        QVERIFY(!ids.isEmpty());
        window.clickAt(window.onText(1, 0));
        window.clickAt(window.onText(3, 1), Qt::ShiftModifier);
        QCOMPARE(window.list.selectedIds(), window.idsAt(ids, {1, 2, 3}));
        window.clickAt(window.onText(2, 1), Qt::ControlModifier);
        QCOMPARE(window.list.selectedIds(), window.idsAt(ids, {1, 3}));
        window.clickAt(window.onText(0, 1), Qt::ControlModifier);
        window.clickAt(window.onText(3, 0), Qt::ControlModifier);
        QCOMPARE(window.list.selectedIds(), window.idsAt(ids, {0, 1}));
        QCOMPARE(QApplication::focusWidget(), &window.list);
    }

    // Only a click on the "Retry" button itself retries, and it leaves the
    // selection as it was.
    void clickOnRetry()
    {
        ListWindow window;
        const QList<QUuid> ids = window.addFoundAndFailed();
        QVERIFY(!ids.isEmpty());
        window.clickAt(window.onText(0, 0));
        window.clickAt(window.onText(3, 1), Qt::ControlModifier);
        QCOMPARE(window.world.lookup.asked.count(sampleISBN(1)), 1);
        QPushButton *retry = window.retryButton(ids[1]);
        QCOMPARE(window.clickAt(retry->geometry().center()), retry);
        QTRY_COMPARE(window.world.lookup.asked.count(sampleISBN(1)), 2);
        QCOMPARE(window.list.selectedIds(), window.idsAt(ids, {0, 3}));
        // The button goes while its row is looked up again: the focus
        // stays in the list.
        QCOMPARE(QApplication::focusWidget(), &window.list);
    }

    void deleteKey()
    {
        ListWindow window;
        window.world.lookup.holdAnswers = true;
        const QList<QUuid> ids = window.add(3);
        window.list.setFocus();
        QTest::keyClick(&window.list, Qt::Key_Delete);
        QCOMPARE(window.world.session.books().size(), 3);
        window.select({ids[0], ids[2]});
        QTest::keyClick(&window.list, Qt::Key_Delete);
        QCOMPARE(window.remaining(), QSet<QUuid> {ids[1]});
    }

    // Removing an earlier row keeps the selection on the same book.
    void selectionKeptAcrossChanges()
    {
        ListWindow window;
        window.world.lookup.holdAnswers = true;
        const QList<QUuid> ids = window.add(3);
        window.select({ids[2]});
        window.world.session.remove({ids[0]});
        QCOMPARE(window.list.selectedIds(), QSet<QUuid> {ids[2]});
        window.world.session.add(sampleISBN(7));
        QTRY_COMPARE(window.world.lookup.heldCount(), 4);
        QVERIFY(window.world.lookup.release(sampleISBN(1)));
        QCOMPARE(window.list.selectedIds(), QSet<QUuid> {ids[2]});
    }

    // Every other of 30 books removed at once (the review screen's "Remove
    // exported") comes as a reset: the surviving rows keep their selection
    // and the current row stays; a current row that went leaves it on the
    // row that stayed before it.
    void selectionKeptAcrossScatteredRemoval_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("currentAfter");
        QTest::newRow("current stays") << 7 << 7;
        QTest::newRow("current removed") << 10 << 9;
        QTest::newRow("first removed") << 0 << 1;
    }
    void selectionKeptAcrossScatteredRemoval()
    {
        QFETCH(int, current);
        QFETCH(int, currentAfter);
        ListWindow window;
        window.world.lookup.holdAnswers = true;
        const QList<QUuid> ids = window.add(30);
        window.select({ids[1], ids[3], ids[4], ids[7], ids[12], ids[29]});
        window.list.selectionModel()->setCurrentIndex(window.model.indexOf(ids[current]),
                                                      QItemSelectionModel::NoUpdate);
        QSet<QUuid> removed;
        for (int row = 0; row < 30; row += 2)
            removed.insert(ids[row]);
        QSignalSpy resets(&window.model, &QAbstractItemModel::modelReset);
        window.world.session.remove(removed);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(window.model.rowCount(), 15);
        QCOMPARE(window.list.selectedIds(), window.idsAt(ids, {1, 3, 7, 29}));
        QCOMPARE(window.list.idOf(window.list.currentIndex()), ids[currentAfter]);
    }

    // A thousand books added and looked up: row by row, never a reset.
    void thousandBooksWithoutReset()
    {
        ListWindow window;
        QSignalSpy resets(&window.model, &QAbstractItemModel::modelReset);
        window.add(1);
        window.select({window.world.session.books().first().id});
        window.add(1000);
        QTRY_COMPARE_WITH_TIMEOUT(window.world.lookup.asked.size(), 1000, 20000);
        QTRY_VERIFY(std::none_of(window.world.session.books().begin(),
                                 window.world.session.books().end(), [](const ScannedBook &book) {
                                     return std::holds_alternative<ScannedBook::Looking>(
                                         book.state);
                                 }));
        QCOMPARE(window.model.rowCount(), 1000);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(window.list.selectedIds().size(), 1);
    }

    // A book scanned again is selected alone and announced; it is deselected
    // when the highlight ends, unless the user changed the selection.
    void duplicateReaction()
    {
        ListWindow window;
        window.world.lookup.holdAnswers = true;
        const QList<QUuid> ids = window.add(40);
        window.select({ids[0], ids[1]});
        window.world.session.flash(ids[30]);
        QCOMPARE(window.list.selectedIds(), QSet<QUuid> {ids[30]});
        QVERIFY(window.list.viewport()->rect().contains(
            window.list.visualRect(window.model.indexOf(ids[30])).center()));
        QCOMPARE(window.world.announcer.posted.last(),
                 (RecordingAnnouncer::Announcement {"Already scanned", 90}));
        window.world.clock->advance(1200ms);
        QVERIFY(window.list.selectedIds().isEmpty());

        window.world.clock->advance(5s);
        window.world.session.flash(ids[5]);
        window.select({ids[6]});
        window.world.clock->advance(1200ms);
        QCOMPARE(window.list.selectedIds(), QSet<QUuid> {ids[6]});
    }

    void editRequests()
    {
        ListWindow window;
        window.world.lookup.holdAnswers = true;
        const QList<QUuid> ids = window.add(2);
        QSignalSpy edits(&window.list, &BookListView::editRequested);
        const QRect row = window.list.visualRect(window.model.indexOf(ids[1]));
        QTest::mouseClick(window.list.viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(window.list.viewport(), Qt::LeftButton, {}, row.center());
        QMenu *menu = window.list.rowMenu(ids[0], &window.list);
        menu->actions().at(0)->trigger();
        delete menu;
        QCOMPARE(edits.count(), 2);
        QCOMPARE(edits.at(0).at(0).toUuid(), ids[1]);
        QCOMPARE(edits.at(1).at(0).toUuid(), ids[0]);
    }

    // Each row is one element for screen readers, with the action "Edit";
    // a failed row holds its "Retry" button.
    void accessibleRows()
    {
        ListWindow window;
        window.world.lookup.holdAnswers = true;
        const QList<QUuid> ids = window.add(2);
        QSignalSpy edits(&window.list, &BookListView::editRequested);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&window.list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 2);
        QAccessibleInterface *row = list->child(1);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->text(QAccessible::Name), sampleISBN(1) + ", Looking up");
        QCOMPARE(list->indexOfChild(row), 1);
        QCOMPARE(row->actionInterface()->actionNames(), QStringList {"Edit"});
        row->actionInterface()->doAction("Edit");
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.at(0).at(0).toUuid(), ids[1]);

        window.world.session.remove({ids[0]});
        QCOMPARE(list->indexOfChild(row), 0);
        QCOMPARE(row->childCount(), 0);
        QTRY_COMPARE(window.world.lookup.heldCount(), 2);
        QVERIFY(window.world.lookup.release(sampleISBN(1)));
        QTRY_COMPARE(row->childCount(), 1);
        QCOMPARE(row->child(0)->text(QAccessible::Name), "Retry looking up " + sampleISBN(1));
    }

    // Only failed rows near the view carry a "Retry" button, so a long list
    // does not lay out thousands of them on every change; scrolling brings
    // the buttons along, and the current row's stays wherever it lies.
    void retryButtonsOnlyNearTheView()
    {
        ListWindow window;
        const QList<QUuid> ids = window.add(300); // none is known: all fail
        QTRY_COMPARE(window.world.lookup.asked.size(), 300);
        QTRY_VERIFY(window.list.retryButton(ids.first()));
        const auto buttons = [&] { return window.list.findChildren<QPushButton *>().size(); };
        QTRY_VERIFY(buttons() < 40);
        QVERIFY(!window.list.retryButton(ids.last()));

        // Tab from the field, then from the list on its first row.
        window.field.setFocus();
        QVERIFY(FocusKeys::tabTo(window.list.retryButton(ids.first())));
        window.list.scrollToBottom();
        QTRY_VERIFY(window.list.retryButton(ids.last()));
        QVERIFY(window.list.retryButton(ids.first())); // it has the focus
        QCOMPARE(QApplication::focusWidget(), window.list.retryButton(ids.first()));
        window.list.setFocus();
        window.list.scrollToTop();
        window.list.scrollToBottom();
        QVERIFY(window.list.retryButton(ids.first())); // its row is current
        FocusKeys::press(Qt::Key_End);
        QTRY_VERIFY(!window.list.retryButton(ids.first()));
        QTRY_VERIFY(buttons() < 40);

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&window.list);
        QAccessibleInterface *lastRow = list->child(299);
        QCOMPARE(lastRow->childCount(), 1);
        QCOMPARE(lastRow->child(0)->text(QAccessible::Name), "Retry looking up " + sampleISBN(299));
    }

    // The "Retry" button keeps to the row's right end when the scroll bar
    // goes and the rows widen.
    void retryFollowsTheScrollBar()
    {
        ListWindow window;
        const QList<QUuid> ids = window.add(30); // none is known: all fail
        QTRY_COMPARE(window.world.lookup.asked.size(), 30);
        QTRY_VERIFY(window.list.verticalScrollBar()->isVisible());
        const auto rightGap = [&] {
            const QPushButton *retry = window.list.retryButton(ids.first());
            return retry ? window.list.viewport()->width() - 1 - retry->geometry().right() : -1;
        };
        QTRY_COMPARE(rightGap(), 8);
        window.world.session.remove(QSet<QUuid>(ids.begin() + 2, ids.end()));
        QTRY_VERIFY(!window.list.verticalScrollBar()->isVisible());
        QTRY_COMPARE(rightGap(), 8);
    }

    // A list made on books listed before, laid out in a window, lays its rows
    // out at the width it takes: "Retry" keeps to the row's right end.
    void retryAtTheRightEndOfAListMadeLater()
    {
        WindowWorld world;
        world.session.add(sampleISBN(0)); // no catalogue knows it
        QTRY_COMPARE(BookListModel::kind(world.session.books().first()),
                     BookListModel::RowKind::failed);
        QWidget window;
        auto *list = new BookListView(world.session, world.announcer, world.motion, &window);
        (new QVBoxLayout(&window))->addWidget(list);
        window.resize(500, 400);
        window.show();
        const QPushButton *retry = list->retryButton(world.session.books().first().id);
        QVERIFY(retry);
        QTRY_COMPARE(list->viewport()->width() - 1 - retry->geometry().right(), 8);
    }

    // Long texts are shown whole, wrapped: the row grows to hold every line
    // of them, beside the "Retry" button, and follows the list's width. Rows
    // that fit one line keep the standard height.
    void longTextsWrapWhole()
    {
        ListWindow window;
        const QString words = QStringLiteral(
            "This ISBN is from the Korean-language area, and the catalogues cover English, "
            "Japanese, German, French and Spanish books best.");
        window.world.lookup.answers.insert(sampleISBN(0), BookLookup::LookupError::network(words));
        window.world.lookup.answers.insert(sampleISBN(1), found(sampleISBN(1), words));
        window.world.lookup.answers.insert(sampleISBN(2), BookLookup::LookupError::network("a\nb"));
        window.world.lookup.answers.insert(sampleISBN(3), found(sampleISBN(3), "Short"));
        const QList<QUuid> ids = window.add(4);
        QTRY_VERIFY(window.list.retryButton(ids[2]));
        const auto *delegate = qobject_cast<BookRowDelegate *>(window.list.itemDelegate());
        const int standard = BookRowDelegate::standardHeight();
        const auto height = [&](int row) {
            return window.list.visualRect(window.model.index(row)).height();
        };
        // Every text of the row is drawn whole in a box with room for all
        // its lines, inside the row and clear of the "Retry" button.
        const auto shownWhole = [&](int row) {
            const QModelIndex index = window.model.index(row);
            const QRect rect = window.list.visualRect(index);
            const QPushButton *retry = window.list.retryButton(ids[row]);
            const QString message = index.data(BookListModel::MessageRole).toString();
            const QStringList expected = message.isEmpty()
                ? QStringList {index.data(BookListModel::TitleRole).toString(),
                               index.data(BookListModel::BylineRole).toString()}
                : QStringList {sampleISBN(row), message};
            QStringList shown;
            for (const BookRowDelegate::Text &text : delegate->texts(rect, index)) {
                const QRect needed = QFontMetrics(text.font).boundingRect(
                    QRect(0, 0, text.box.width(), 100000), Qt::TextWordWrap, text.text);
                if (text.box.height() < needed.height() || !rect.contains(text.box)
                    || (retry && text.box.right() >= retry->geometry().left()))
                    return false;
                shown << text.text;
            }
            return shown == expected;
        };
        QTRY_VERIFY(height(0) > standard);
        QVERIFY(height(1) > standard);
        QVERIFY(height(2) > standard); // the line break stays
        QCOMPARE(height(3), standard);
        QVERIFY(!window.list.uniformItemSizes());
        for (int row = 0; row < 4; ++row)
            QVERIFY2(shownWhole(row), qPrintable(QString::number(row)));
        const QPushButton *retry = window.list.retryButton(ids[0]);
        QVERIFY(window.list.visualRect(window.model.index(0)).contains(retry->geometry()));

        const int narrow = height(0);
        window.list.resize(260, 300);
        QTRY_VERIFY(height(0) > narrow);
        QVERIFY(shownWhole(0) && shownWhole(1));
        window.list.resize(2400, 300);
        QTRY_COMPARE(height(0), standard);
        QCOMPARE(height(1), standard);
        QVERIFY(height(2) > standard);
        QVERIFY(shownWhole(0) && shownWhole(1));

        // Without a text that needs a second line, the rows are of one size.
        window.world.session.remove({ids[2]});
        window.list.resize(2300, 300);
        QTRY_VERIFY(window.list.uniformItemSizes());
        window.list.resize(400, 300);
        QTRY_VERIFY(!window.list.uniformItemSizes());
        QTRY_VERIFY(height(0) > standard);
    }

    // A text that a fallback font draws (Japanese in the interface's Latin
    // font) is measured as it is laid out, with that font's taller line: its
    // box holds its lines and the row holds its boxes, on one line or more.
    void japaneseTextsAreMeasuredAsLaidOut()
    {
        if (!JapaneseFont::drawnWithFallback())
            QSKIP(JapaneseFont::missing);
        ListWindow window;
        BookMetadata record = found(sampleISBN(0), QStringLiteral(u"速読法"));
        record.authors = {{QStringLiteral(u"康弘"), QStringLiteral(u"渡邊")}};
        record.publisher = QStringLiteral(u"サンマーク出版");
        window.world.lookup.answers.insert(sampleISBN(0), record);
        window.world.lookup.answers.insert(
            sampleISBN(1),
            BookLookup::LookupError::network(QStringLiteral(u"接続が拒否されました")));
        window.world.lookup.answers.insert(
            sampleISBN(2), found(sampleISBN(2), QStringLiteral(u"東京大学出版会").repeated(6)));
        const QList<QUuid> ids = window.add(3);
        QTRY_VERIFY(window.list.retryButton(ids[1]));
        const auto *delegate = qobject_cast<BookRowDelegate *>(window.list.itemDelegate());
        for (int row = 0; row < 3; ++row) {
            const QModelIndex index = window.model.index(row);
            QTRY_COMPARE(window.list.visualRect(index).height(), delegate->rowHeight(index));
            const QRect rect = window.list.visualRect(index);
            for (const BookRowDelegate::Text &text : delegate->texts(rect, index)) {
                QTextLayout layout(RowDrawing::shownText(text.text), text.font);
                const qreal laidOut = RowDrawing::layOut(layout, text.box.width());
                QVERIFY2(text.box.height() >= laidOut, qPrintable(text.text));
                QVERIFY2(rect.contains(text.box), qPrintable(text.text));
            }
        }
    }

    // A new desktop font lays the rows out anew: the rows take the new
    // standard height, and a title that fit on one line wraps when the font
    // grows. A theme changes the application font without a font event,
    // before the style change it sends.
    void rowsFollowTheFont_data() { DesktopFont::addChanges(); }
    void rowsFollowTheFont()
    {
        QFETCH(bool, theme);
        ListWindow window;
        const QString title = QStringLiteral("Consider Phlebas and Use of Weapons");
        window.world.lookup.answers.insert(sampleISBN(0), found(sampleISBN(0), title));
        window.world.lookup.answers.insert(sampleISBN(1), found(sampleISBN(1), "Short"));
        window.add(2);
        QTRY_COMPARE(window.model.index(0).data(BookListModel::TitleRole).toString(), title);
        QTRY_COMPARE(window.model.index(1).data(BookListModel::TitleRole).toString(), "Short");
        const int standard = BookRowDelegate::standardHeight();
        QTRY_COMPARE(window.height(0), standard);
        QCOMPARE(window.height(1), standard);
        QVERIFY(window.list.uniformItemSizes());

        const QFont original = QApplication::font();
        const auto restore = qScopeGuard([&] { QApplication::setFont(original); });
        QFont large = original;
        large.setPixelSize(2 * Style::body().pixelSize());
        DesktopFont::set(large, theme, &window.list);
        const int largeStandard = BookRowDelegate::standardHeight();
        QVERIFY(largeStandard > standard);
        QTRY_COMPARE(window.height(1), largeStandard);
        QVERIFY(window.height(0) > largeStandard);
        QVERIFY(!window.list.uniformItemSizes());

        DesktopFont::set(original, theme, &window.list);
        QTRY_COMPARE(window.height(0), standard);
        QCOMPARE(window.height(1), standard);
        QVERIFY(window.list.uniformItemSizes());
    }

    // The empty list's text shows, and a screen reader finds it as the
    // list's only child, until a row arrives.
    void emptyText()
    {
        ListWindow window;
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&window.list);
        const auto offersOnlyText = [&] {
            QAccessibleInterface *text = list->child(0);
            return !window.list.emptyText()->isHidden() && list->childCount() == 1 && text
                && text->role() == QAccessible::StaticText
                && text->text(QAccessible::Name) == u"No books scanned yet"
                && text->parent() == list && list->indexOfChild(text) == 0;
        };
        QVERIFY(offersOnlyText());
        window.add(1);
        QVERIFY(window.list.emptyText()->isHidden());
        QCOMPARE(list->childCount(), 1);
        QCOMPARE(list->child(0)->role(), QAccessible::ListItem);
        window.world.session.clear();
        QVERIFY(offersOnlyText());
    }
};

QTEST_MAIN(TestBookList)
#include "tst_booklist.moc"
