/*
 * Draws and drives the achievement card: a translucent rounded panel with a blurred shadow, a
 * rosette painted above the labels and an OK button. The shadow is built from an alpha mask of the
 * panel, box-blurred, and is rebuilt only when the card's size changes; the rosette swells and
 * shrinks with a bounce animation when setAward brings a different rank. For entering and leaving,
 * beginTransition takes a pixmap of the card and hides the live children behind an opacity effect,
 * setPresence scales and fades that pixmap, and endTransition drops it. Keys are sorted into
 * dismissing, typing through and ignored, and clicks are accepted so they stop at the card.
 */
#include "AchievementCard.h"

#include "Decoration.h"
#include "Style.h"
#include "Symbols.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr int maxPanelWidth = 320;
constexpr int padding = 24;
constexpr int spacing = 10;
constexpr int cornerRadius = 20;
constexpr int rosetteSide = 56;
// Room around the panel for its shadow.
constexpr int shadowMargin = 24;
// Three box blurs of this radius make a soft shadow of about 20 px.
constexpr int blurRadius = 8;
constexpr qreal shadowOpacity = 0.33;
constexpr qreal panelOpacity = 0.94;
constexpr int bounceMilliseconds = 450;

// A running mean over one row or column of an 8-bit channel.
void blurLine(uchar *first, int count, int step, std::vector<int> &prefix)
{
    // Prefix sums make each output one subtraction: prefix[i] holds the sum of the first i
    // samples, and all of them are read before any sample is overwritten.
    prefix.assign(size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i)
        prefix[size_t(i) + 1] = prefix[size_t(i)] + first[i * step];
    // The divisor is always the full window of 17 samples, even where the window is cut off at
    // either end, so values near the ends fall off as if zeros lay beyond them; e.g. with count
    // 10, i 0 sums samples 0 to 8 and divides by 17. A sum of at most 17 bytes divided by 17 stays
    // within 0 to 255.
    const int width = 2 * blurRadius + 1;
    for (int i = 0; i < count; ++i) {
        const int from = std::max(0, i - blurRadius);
        const int to = std::min(count, i + blurRadius + 1);
        first[i * step] = uchar((prefix[size_t(to)] - prefix[size_t(from)]) / width);
    }
}

// The panel's silhouette, blurred, in black at the shadow's opacity.
QImage shadowImage(QSize size, const QRect &panel)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The shadow's strength is baked into the mask as alpha int(255 * 0.33) = 84, which the
        // blur then spreads.
        painter.setBrush(QColor(0, 0, 0, int(255 * shadowOpacity)));
        painter.drawRoundedRect(panel, cornerRadius, cornerRadius);
    }
    std::vector<int> prefix;
    // Each pass blurs every row and then every column, stepping down a column by the scan line's
    // byte length; three box passes approach a Gaussian.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < size.height(); ++y)
            blurLine(mask.scanLine(y), size.width(), 1, prefix);
        for (int x = 0; x < size.width(); ++x)
            blurLine(mask.bits() + x, size.height(), int(mask.bytesPerLine()), prefix);
    }
    // Drawn in the format of the screen, so no frame converts it again.
    return mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QLabel *makeLabel(const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Plain text keeps rank titles and messages from being read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

// The card is one modal element for assistive technologies, a child of the
// popup's host: the backdrop it lies on is decoration.
QAccessibleInterface *accessibleCard(const QString &className, QObject *object)
{
    if (className == QLatin1String("AchievementCard") && object->isWidgetType())
        return new Decoration::Accessible(static_cast<QWidget *>(object), QAccessible::Dialog);
    // Null for any other class leaves those widgets to Qt's other factories.
    return nullptr;
}

// What a key pressed on the card (or on its button, which leaves it to the
// card) asks for.
enum class KeyRole { dismisses, typesText, none };

KeyRole roleOf(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
        return KeyRole::dismisses;
    default:
        break;
    }
    // Shortcuts and editing keys stay here: Backspace and Delete remove books
    // on the lists, and the card cannot tell whether the user meant that.
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QList<uint> text = event.text().toUcs4();
    // Backspace, Delete and similar keys type a control character or nothing, which is not
    // printable, so they come out as none, as do keys with no text at all.
    const bool printable = !text.isEmpty()
        && std::all_of(text.cbegin(), text.cend(), [](uint c) { return QChar::isPrint(c); });
    return printable && !(event.modifiers() & commands) ? KeyRole::typesText : KeyRole::none;
}

} // namespace

AchievementCard::AchievementCard(QWidget *parent)
    : QWidget(parent)
    , m_panel(new QWidget(this))
    , m_title(makeLabel(Style::title2(), m_panel))
    , m_message(makeLabel(Style::callout(), m_panel))
    , m_count(makeLabel(Style::footnote(), m_panel))
    , m_ok(new QPushButton(tr("OK"), m_panel))
    , m_concealer(new QGraphicsOpacityEffect(m_panel))
{
    // The static initializer runs once per process, so the factory is installed once however many
    // cards are made.
    static const bool factoryInstalled = (QAccessible::installFactory(accessibleCard), true);
    Q_UNUSED(factoryInstalled);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("New rank!"));

    auto *heading = makeLabel(Style::subheadline(), m_panel);
    heading->setText(tr("New rank!"));
    QPalette secondary = heading->palette();
    secondary.setColor(QPalette::WindowText, Style::secondary(palette()));
    heading->setPalette(secondary);
    m_count->setPalette(secondary);
    m_count->setContentsMargins(0, 4, 0, 0);

    // Bordered, prominent and large: the accent colour, a generous size.
    QPalette prominent = m_ok->palette();
    prominent.setColor(QPalette::Button, palette().color(QPalette::Highlight));
    prominent.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
    m_ok->setPalette(prominent);
    m_ok->setMinimumSize(96, 34);
    m_ok->setDefault(true);
    // OK asks for dismissal in the same way as the dismissing keys.
    connect(m_ok, &QPushButton::clicked, this, &AchievementCard::dismissRequested);

    auto *content = new QVBoxLayout(m_panel);
    // The rosette is painted in the room above the texts.
    content->setContentsMargins(padding, padding + rosetteSide + spacing, padding, padding);
    content->setSpacing(spacing);
    content->addWidget(heading);
    content->addWidget(m_title);
    content->addWidget(m_message);
    content->addWidget(m_count);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 8, 0, 0);
    buttonRow->addWidget(m_ok, 0, Qt::AlignHCenter);
    content->addLayout(buttonRow);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin);
    outer->addWidget(m_panel);

    // At opacity 0 the effect hides the panel and its children; it is enabled only between
    // beginTransition and endTransition, while the pixmap stands in for them.
    m_concealer->setOpacity(0);
    m_concealer->setEnabled(false);
    m_panel->setGraphicsEffect(m_concealer);

    m_bounce.setStartValue(0.0);
    m_bounce.setEndValue(1.0);
    m_bounce.setDuration(bounceMilliseconds);
    connect(&m_bounce, &QVariantAnimation::valueChanged, this,
            [this] { update(rosetteRect().adjusted(-20, -20, 20, 20).toAlignedRect()); });
}

void AchievementCard::setAward(const Award &award, bool bounce)
{
    m_title->setText(award.rank.title);
    m_message->setText(award.rank.message);
    // The count is clamped to int's range because tr's %n takes an int.
    const auto count = int(std::min<std::int64_t>(award.count, std::numeric_limits<int>::max()));
    m_count->setText(tr("%n books scanned", nullptr, count));
    // The first award after construction never bounces, since no rank was shown yet; ranks are
    // compared by their book threshold.
    if (bounce && m_shownRank && *m_shownRank != award.rank.books)
        m_bounce.start();
    m_shownRank = award.rank.books;
}

QSize AchievementCard::sizeFor(QSize available) const
{
    // E.g. 500 px available gives 500 − 48 = 452, capped at 320; 40 px gives 0. The height comes
    // from the layout at that width, so wrapped labels are counted.
    const int panelWidth = std::clamp(available.width() - 2 * shadowMargin, 0, maxPanelWidth);
    const int panelHeight = m_panel->layout()->hasHeightForWidth()
        ? m_panel->layout()->totalHeightForWidth(panelWidth)
        : m_panel->sizeHint().height();
    return QSize(panelWidth, panelHeight) + QSize(2 * shadowMargin, 2 * shadowMargin);
}

QString AchievementCard::title() const
{
    return m_title->text();
}

QString AchievementCard::message() const
{
    return m_message->text();
}

QString AchievementCard::countText() const
{
    return m_count->text();
}

bool AchievementCard::isBouncing() const
{
    return m_bounce.state() == QAbstractAnimation::Running;
}

void AchievementCard::beginTransition()
{
    // A picture of the card as it stands, children included; while it is
    // shown the children stay in place (the focus with them) but unpainted.
    m_picture = QPixmap();
    m_concealer->setEnabled(false);
    // Activating the layout places the children for the current size before they are drawn.
    layout()->activate();
    // Only the card's own painting: the corners and shadow stay see-through.
    const qreal ratio = devicePixelRatioF();
    QPixmap picture((QSizeF(size()) * ratio).toSize());
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    m_picture = picture;
    // Re-enabling the effect hides the live children while they keep their geometry and the focus.
    m_concealer->setEnabled(true);
    update();
}

void AchievementCard::setPresence(qreal presence)
{
    m_presence = presence;
    update();
}

void AchievementCard::endTransition()
{
    m_picture = QPixmap();
    m_concealer->setEnabled(false);
    m_presence = 1;
    update();
}

QRect AchievementCard::panelRect() const
{
    return m_panel->geometry();
}

QRectF AchievementCard::rosetteRect() const
{
    const QRect panel = panelRect();
    // Centred horizontally and padding below the panel's top, in the room the content layout's top
    // margin reserves.
    return QRectF(panel.center().x() + 0.5 - rosetteSide / 2.0, panel.top() + padding, rosetteSide,
                  rosetteSide);
}

const QImage &AchievementCard::shadow()
{
    // The panel's place follows from the card's size through the fixed margins, so a size change
    // is the only cause to rebuild.
    if (m_shadow.size() != size())
        m_shadow = shadowImage(size(), panelRect());
    return m_shadow;
}

void AchievementCard::paintCard(QPainter &painter)
{
    painter.drawImage(0, 0, shadow());
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(panelOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(panelRect(), cornerRadius, cornerRadius);

    QRectF rosette = rosetteRect();
    if (isBouncing()) {
        const qreal t = m_bounce.currentValue().toReal();
        // t runs from 0 to 1, so the rosette grows to 1.22 times at t = 0.5 and is back to its
        // size at the end, about the same centre.
        const qreal grow = 1 + 0.22 * std::sin(std::numbers::pi * t);
        const QPointF centre = rosette.center();
        rosette.setSize(rosette.size() * grow);
        rosette.moveCenter(centre);
    }
    Symbols::paint(painter, Symbols::Symbol::rosette, rosette, QColor::fromRgbF(1.0f, 0.8f, 0.0f));
}

void AchievementCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_picture.isNull()) {
        paintCard(painter);
        return;
    }
    // Presence 0 draws the picture at 80 % and transparent, 1 at full size and opaque; a spring
    // overshoot above 1 enlarges it slightly while the opacity stays clamped at 1.
    const qreal scale = 0.8 + 0.2 * m_presence;
    const QPointF centre = QRectF(rect()).center();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(std::clamp(m_presence, 0.0, 1.0));
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    painter.drawPixmap(rect(), m_picture);
}

void AchievementCard::keyPressEvent(QKeyEvent *event)
{
    switch (roleOf(*event)) {
    case KeyRole::dismisses:
        event->accept();
        emit dismissRequested();
        return;
    case KeyRole::typesText:
        event->accept();
        emit typedThrough(*event);
        return;
    case KeyRole::none:
        // The base handler ignores the event, so it goes on to the parent widgets.
        QWidget::keyPressEvent(event);
        return;
    }
}

void AchievementCard::mousePressEvent(QMouseEvent *event)
{
    // Accepting keeps the press from reaching the backdrop behind, where a press and release
    // dismiss the card.
    event->accept();
}

void AchievementCard::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

bool AchievementCard::focusNextPrevChild(bool)
{
    // Two stops, the card and its button; the focus never leaves the card.
    if (hasFocus())
        m_ok->setFocus(Qt::TabFocusReason);
    else
        setFocus(Qt::TabFocusReason);
    // Returning true for either direction keeps Qt from moving the focus out of the card.
    return true;
}
