#pragma once

#include "model/BookMetadata.h"

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

class ScanSession;

// The scan session's books as a list model. It keeps its own copy of the
// rows: the session tells which rows changed only after the change, and a
// model must announce removals and insertions around its own data. A change
// touches only its rows, so a view keeps its selection and the cost of a
// change does not grow with the list; only a removal of many runs of rows is
// a reset (see remove).
class BookListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        BookIdRole = Qt::UserRole + 1,
        RowKindRole,
        ISBNRole,
        // The full title of a found book.
        TitleRole,
        BylineRole,
        // The failure message of a failed book.
        MessageRole,
    };
    enum class RowKind { looking, found, failed };
    Q_ENUM(RowKind)

    explicit BookListModel(ScanSession &session, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const ScannedBook &book(int row) const { return m_rows[row]; }
    QModelIndex indexOf(const QUuid &id) const;

    static RowKind kind(const ScannedBook &book);
    // "Given Family, Family · Publisher · 1999": the parts that are there.
    static QString byline(const BookMetadata &metadata);
    // What a screen reader says for the row: its texts, one after another.
    static QString accessibleText(const ScannedBook &book);

private:
    void insert(int row);
    void change(int row);
    void remove(const QList<int> &rows);
    void reset();

    ScanSession &m_session;
    QList<ScannedBook> m_rows;
};
