#include "ScanSession.h"

#include "AchievementTracker.h"
#include "Announcer.h"
#include "ISBN.h"
#include "ScanStore.h"
#include "StateFile.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Duplicates compare by ISBN-13, or by the cleaned text without one.
QString duplicateKey(const QString &isbn)
{
    return ISBN::normalized(isbn).value_or(isbn);
}

} // namespace

ScanSession::ScanSession(std::optional<QString> storePath, AchievementTracker *achievements,
                         BookLookupService &lookupService, Announcer &announcer, Clock *clock,
                         QObject *parent)
    : QObject(parent)
    , m_storePath(std::move(storePath))
    , m_lookupService(lookupService)
    , m_achievements(achievements)
    , m_announcer(announcer)
    , m_clock(clock ? *clock : m_systemClock)
{
    if (m_storePath)
        loadStore();
}

ScanSession::ScanSession(std::optional<QString> storePath, AchievementTracker *achievements,
                         BookLookupService &lookupService, QObject *parent)
    : ScanSession(std::move(storePath), achievements, lookupService, defaultAnnouncer(), nullptr,
                  parent)
{ }

void ScanSession::loadStore()
{
    ScanStore::Loaded loaded = ScanStore::read(*m_storePath);
    // Loading saves the list back at once: keep an unreadable file aside
    // instead of losing its rows under an empty list.
    if (loaded.unreadable)
        StateFile::setAside(*m_storePath);
    setBooks(std::move(loaded.books));
    QStringList isbns;
    for (const ScannedBook &book : std::as_const(m_books)) {
        isbns.append(book.isbn);
        if (!book.metadata())
            startLookup(book.isbn, false);
    }
    if (m_achievements)
        m_achievements->record(isbns);
}

void ScanSession::setBooks(QList<ScannedBook> books)
{
    m_duplicateKeys.reset();
    changeBooks([&] {
        m_books = std::move(books);
        Q_EMIT booksReset();
    });
}

ScanSession::AddResult ScanSession::add(const QString &text)
{
    const std::optional<QString> cleaned = ISBN::clean(text);
    if (!cleaned)
        return AddResult::invalid();
    const QString key = duplicateKey(*cleaned);
    const QHash<QString, QUuid> &keys = duplicateKeys();
    if (const auto earlier = keys.constFind(key); earlier != keys.cend())
        return AddResult::duplicate(*earlier);
    if (m_achievements)
        m_achievements->record({*cleaned});
    const QUuid id = QUuid::createUuid();
    m_duplicateKeys->insert(key, id);
    changeBooks([&] {
        m_books.append({id, *cleaned, ScannedBook::Looking {}});
        Q_EMIT rowInserted(int(m_books.size() - 1));
    });
    setLastAdded(*cleaned);
    startLookup(*cleaned, true);
    return AddResult::added();
}

void ScanSession::flash(const QUuid &id)
{
    if (m_flashBusy)
        return;
    m_flashBusy = true;
    setFlashing(id);
    ++m_flashCounts[id];
    Q_EMIT flashCountsChanged();
    m_clock.schedule(1200ms, this, [this] {
        setFlashing(std::nullopt);
        m_clock.schedule(3800ms, this, [this] { m_flashBusy = false; });
    });
}

void ScanSession::retry(const QUuid &id)
{
    const qsizetype row = indexOf(id);
    if (row < 0)
        return;
    m_touched[id] = ++m_stamp;
    setState(row, ScannedBook::Looking {});
    startLookup(m_books[row].isbn, false);
}

void ScanSession::update(const QUuid &id, const BookMetadata &metadata)
{
    const qsizetype row = indexOf(id);
    if (row < 0)
        return;
    m_touched[id] = ++m_stamp;
    setState(row, ScannedBook::Found {metadata});
}

// One pass over the list, whatever the rows taken: removing every other row
// of a long list costs no more than removing one run.
void ScanSession::remove(const QSet<QUuid> &ids)
{
    m_duplicateKeys.reset();
    changeBooks([&] {
        QList<int> removed;
        qsizetype kept = 0;
        for (qsizetype row = 0; row < m_books.size(); ++row) {
            if (ids.contains(m_books[row].id)) {
                m_touched.remove(m_books[row].id);
                removed.append(int(row));
            } else {
                if (kept != row)
                    m_books[kept] = std::move(m_books[row]);
                ++kept;
            }
        }
        if (removed.isEmpty())
            return;
        m_books.erase(m_books.begin() + kept, m_books.end());
        Q_EMIT rowsRemoved(removed);
    });
}

void ScanSession::clear()
{
    m_touched.clear();
    setBooks({});
}

QList<BookMetadata> ScanSession::foundMetadata() const
{
    QList<BookMetadata> found;
    for (const ScannedBook &book : m_books) {
        if (const BookMetadata *metadata = book.metadata())
            found.append(*metadata);
    }
    return found;
}

void ScanSession::save()
{
    if (m_storePath)
        ScanStore::save(m_books, *m_storePath);
}

// Every change of books runs as: about to change, the change (with its row
// signal), save, changed.
template<typename Change>
void ScanSession::changeBooks(Change &&change)
{
    Q_EMIT booksAboutToChange();
    change();
    save();
    Q_EMIT booksChanged();
}

const QHash<QString, QUuid> &ScanSession::duplicateKeys()
{
    if (!m_duplicateKeys) {
        m_duplicateKeys.emplace();
        // A list read from a file may hold a key twice: the first row counts.
        for (const ScannedBook &book : std::as_const(m_books)) {
            const QString key = duplicateKey(book.isbn);
            if (!m_duplicateKeys->contains(key))
                m_duplicateKeys->insert(key, book.id);
        }
    }
    return *m_duplicateKeys;
}

const ScannedBook *ScanSession::book(const QUuid &id) const
{
    const qsizetype row = indexOf(id);
    return row < 0 ? nullptr : &m_books[row];
}

qsizetype ScanSession::indexOf(const QUuid &id) const
{
    for (qsizetype row = 0; row < m_books.size(); ++row) {
        if (m_books[row].id == id)
            return row;
    }
    return -1;
}

void ScanSession::setState(qsizetype row, ScannedBook::State state)
{
    changeBooks([&] {
        m_books[row].state = std::move(state);
        Q_EMIT rowChanged(int(row));
    });
}

void ScanSession::setLastAdded(std::optional<QString> isbn)
{
    if (isbn == m_lastAdded)
        return;
    m_lastAdded = std::move(isbn);
    Q_EMIT lastAddedChanged();
}

void ScanSession::setFlashing(std::optional<QUuid> id)
{
    if (id == m_flashing)
        return;
    m_flashing = id;
    Q_EMIT flashingChanged();
}

// Lookups start from the event loop, so the operation that asks returns first.
void ScanSession::startLookup(const QString &isbn, bool announce)
{
    const std::uint64_t started = m_stamp;
    QMetaObject::invokeMethod(
        this, [this, isbn, announce, started] { lookUp(isbn, announce, started); },
        Qt::QueuedConnection);
}

// The answer is taken through a watcher owned by the session: it delivers on
// the session's thread and goes with the session, whereas a continuation
// with a context (QFuture::then) asserts when the context is gone first.
void ScanSession::lookUp(const QString &isbn, bool announce, std::uint64_t started)
{
    auto *watcher = new QFutureWatcher<BookLookup::Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [=, this] {
        watcher->deleteLater();
        // A cancelled future, or one that ends with an exception or without
        // a result, carries no answer.
        const QFuture<BookLookup::Result> answer = watcher->future();
        if (answer.resultCount() == 0)
            finishStoppedLookup(isbn, announce, started);
        else
            finishLookup(isbn, announce, started, answer.result());
    });
    watcher->setFuture(m_lookupService.lookup(isbn));
}

void ScanSession::finishLookup(const QString &isbn, bool announce, std::uint64_t started,
                               const BookLookup::Result &result)
{
    ScannedBook::State state;
    QString announcement;
    bool important = false;
    if (const auto *error = std::get_if<BookLookup::LookupError>(&result)) {
        state = ScannedBook::Failed {error->description()};
        announcement = QCoreApplication::translate("ScanSession", "Couldn't look up %1").arg(isbn);
    } else if (const auto &metadata = std::get<std::optional<BookMetadata>>(result)) {
        state = ScannedBook::Found {*metadata};
        announcement = metadata->fullTitle();
    } else if (const std::optional<QString> hint = ISBN::regionHint(isbn)) {
        state = ScannedBook::Failed {*hint};
        announcement = *hint;
        important = true;
    } else {
        state = ScannedBook::Failed {BookLookup::LookupError::notFound().description()};
        announcement =
            QCoreApplication::translate("ScanSession", "No details found for %1").arg(isbn);
    }
    if (announce)
        m_announcer.announce(announcement, important);
    store(isbn, started, std::move(state));
}

void ScanSession::finishStoppedLookup(const QString &isbn, bool announce, std::uint64_t started)
{
    if (announce)
        m_announcer.announce(
            QCoreApplication::translate("ScanSession", "Couldn't look up %1").arg(isbn), false);
    store(isbn, started,
          ScannedBook::Failed {QCoreApplication::translate(
              "ScanSession", "The lookup stopped before it finished. Try again.")});
}

// The result goes to the first row with exactly that ISBN text, unless the
// row is gone or the user updated or retried it since the lookup started.
void ScanSession::store(const QString &isbn, std::uint64_t started, ScannedBook::State state)
{
    for (qsizetype row = 0; row < m_books.size(); ++row) {
        if (m_books[row].isbn != isbn)
            continue;
        if (m_touched.value(m_books[row].id, 0) <= started)
            setState(row, std::move(state));
        return;
    }
}
