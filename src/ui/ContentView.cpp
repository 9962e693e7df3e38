#include "ContentView.h"

#include "AchievementPopup.h"
#include "BookEditForm.h"
#include "CameraArea.h"
#include "EditSheet.h"
#include "FirstUseSheet.h"
#include "MotionPreference.h"
#include "ReviewView.h"
#include "ScanHandler.h"
#include "ScanningScreen.h"
#include "lookup/ContactEmail.h"
#include "model/ScanSession.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHideEvent>
#include <QShowEvent>

#include <cmath>

ContentView::ContentView(const WindowContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_camera(std::make_unique<BarcodeCamera>(context.cameraParts()))
    , m_handler(new ScanHandler(context.session, context.announcer, context.clock, this))
    , m_scanning(new ScanningScreen(context, *m_camera, *m_handler, this))
    , m_addressValid(!context.contact.needsAddress())
{
    setMinimumSize(760, 620);
    m_switch.setDuration(switchMilliseconds);
    m_switch.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_switch, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { placeScreens(value.toReal()); });
    connect(&m_switch, &QVariantAnimation::finished, this, &ContentView::finishSwitch);
    connect(m_scanning, &ScanningScreen::nextRequested, this, [this] { setReviewing(true); });
    connect(m_scanning, &ScanningScreen::editRequested, this, &ContentView::editBook);
    connect(&context.contact, &ContactEmail::addressChanged, this, &ContentView::contactChanged);
    m_scanning->installEventFilter(this);
    m_scanning->cameraArea()->installEventFilter(this);
    FirstUseSheet::attach(this, context.contact);

    // The celebration of a new rank, over both screens; its confetti bursts
    // from the middle of the camera picture, or of the window while reviewing.
    auto *popup = new AchievementPopup(context.session.achievements(), context.announcer,
                                       context.motion, overlayHost());
    const auto feedOrigin = [this, popup] {
        const std::optional<QRect> bounds = cameraBounds();
        popup->setOrigin(bounds ? std::optional(QRectF(*bounds).center()) : std::nullopt);
    };
    connect(this, &ContentView::cameraBoundsChanged, popup, feedOrigin);
    feedOrigin();
    // The screen in place takes it to its usual control.
    popup->setFallbackFocus([this]() -> QWidget * {
        return m_reviewing && m_review ? m_review.data() : static_cast<QWidget *>(m_scanning);
    });
}

// The screens go before the camera they show.
ContentView::~ContentView()
{
    m_camera->stop();
    delete m_review.data();
    delete m_scanning;
}

void ContentView::setReviewing(bool reviewing)
{
    if (reviewing == m_reviewing)
        return;
    m_reviewing = reviewing;
    // Leaving a screen closes its edit sheet as Cancel does: the
    // accessibility actions do not heed the sheet's modality, so "Next" or
    // "Back" may be pressed while it is open.
    cancelSheet(reviewing ? m_editSheet.data() : reviewSheet());
    if (reviewing) {
        m_camera->stop();
        // A screen still sliding out from the last visit holds that visit's
        // state (its message, "Done"): every visit gets a new one.
        if (m_review) {
            m_review->hide();
            m_review->deleteLater();
        }
        m_review = makeReviewScreen();
        placeScreens(m_progress);
    } else {
        m_scanning->show();
        if (m_shown)
            connectCamera();
    }
    if (m_review)
        m_review->show();
    // The keyboard focus moves with the screen, so neither keys nor a screen
    // reader stay on a control that is sliding away.
    (reviewing ? m_review.data() : static_cast<QWidget *>(m_scanning))->setFocus();
    const bool fade = m_context.motion.reduceMotion();
    for (QWidget *screen : {static_cast<QWidget *>(m_scanning), m_review.data()}) {
        if (screen)
            screen->setGraphicsEffect(fade ? new QGraphicsOpacityEffect(screen) : nullptr);
    }
    m_switch.stop();
    m_switch.setStartValue(m_progress);
    m_switch.setEndValue(reviewing ? 1.0 : 0.0);
    m_switch.start();
    emit reviewingChanged(reviewing);
    emit cameraBoundsChanged();
}

bool ContentView::isSwitching() const
{
    return m_switch.state() == QAbstractAnimation::Running;
}

std::optional<QRect> ContentView::cameraBounds() const
{
    if (m_reviewing)
        return std::nullopt;
    const CameraArea *area = m_scanning->cameraArea();
    return QRect(area->mapTo(this, QPoint()), area->size());
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from being minimised is no new appearance.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    if (!m_reviewing)
        connectCamera();
}

void ContentView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    m_shown = false;
    m_camera->stop();
}

void ContentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeScreens(m_progress);
}

bool ContentView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        emit cameraBoundsChanged();
    return QWidget::eventFilter(watched, event);
}

// The scanning screen appears: the camera's callbacks go to this window's
// scan handling, and the camera starts when an address is stored.
void ContentView::connectCamera()
{
    ScanHandler *handler = m_handler;
    m_camera->onISBN = [handler](const QString &isbn) { handler->handleISBN(isbn); };
    m_camera->totalScanned = [handler] { return handler->totalScanned(); };
    m_camera->onOtherBarcode = [handler](const QString &payload) {
        handler->handleOtherBarcode(payload);
    };
    if (!m_context.contact.needsAddress())
        m_camera->start();
}

// Only a change of the address's validity counts; becoming valid on the
// scanning screen starts the camera, becoming invalid does nothing.
void ContentView::contactChanged()
{
    const bool valid = !m_context.contact.needsAddress();
    if (valid == m_addressValid)
        return;
    m_addressValid = valid;
    if (valid && m_shown && !m_reviewing)
        m_camera->start();
}

void ContentView::editBook(const QUuid &id)
{
    editInSheet(m_editSheet, m_context.session, id, window());
}

BookEditForm *ContentView::editSheet() const
{
    return m_editSheet;
}

BookEditForm *ContentView::reviewSheet() const
{
    const auto *review = qobject_cast<const ReviewView *>(m_review.data());
    return review ? review->editSheet() : nullptr;
}

QWidget *ContentView::makeReviewScreen()
{
    auto *screen = new ReviewView(m_context, this);
    screen->setAutoFillBackground(true);
    connect(screen, &ReviewView::backRequested, this, [this] { setReviewing(false); });
    return screen;
}

// Slides the screens by progress (the review screen comes in from the
// right), or cross-fades them with reduced motion.
void ContentView::placeScreens(qreal progress)
{
    m_progress = progress;
    const bool fade = m_scanning->graphicsEffect() != nullptr;
    const int shift = fade ? 0 : int(std::lround(progress * width()));
    m_scanning->setGeometry(QRect(QPoint(-shift, 0), size()));
    if (m_review)
        m_review->setGeometry(QRect(QPoint(fade ? 0 : width() - shift, 0), size()));
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_scanning->graphicsEffect()))
        effect->setOpacity(1 - progress);
    if (m_review) {
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_review->graphicsEffect()))
            effect->setOpacity(progress);
    }
}

void ContentView::finishSwitch()
{
    m_scanning->setGraphicsEffect(nullptr);
    if (m_review)
        m_review->setGraphicsEffect(nullptr);
    if (m_reviewing) {
        m_scanning->hide();
    } else if (m_review) {
        // The review screen starts afresh each time.
        delete m_review.data();
    }
    placeScreens(m_reviewing ? 1.0 : 0.0);
    emit cameraBoundsChanged();
}
