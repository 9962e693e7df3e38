#pragma once

#include <QWidget>

class BarcodeCamera;
class BookListView;
class CameraArea;
class ClearableTextField;
class QLabel;
class QPushButton;
class ScanHandler;
struct WindowContext;

// The scanning screen: the camera column (camera area, hint, manual entry)
// on the left, the list column (book list, footer with the count and
// "Next") on the right. Return anywhere on the screen, outside the entry
// field, means "Next".
class ScanningScreen : public QWidget
{
    Q_OBJECT

public:
    ScanningScreen(const WindowContext &context, BarcodeCamera &camera, ScanHandler &handler,
                   QWidget *parent = nullptr);

    CameraArea *cameraArea() const { return m_cameraArea; }
    ClearableTextField *manualField() const { return m_field; }
    QPushButton *addButton() const { return m_add; }
    BookListView *bookList() const { return m_list; }
    QLabel *countLabel() const { return m_count; }
    QPushButton *nextButton() const { return m_next; }

signals:
    void nextRequested();
    void editRequested(const QUuid &id);

private:
    QWidget *makeCameraColumn(const WindowContext &context, BarcodeCamera &camera);
    QWidget *makeListColumn(const WindowContext &context);
    void addManualISBN();
    void updateFooter();

    ScanHandler &m_handler;
    CameraArea *m_cameraArea = nullptr;
    ClearableTextField *m_field = nullptr;
    QPushButton *m_add = nullptr;
    BookListView *m_list = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_next = nullptr;
};
