#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

// A rank reached at a number of distinct books.
struct Rank
{
    std::int64_t books = 0;
    QString title;
    QString message;

    friend bool operator==(const Rank &a, const Rank &b);

    // The rank table resource: {"ranks": [{"books", "title", "message"}, ...]}.
    struct File
    {
        QList<Rank> ranks;

        // Absent unless the bytes hold an object whose "ranks" is an array
        // of complete rank objects.
        static std::optional<File> fromJSON(const QByteArray &bytes);
    };
};

// A rank waiting to be shown, with the count at which it was reached.
struct Award
{
    Rank rank;
    std::int64_t count = 0;

    friend bool operator==(const Award &, const Award &) = default;
};

// Counts the distinct books ever added, across runs, in a log of salted
// digests (so the file does not list the ISBNs), and awards ranks.
class AchievementTracker : public QObject
{
    Q_OBJECT

public:
    // logPath absent: nothing is read or written.
    AchievementTracker(std::optional<QString> logPath, QList<Rank> ranks,
                       QObject *parent = nullptr);

    // The application's tracker: the log in the data folder, the bundled ranks.
    static std::unique_ptr<AchievementTracker> makeDefault();
    // The bundled rank table, ascending by books, texts translated; empty
    // when the resource is missing or malformed.
    static QList<Rank> loadRanks(const QString &resource = QStringLiteral(":/Ranks.json"));
    // The digest under which a book is counted, in lowercase hex.
    static QString hash(const QString &isbn13);
    static QString hexString(const QByteArray &bytes);

    std::int64_t count() const { return m_count; }
    const std::optional<Award> &pending() const { return m_pending; }
    // The popup clears the award once shown.
    void setPending(std::optional<Award> award);
    const std::set<std::string> &hashes() const { return m_hashes; }
    const std::optional<QString> &logPath() const { return m_logPath; }
    const QList<Rank> &ranks() const { return m_ranks; }

    // Counts every text with a valid ISBN-13 form not counted before; saves
    // the log and awards the highest rank crossed when the count grew.
    void record(const QStringList &isbns);

Q_SIGNALS:
    void countChanged();
    void pendingChanged();

private:
    void readLog();
    void save();
    void setCount(std::int64_t count);

    std::int64_t m_count = 0;
    std::optional<Award> m_pending;
    // Sorted as the log writes them, so a save need not sort.
    std::set<std::string> m_hashes;
    std::optional<QString> m_logPath;
    QList<Rank> m_ranks;
    // The log exists but could not be read; it is set aside before the
    // first save replaces it.
    bool m_logUnreadable = false;
};
