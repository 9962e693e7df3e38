#pragma once

#include "ScanFeedback.h"
#include "camera/BarcodeCamera.h"

#include <QPointer>
#include <QWidget>

class ActivityIndicator;
class CameraPreview;
class GreetingView;
class MotionPreference;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class ScanHandler;

// The camera picture of the scanning screen: a black rounded area showing
// what the camera's status calls for (a message, a spinner, or the live
// picture with the greeting over it), the round camera menu in its top
// right corner when there is a choice of cameras, and the scan-result flash
// in its middle.
class CameraArea : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cornerRadius = 8;

    CameraArea(BarcodeCamera &camera, ScanHandler &handler, MotionPreference &motion,
               QWidget *parent = nullptr);

    // The message shown for a stopped, refused or missing camera; empty
    // texts while the camera starts or runs.
    QString messageTitle() const;
    QString messageDetail() const;
    // The page shown now: a message, the spinner or the picture.
    QWidget *currentContent() const;
    QToolButton *cameraMenuButton() const { return m_menuButton; }
    QMenu *cameraMenu() const { return m_menu; }
    // The flash on screen, if any (also while it fades out).
    ScanFeedbackView *feedbackView() const { return m_feedbackView; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showStatus(BarcodeCamera::Status status);
    void showMessage(const QString &title, const QString &detail);
    void updateMenuButton();
    void fillMenu();
    void showFeedback();
    void placeOverlays();

    BarcodeCamera &m_camera;
    ScanHandler &m_handler;
    MotionPreference &m_motion;
    QStackedWidget *m_pages;
    QWidget *m_messagePage;
    QLabel *m_title;
    QLabel *m_detail;
    ActivityIndicator *m_spinner;
    CameraPreview *m_preview;
    GreetingView *m_greeting;
    QWidget *m_corners;
    QToolButton *m_menuButton;
    QMenu *m_menu;
    QPointer<ScanFeedbackView> m_feedbackView;
};
