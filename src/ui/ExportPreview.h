#pragma once

#include "model/BookMetadata.h"

#include <QList>
#include <QWidget>

#include <optional>

// One found book the way it will be exported: its full title over a grid of
// the details the export formats carry. Authors, publisher, place and year
// show "Missing" when the record lacks them; the other details are left out
// when absent. Values are shown verbatim and can be selected and copied.
class QLabel;

class ExportPreview : public QWidget
{
    Q_OBJECT

public:
    struct Row
    {
        QString label;
        // Absent: the row shows the missing marker.
        std::optional<QString> value;

        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit ExportPreview(const BookMetadata &book, QWidget *parent = nullptr);

    // The full title, or "Untitled" when it is empty.
    static QString titleText(const BookMetadata &book);
    // The grid's rows, in order.
    static QList<Row> rows(const BookMetadata &book);
    // Everything shown, as one text for a screen reader or the clipboard.
    static QString plainText(const BookMetadata &book);

    // The labels that show the values, in the order of rows().
    const QList<QLabel *> &values() const { return m_values; }

private:
    QList<QLabel *> m_values;
};
