/*
 * Serves the scan session's books to item views as a flat list of rows. The constructor copies
 * `session.books()` and connects four session signals to `insert`, `change`, `remove` and `reset`.
 * Each of those slots copies from the session into `m_rows` between the begin and end calls that
 * views rely on, so after each slot a row number means the same book here and in the session.
 * `data` maps roles onto a `ScannedBook`. The static `kind`, `byline` and `accessibleText` derive
 * a row's state and texts from its book alone.
 */
#include "BookListModel.h"

#include "model/ScanSession.h"

#include <QStringList>

BookListModel::BookListModel(ScanSession &session, QObject *parent)
    : QAbstractListModel(parent)
    , m_session(session)
    , m_rows(session.books())
{
    // Each slot reads `session.books()` by the row numbers it is given, so those numbers must
    // index the session's list as it is after the change.
    connect(&session, &ScanSession::rowInserted, this, &BookListModel::insert);
    connect(&session, &ScanSession::rowChanged, this, &BookListModel::change);
    connect(&session, &ScanSession::rowsRemoved, this, &BookListModel::remove);
    connect(&session, &ScanSession::booksReset, this, &BookListModel::reset);
}

int BookListModel::rowCount(const QModelIndex &parent) const
{
    // A list has no child rows: any valid parent gets 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BookListModel::data(const QModelIndex &index, int role) const
{
    // An index out of range, or one with a parent, gets an invalid QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ScannedBook &book = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        if (const BookMetadata *metadata = book.metadata())
            return metadata->fullTitle();
        // Without metadata the display text falls back to the ISBN while `TitleRole` stays empty,
        // so a row still being looked up shows its ISBN.
        return role == Qt::DisplayRole ? QVariant(book.isbn) : QVariant();
    case Qt::AccessibleTextRole:
        return accessibleText(book);
    case BookIdRole:
        return book.id;
    case RowKindRole:
        // Wrapped so a reader can take it back with `value<RowKind>()`.
        return QVariant::fromValue(kind(book));
    case ISBNRole:
        return book.isbn;
    case BylineRole:
        if (const BookMetadata *metadata = book.metadata())
            return byline(*metadata);
        return {};
    case MessageRole:
        if (const auto *failed = std::get_if<ScannedBook::Failed>(&book.state))
            return failed->message;
        return {};
    default:
        return {};
    }
}

QModelIndex BookListModel::indexOf(const QUuid &id) const
{
    // Linear search; an id that is not in the list gives an invalid index.
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].id == id)
            return index(int(row));
    }
    return {};
}

BookListModel::RowKind BookListModel::kind(const ScannedBook &book)
{
    if (std::holds_alternative<ScannedBook::Found>(book.state))
        return RowKind::found;
    if (std::holds_alternative<ScannedBook::Failed>(book.state))
        return RowKind::failed;
    // Any state that is neither `Found` nor `Failed` counts as looking.
    return RowKind::looking;
}

QString BookListModel::byline(const BookMetadata &metadata)
{
    QStringList authors;
    for (const AuthorName &author : metadata.authors)
        authors.append(author.givenName.isEmpty() ? author.familyName
                                                  : author.givenName + u' ' + author.familyName);
    // A missing given name leaves the family name alone: "Ann" and "Lee" give "Ann Lee", an empty
    // given name and "Lee" give "Lee".
    QStringList parts {authors.join(QStringLiteral(", "))};
    if (metadata.publisher)
        parts.append(*metadata.publisher);
    if (metadata.publicationYear)
        parts.append(QString::number(*metadata.publicationYear));
    // Drops the empty authors text, so a book with no authors, publisher "P" and year 1999 gives
    // "P · 1999" with no leading separator.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString BookListModel::accessibleText(const ScannedBook &book)
{
    QStringList texts;
    switch (kind(book)) {
    case RowKind::looking:
        texts << book.isbn << tr("Looking up");
        break;
    case RowKind::found:
        texts << book.metadata()->fullTitle() << byline(*book.metadata());
        break;
    case RowKind::failed:
        texts << book.isbn << std::get<ScannedBook::Failed>(book.state).message;
        break;
    }
    // Empty texts are dropped so no ", , " is read out.
    texts.removeAll(QString());
    return texts.join(QStringLiteral(", "));
}

// The session has already changed: take the one row from it.
void BookListModel::insert(int row)
{
    beginInsertRows({}, row, row);
    m_rows.insert(row, m_session.books().at(row));
    endInsertRows();
}

void BookListModel::change(int row)
{
    // The row count is unchanged, so only `dataChanged` for the one index is needed.
    m_rows[row] = m_session.books().at(row);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

// A removal of a few runs of rows goes run by run, from the end backwards,
// so views keep their selection and current row; one of many runs is a
// reset, as each run costs a pass over the rows here and in every view, and
// removing every other row of a long list would cost the square of its
// length.
void BookListModel::remove(const QList<int> &rows)
{
    constexpr qsizetype maxRuns = 8;
    QList<std::pair<int, int>> runs;
    for (const int row : rows) {
        // A row one past the current run extends it: rows 2, 3, 4, 9 make runs (2, 4) and (9, 9);
        // a ninth separate run triggers the reset.
        if (!runs.isEmpty() && runs.last().second + 1 == row)
            runs.last().second = row;
        else if (runs.size() < maxRuns)
            runs.append({row, row});
        else
            return reset();
    }
    // Removing the last run first keeps the row numbers of earlier runs valid: after (9, 9) goes,
    // rows 2 to 4 are still where they were.
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        beginRemoveRows({}, run->first, run->second);
        // The count is inclusive: the run (2, 4) removes 3 rows.
        m_rows.remove(run->first, run->second - run->first + 1);
        endRemoveRows();
    }
}

void BookListModel::reset()
{
    beginResetModel();
    // The whole list is copied again between the reset calls.
    m_rows = m_session.books();
    endResetModel();
}
