/*
 * Builds the camera area from a stack of three pages (message labels, spinner, live preview) with
 * overlays placed by hand on top: the greeting over the preview, the corner mask, the camera menu
 * button and any scan flash. The camera's status signal picks the page, its camera-list signal
 * shows or hides the button, and the handler's feedback signal replaces the flash. No layout
 * manages these children, so placeOverlays has to run after each resize and after a new flash is
 * made, raising the mask, button and flash in that order above the pages.
 */
#include "CameraArea.h"

#include "ActivityIndicator.h"
#include "ScanHandler.h"
#include "Style.h"
#include "Symbols.h"
#include "camera/CameraPreview.h"
#include "camera/GreetingView.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Paints the parent's background over the area's corners, antialiased, so
// the picture and everything over it end in rounded corners.
class RoundedCorners final : public QWidget
{
public:
    // Mouse events pass through to the picture and button beneath, and the unpainted middle stays
    // see-through.
    explicit RoundedCorners(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.addRect(rect());
        QPainterPath inside;
        inside.addRoundedRect(rect(), CameraArea::cornerRadius, CameraArea::cornerRadius);
        // The mask's parent is the area itself, so the colour comes from the area's parent, which
        // the corners have to blend into; an area without a parent falls back to its own palette.
        const QWidget *background = parentWidget()->parentWidget();
        painter.fillPath(outside.subtracted(inside),
                         (background ? background : parentWidget())->palette().window());
    }
};

// Plain text, so any text shows exactly as given; white so it reads on the black area.
QLabel *whiteLabel(const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

// An action text shows "&" literally.
QString menuText(const QString &text)
{
    // Each "&" is doubled, so a name "A&B" becomes "A&&B" and shows as "A&B" with no shortcut
    // letter.
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

} // namespace

CameraArea::CameraArea(BarcodeCamera &camera, ScanHandler &handler, MotionPreference &motion,
                       QWidget *parent)
    : QWidget(parent)
    , m_camera(camera)
    , m_handler(handler)
    , m_motion(motion)
    , m_pages(new QStackedWidget(this))
    , m_messagePage(new QWidget(m_pages))
    , m_title(whiteLabel(Style::headline(), m_messagePage))
    , m_detail(whiteLabel(Style::callout(), m_messagePage))
    , m_spinner(new ActivityIndicator(m_pages))
    , m_preview(new CameraPreview(camera.previewSource(), m_pages))
    , m_greeting(new GreetingView(m_preview))
    , m_corners(new RoundedCorners(this))
    , m_menuButton(new QToolButton(this))
    , m_menu(new QMenu(m_menuButton))
{
    // The rounded shape leaves the corners of the rectangle unpainted, so the widget does not
    // claim to paint every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    auto *message = new QVBoxLayout(m_messagePage);
    message->setSpacing(4);
    message->addStretch();
    message->addWidget(m_title);
    message->addWidget(m_detail);
    message->addStretch();
    m_spinner->setColor(Qt::white);
    m_spinner->setAccessibleName(tr("Starting camera"));
    m_preview->setAccessibleName(tr("Camera view"));
    m_preview->setAccessibleDescription(
        tr("Hold a book's back-cover barcode up to the camera. Each scan is announced."));
    m_pages->addWidget(m_messagePage);
    m_pages->addWidget(m_spinner);
    m_pages->addWidget(m_preview);

    m_menuButton->setIcon(Symbols::icon(Symbols::Symbol::video, Qt::white));
    m_menuButton->setIconSize({16, 16});
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setMenu(m_menu);
    m_menuButton->setToolTip(tr("Switch Camera"));
    m_menuButton->setAccessibleName(tr("Switch Camera"));
    m_menuButton->setFixedSize(32, 32);
    // The translucent dark disc keeps the white symbol readable over any picture; the indicator is
    // removed so only the symbol shows.
    m_menuButton->setStyleSheet(QStringLiteral(
        "QToolButton { background: rgba(0, 0, 0, 115); border: none; border-radius: 16px; }"
        "QToolButton:focus { border: 2px solid palette(highlight); }"
        "QToolButton::menu-indicator { image: none; width: 0; }"));
    connect(m_menu, &QMenu::aboutToShow, this, &CameraArea::fillMenu);

    connect(&camera, &BarcodeCamera::statusChanged, this, &CameraArea::showStatus);
    connect(&camera, &BarcodeCamera::camerasChanged, this, &CameraArea::updateMenuButton);
    connect(&camera, &BarcodeCamera::greetingChanged, m_greeting, &GreetingView::setGreeting);
    connect(&camera, &BarcodeCamera::smilingChanged, m_greeting, &GreetingView::setShown);
    connect(&handler, &ScanHandler::feedbackChanged, this, &CameraArea::showFeedback);
    // The signals only report changes, so the current greeting, smile, status and camera list are
    // applied once here by hand.
    m_greeting->setGreeting(camera.greeting());
    m_greeting->setShown(camera.smiling());
    showStatus(camera.status());
    updateMenuButton();
}

QString CameraArea::messageTitle() const
{
    // The labels keep their last texts while another page shows, so the current page is checked
    // first.
    return m_pages->currentWidget() == m_messagePage ? m_title->text() : QString();
}

QString CameraArea::messageDetail() const
{
    return m_pages->currentWidget() == m_messagePage ? m_detail->text() : QString();
}

QWidget *CameraArea::currentContent() const
{
    return m_pages->currentWidget();
}

void CameraArea::showStatus(BarcodeCamera::Status status)
{
    switch (status) {
    case BarcodeCamera::Status::Idle:
        showMessage(tr("Camera stopped."), QString());
        break;
    case BarcodeCamera::Status::Starting:
        m_pages->setCurrentWidget(m_spinner);
        break;
    case BarcodeCamera::Status::Running:
        m_pages->setCurrentWidget(m_preview);
        break;
    case BarcodeCamera::Status::Denied:
        showMessage(tr("Camera access is off."),
                    tr("Allow it in your desktop's privacy settings, or ask for your user to be "
                       "added to the \"video\" group."));
        break;
    case BarcodeCamera::Status::Unavailable:
        showMessage(tr("No camera found."), tr("You can still type or paste ISBNs below."));
        break;
    }
}

void CameraArea::showMessage(const QString &title, const QString &detail)
{
    m_title->setText(title);
    m_detail->setText(detail);
    // A hidden empty label takes no room, so the title alone sits centred between the two
    // stretches.
    m_detail->setVisible(!detail.isEmpty());
    m_pages->setCurrentWidget(m_messagePage);
}

void CameraArea::updateMenuButton()
{
    // With one camera or none there is nothing to switch to.
    m_menuButton->setVisible(m_camera.cameras().size() >= 2);
}

// The list is asked afresh each time the menu opens; names show exactly as
// the system gives them.
void CameraArea::fillMenu()
{
    m_camera.refreshCameras();
    m_menu->clear();
    // The group makes the checks exclusive, so at most one entry shows as the current camera.
    auto *group = new QActionGroup(m_menu);
    const std::optional<QString> current = m_camera.currentID();
    for (const BarcodeCamera::Choice &choice : m_camera.cameras()) {
        QAction *action = m_menu->addAction(menuText(choice.name));
        action->setCheckable(true);
        // With no current camera the optional is empty and no entry is checked.
        action->setChecked(current == choice.id);
        group->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, id = choice.id] { m_camera.selectCamera(id); });
    }
}

void CameraArea::showFeedback()
{
    // A flash still on screen is told to dismiss itself before the pointer is dropped, and the new
    // one then takes its place.
    if (m_feedbackView)
        m_feedbackView->dismiss();
    m_feedbackView.clear();
    const std::optional<ScanFeedback> &feedback = m_handler.feedback();
    if (!feedback)
        return;
    m_feedbackView = new ScanFeedbackView(feedback->kind, m_motion, this);
    // Placed before it shows, so it appears centred and above the other overlays from its first
    // frame.
    placeOverlays();
    m_feedbackView->show();
}

void CameraArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // The black rounded shape lies behind the pages; the corner mask covers whatever the pages
    // draw past the curve.
    painter.drawRoundedRect(rect(), cornerRadius, cornerRadius);
}

void CameraArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void CameraArea::placeOverlays()
{
    m_pages->setGeometry(rect());
    m_greeting->setGeometry(rect());
    m_corners->setGeometry(rect());
    m_corners->raise();
    // The button sits 8 pixels in from the top and right edges; raising it after the mask keeps it
    // above the corners.
    m_menuButton->move(width() - m_menuButton->width() - 8, 8);
    m_menuButton->raise();
    if (m_feedbackView) {
        // The flash keeps its own size and is centred: an 80×80 flash in a 400×300 area has centre
        // (199, 149) and lands at (160, 110).
        QRect box(QPoint(), m_feedbackView->size());
        box.moveCenter(rect().center());
        m_feedbackView->setGeometry(box);
        m_feedbackView->raise();
    }
}
