/*
 * Tests the two camera overlay widgets. For GreetingView it checks the fixed greeting list, the
 * font size that shrinks with the width down to a floor, and the fade in and out that lets clicks
 * through. For CameraPreview it checks that frames from a QVideoSink fill the view by cropping,
 * without left-right mirroring.
 */
#include "FrameFixtures.h"
#include "camera/CameraPreview.h"
#include "camera/GreetingView.h"

#include <QtTest>

class CameraViewsTest : public QObject
{
    Q_OBJECT

private slots:
    void greetingList();
    void greetingShrinksToFit();
    void greetingPaintsWhiteAndLetsClicksThrough();
    void previewFillsWithoutMirroring();
};

void CameraViewsTest::greetingList()
{
    QCOMPARE(GreetingView::greetings(),
             (QStringList {"Hello!", "Hi!", "How's it going?", "Nice smile!", ":)"}));
}

void CameraViewsTest::greetingShrinksToFit()
{
    GreetingView view;
    view.setGreeting("How's it going?");
    view.resize(2000, 400);
    QCOMPARE(view.fittedPixelSize(), GreetingView::pixelSize);
    // 56 pixels whatever the screen's dots per inch (not 56 points).
    QCOMPARE(QFontInfo(view.fittedFont()).pixelSize(), 56);
    // At 200 pixels wide "How's it going?" no longer fits at full size, so the size drops, but
    // never below pixelSize × minimumScale.
    view.resize(200, 400);
    const qreal narrow = view.fittedPixelSize();
    QVERIFY(narrow < GreetingView::pixelSize);
    QVERIFY(narrow >= GreetingView::pixelSize * GreetingView::minimumScale);
    // At 40×40 nothing fits, so the size stops exactly at the floor.
    view.resize(40, 40);
    QCOMPARE(view.fittedPixelSize(), GreetingView::pixelSize * GreetingView::minimumScale);
}

void CameraViewsTest::greetingPaintsWhiteAndLetsClicksThrough()
{
    QWidget background;
    background.resize(600, 300);
    background.setStyleSheet("background: rgb(0, 0, 160)");
    GreetingView view(&background);
    view.resize(600, 300);
    // The view starts hidden and passes every click to the widget beneath it.
    QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(view.isHidden());
    view.setGreeting("Hello!");
    view.setShown(true);
    QVERIFY(!view.isHidden());
    // QTRY waits for the fade-in to finish before the picture is grabbed.
    QTRY_COMPARE(view.appearance(), 1.0);
    // Grabbing the blue parent includes the child view, so a white pixel on the middle row shows
    // that the greeting painted.
    const QImage picture = background.grab().toImage();
    bool white = false;
    for (int x = 0; x < picture.width() && !white; ++x)
        white = picture.pixelColor(x, picture.height() / 2) == Qt::white;
    QVERIFY(white);
    view.setShown(false);
    QTRY_VERIFY(view.isHidden());
}

void CameraViewsTest::previewFillsWithoutMirroring()
{
    QVideoSink sink;
    CameraPreview preview(&sink);
    preview.resize(400, 400);
    // Filling the height gives a scale of 400/720 ≈ 0.556, so the frame is about 711 wide and
    // centred at (400 − 711)/2 ≈ −155; the sides are cropped.
    QCOMPARE(preview.pictureRect(QSize(1280, 720)), QRect(-155, 0, 711, 400));

    QImage frame(160, 120, QImage::Format_Grayscale8);
    frame.fill(0);
    for (int y = 0; y < frame.height(); ++y)
        memset(frame.scanLine(y), 255, 40); // white on the left only
    sink.setVideoFrame(FrameFixtures::videoFrame(frame, QVideoFrameFormat::Format_BGRA8888));
    const QImage shown = preview.grab().toImage();
    // The 160×120 frame is scaled by about 3.33 to 533 wide at x ≈ −66, so its 40 white columns
    // reach x ≈ 67; x=5 is white and x=395 black only when the frame is not mirrored.
    QCOMPARE(shown.pixelColor(5, 200), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(395, 200), QColor(Qt::black));
}

QTEST_MAIN(CameraViewsTest)
#include "tst_cameraviews.moc"
