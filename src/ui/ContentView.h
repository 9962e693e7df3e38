#pragma once

#include "WindowContext.h"

#include <QPointer>
#include <QRect>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>
#include <optional>

class BarcodeCamera;
class BookEditForm;
class ScanHandler;
class ScanningScreen;

// The main window's content: the scanning screen and the review screen, the
// achievement overlay over both, and the first-use sheet while no valid
// contact address is stored. It owns the window's camera and runs it exactly
// while the scanning screen is shown and a valid address is stored.
class ContentView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int switchMilliseconds = 350;

    explicit ContentView(const WindowContext &context, QWidget *parent = nullptr);
    ~ContentView() override;

    bool isReviewing() const { return m_reviewing; }
    // Slides (or, with reduced motion, fades) to the review screen or back.
    void setReviewing(bool reviewing);

    // The camera area's rectangle in this view's coordinates; absent while
    // the review screen is shown.
    std::optional<QRect> cameraBounds() const;
    // The achievement popup lives here, above both screens.
    QWidget *overlayHost() { return this; }

    BarcodeCamera &camera() const { return *m_camera; }
    ScanHandler &scanHandler() const { return *m_handler; }
    ScanningScreen *scanningScreen() const { return m_scanning; }
    // The review screen while it is shown (also while it slides out).
    QWidget *reviewScreen() const { return m_review; }
    bool isSwitching() const;
    // The edit sheet the scanning list opened, while it is open.
    BookEditForm *editSheet() const;

signals:
    void cameraBoundsChanged();
    void reviewingChanged(bool reviewing);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectCamera();
    void contactChanged();
    void editBook(const QUuid &id);
    // The review screen's edit sheet, while it is open.
    BookEditForm *reviewSheet() const;
    QWidget *makeReviewScreen();
    void placeScreens(qreal progress);
    void finishSwitch();

    WindowContext m_context;
    std::unique_ptr<BarcodeCamera> m_camera;
    ScanHandler *m_handler;
    ScanningScreen *m_scanning;
    QPointer<QWidget> m_review;
    // The scanning list's edit sheet while it is open.
    QPointer<BookEditForm> m_editSheet;
    bool m_reviewing = false;
    bool m_addressValid;
    bool m_shown = false;
    // 0: the scanning screen in place, 1: the review screen in place.
    qreal m_progress = 0;
    QVariantAnimation m_switch;
};
