#pragma once

#include "model/AchievementTracker.h"

#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;

// The celebration card of the achievement popup: the rosette, "New rank!",
// the rank's title and message, the count and "OK" on a translucent rounded
// panel with a soft shadow. It takes the keyboard focus for the popup:
// Return, Escape and Space ask to dismiss, a key that types text asks to go
// back to where the user was typing, and Tab stays inside the card.
// Clicks on it stop here, so they never reach the backdrop beneath.
class AchievementCard : public QWidget
{
    Q_OBJECT

public:
    explicit AchievementCard(QWidget *parent = nullptr);

    // Shows the award's texts; the rosette bounces when the rank differs
    // from the one shown and bounce is true.
    void setAward(const Award &award, bool bounce);
    // The card's size for a popup of the given size, shadow included.
    QSize sizeFor(QSize available) const;

    // Entering and leaving: the card is painted as a picture of itself,
    // scaled from 80 % about its centre and faded by presence (0 to 1).
    void beginTransition();
    void setPresence(qreal presence);
    void endTransition();

    QPushButton *okButton() const { return m_ok; }
    QString title() const;
    QString message() const;
    QString countText() const;
    bool isBouncing() const;

signals:
    void dismissRequested();
    // A key the card has no use for that types text: the card is in the way
    // of someone typing, and the key belongs where they were.
    void typedThrough(const QKeyEvent &event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QRect panelRect() const;
    QRectF rosetteRect() const;
    void paintCard(QPainter &painter);
    const QImage &shadow();

    QWidget *m_panel;
    QLabel *m_title;
    QLabel *m_message;
    QLabel *m_count;
    QPushButton *m_ok;
    QGraphicsOpacityEffect *m_concealer;
    std::optional<std::int64_t> m_shownRank;
    QVariantAnimation m_bounce;
    QPixmap m_picture;
    qreal m_presence = 1;
    QImage m_shadow;
};
