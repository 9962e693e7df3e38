#pragma once

#include <QPropertyAnimation>
#include <QStringList>
#include <QWidget>

// The greeting floated over the camera picture: large bold white text with a
// soft black shadow, shrunk down to 40 % when it does not fit, at most two
// lines. Clicks go through it and screen readers do not read it; it scales up
// from its centre and fades in when shown, and the reverse when hidden.
class GreetingView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal appearance READ appearance WRITE setAppearance)

public:
    // The greetings to choose from, as text keys (English).
    static const QStringList &greetings();

    // In device-independent pixels: Qt scales them on a high-density screen.
    static constexpr qreal pixelSize = 56;
    static constexpr qreal minimumScale = 0.4;

    explicit GreetingView(QWidget *parent = nullptr);

    QString greeting() const { return m_greeting; }
    // Sets the text key; the text shown is its translation.
    void setGreeting(const QString &key);

    // Shows or hides the view with its transition.
    void setShown(bool shown);

    // The font size in pixels the text gets in the current width and height.
    qreal fittedPixelSize() const;
    // The font the text is drawn with.
    QFont fittedFont() const;

    qreal appearance() const { return m_appearance; }
    void setAppearance(qreal appearance);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text() const;
    QRectF textArea() const;
    QFont fontOfSize(qreal size) const;
    bool fits(qreal size) const;

    QString m_greeting;
    qreal m_appearance = 0;
    QPropertyAnimation m_transition;
};
