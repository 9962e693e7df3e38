#pragma once

#include <QPointer>
#include <QUuid>

class BookEditForm;
class QWidget;
class ScanSession;

// Opens the edit form on the book as a window-modal sheet over window. Save
// stores the record with session.update(); the sheet closes by itself when
// the book leaves the list. Returns the sheet; nothing when no book has that
// id.
BookEditForm *openEditSheet(ScanSession &session, const QUuid &bookId, QWidget *window);

// One sheet at a time: while `sheet` is open a second request (the
// accessibility action does not heed the sheet's modality) brings it to the
// front instead of opening another; otherwise `sheet` becomes the new one.
void editInSheet(QPointer<BookEditForm> &sheet, ScanSession &session, const QUuid &bookId,
                 QWidget *window);

// A sheet belongs to the screen that opened it: leaving that screen closes
// it as its Cancel does. Nothing when no sheet is open.
void cancelSheet(BookEditForm *sheet);
