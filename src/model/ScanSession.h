#pragma once

#include "BookLookup.h"
#include "BookMetadata.h"
#include "Clock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

class AchievementTracker;
class Announcer;

// The observable list of scanned books. It cleans and de-duplicates what is
// scanned or typed, looks every new book up, announces the outcome of
// lookups the user started, highlights a book scanned again, and saves the
// list after every change when it has a store file. Lives on one thread.
class ScanSession : public QObject
{
    Q_OBJECT

public:
    // The outcome of add().
    struct AddResult
    {
        enum class Kind { duplicate, added, invalid };
        Kind kind;
        // The row that already holds the book, for a duplicate.
        QUuid existing;

        static AddResult duplicate(QUuid id) { return {Kind::duplicate, id}; }
        static AddResult added() { return {Kind::added, {}}; }
        static AddResult invalid() { return {Kind::invalid, {}}; }
        friend bool operator==(const AddResult &, const AddResult &) = default;
    };

    // With a store path the saved list is loaded and its unfound rows looked
    // up again; the tracker, when given, is not owned. A null clock means the
    // system clock.
    ScanSession(std::optional<QString> storePath, AchievementTracker *achievements,
                BookLookupService &lookupService, Announcer &announcer, Clock *clock = nullptr,
                QObject *parent = nullptr);
    ScanSession(std::optional<QString> storePath, AchievementTracker *achievements,
                BookLookupService &lookupService, QObject *parent = nullptr);

    const QList<ScannedBook> &books() const { return m_books; }
    // The book with that id, or null when none has it.
    const ScannedBook *book(const QUuid &id) const;
    // Replaces the list whole; saves and notifies like every change.
    void setBooks(QList<ScannedBook> books);
    const std::optional<QString> &lastAdded() const { return m_lastAdded; }
    const std::optional<QString> &storePath() const { return m_storePath; }
    AchievementTracker *achievements() const { return m_achievements; }
    const std::optional<QUuid> &flashing() const { return m_flashing; }
    const QHash<QUuid, std::int64_t> &flashCounts() const { return m_flashCounts; }

    AddResult add(const QString &text);
    // Highlights a row for 1.2 s; ignored until 5 s after the last one began.
    void flash(const QUuid &id);
    void retry(const QUuid &id);
    void update(const QUuid &id, const BookMetadata &metadata);
    void remove(const QSet<QUuid> &ids);
    void clear();
    // The records of the found rows, in list order.
    QList<BookMetadata> foundMetadata() const;

Q_SIGNALS:
    // Every change of books, even one that leaves the rows as they were.
    void booksAboutToChange();
    void booksChanged();
    // Which rows a change touched, sent after the change and before
    // booksChanged, so a list model can keep its selection. A change with
    // none of these left every row as it was.
    void rowInserted(int row);
    void rowChanged(int row);
    // The rows one removal took, ascending, numbered in the list as it was
    // before; sent once for the whole removal.
    void rowsRemoved(const QList<int> &rows);
    void booksReset();

    void lastAddedChanged();
    void flashingChanged();
    void flashCountsChanged();

private:
    void loadStore();
    void save();
    template<typename Change>
    void changeBooks(Change &&change);
    qsizetype indexOf(const QUuid &id) const;
    void setState(qsizetype row, ScannedBook::State state);
    void setLastAdded(std::optional<QString> isbn);
    void setFlashing(std::optional<QUuid> id);
    void startLookup(const QString &isbn, bool announce);
    void lookUp(const QString &isbn, bool announce, std::uint64_t started);
    void finishLookup(const QString &isbn, bool announce, std::uint64_t started,
                      const BookLookup::Result &result);
    void finishStoppedLookup(const QString &isbn, bool announce, std::uint64_t started);
    void store(const QString &isbn, std::uint64_t started, ScannedBook::State state);
    const QHash<QString, QUuid> &duplicateKeys();

    QList<ScannedBook> m_books;
    // The rows' duplicate keys, each with the first row that has it, so an
    // add does not clean every ISBN in the list again. Rows never change
    // their ISBN: appends keep it up to date, a new list or a removal drops
    // it and the next add builds it anew.
    std::optional<QHash<QString, QUuid>> m_duplicateKeys;
    std::optional<QString> m_lastAdded;
    std::optional<QString> m_storePath;
    BookLookupService &m_lookupService;
    AchievementTracker *m_achievements;
    Announcer &m_announcer;
    SystemClock m_systemClock;
    Clock &m_clock;
    std::optional<QUuid> m_flashing;
    QHash<QUuid, std::int64_t> m_flashCounts;
    bool m_flashBusy = false;
    // A lookup's result is stored only in a row that the user has not
    // updated or retried since the lookup started: each such change takes
    // the next stamp, and a lookup remembers the stamp at its start.
    std::uint64_t m_stamp = 0;
    QHash<QUuid, std::uint64_t> m_touched;
};
