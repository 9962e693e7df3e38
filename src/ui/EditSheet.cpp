/*
 * Opens one book's edit form as a window-modal sheet that deletes itself on close, and keeps at
 * most one sheet per caller's QPointer slot. The session is held through a QPointer, so Save and
 * the list check do nothing once it is gone.
 */
#include "EditSheet.h"

#include "BookEditForm.h"

#include "model/ScanSession.h"

BookEditForm *openEditSheet(ScanSession &session, const QUuid &bookId, QWidget *window)
{
    const ScannedBook *book = session.book(bookId);
    if (!book)
        return nullptr;
    QPointer<ScanSession> guarded(&session);
    auto *form = new BookEditForm(
        *book,
        [guarded, bookId](const BookMetadata &record) {
            if (guarded)
                guarded->update(bookId, record);
        },
        window);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowModality(Qt::WindowModal);
    // Every list change checks the book again; once it is gone, the sheet rejects as Cancel does.
    QObject::connect(&session, &ScanSession::booksChanged, form, [guarded, bookId, form] {
        if (guarded && !guarded->book(bookId))
            form->reject();
    });
    form->open();
    return form;
}

void editInSheet(QPointer<BookEditForm> &sheet, ScanSession &session, const QUuid &bookId,
                 QWidget *window)
{
    // The QPointer becomes null once the sheet is deleted on close, so a new sheet opens then.
    if (sheet) {
        sheet->raise();
        sheet->activateWindow();
        return;
    }
    sheet = openEditSheet(session, bookId, window);
}

void cancelSheet(BookEditForm *sheet)
{
    if (sheet)
        sheet->reject();
}
