#pragma once

#include "RowDrawing.h"

#include "model/BookMetadata.h"

#include <QCoreApplication>
#include <QList>

#include <optional>

// One found book the way it will be exported: its full title over a grid of
// the details the export formats carry. Authors, publisher, place and year
// show "Missing" when the record lacks them; the other details are left out
// when absent. Values are shown verbatim and can be selected and copied.
// The review list draws it as the row of a found book.
class ExportPreview
{
    Q_DECLARE_TR_FUNCTIONS(ExportPreview)

public:
    struct Row
    {
        QString label;
        // Absent: the row shows the missing marker.
        std::optional<QString> value;

        friend bool operator==(const Row &, const Row &) = default;
    };

    // The full title, or "Untitled" when it is empty.
    static QString titleText(const BookMetadata &book);
    // The grid's rows, in order.
    static QList<Row> rows(const BookMetadata &book);
    // Everything shown, as one text for a screen reader or the clipboard.
    static QString plainText(const BookMetadata &book);

    // The preview laid out for the width: the title, then the grid's labels
    // and values, the values numbered as the rows that have one, in order.
    static RowDrawing drawing(const BookMetadata &book, qreal width);
};
