#include "EditSheet.h"

#include "BookEditForm.h"

#include "model/ScanSession.h"

#include <algorithm>

namespace {

const ScannedBook *bookWithId(const ScanSession &session, const QUuid &id)
{
    const auto &books = session.books();
    const auto found = std::find_if(books.cbegin(), books.cend(),
                                    [&](const ScannedBook &book) { return book.id == id; });
    return found == books.cend() ? nullptr : &*found;
}

} // namespace

BookEditForm *openEditSheet(ScanSession &session, const QUuid &bookId, QWidget *window)
{
    const ScannedBook *book = bookWithId(session, bookId);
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
    QObject::connect(&session, &ScanSession::booksChanged, form, [guarded, bookId, form] {
        if (guarded && !bookWithId(*guarded, bookId))
            form->reject();
    });
    form->open();
    return form;
}

void editInSheet(QPointer<BookEditForm> &sheet, ScanSession &session, const QUuid &bookId,
                 QWidget *window)
{
    if (sheet) {
        sheet->raise();
        sheet->activateWindow();
        return;
    }
    sheet = openEditSheet(session, bookId, window);
}
