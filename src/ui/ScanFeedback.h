#pragma once

#include <QPropertyAnimation>
#include <QUuid>
#include <QWidget>

class MotionPreference;

// The scan result on screen: a fresh id for every feedback, so two of the
// same kind in a row are still different values.
struct ScanFeedback
{
    enum class Kind {
        // A book was added to the list.
        recognized,
        // A barcode that carries no book number was seen.
        rejected,
    };

    QUuid id;
    Kind kind;

    static ScanFeedback make(Kind kind) { return {QUuid::createUuid(), kind}; }
    friend bool operator==(const ScanFeedback &, const ScanFeedback &) = default;
};

// The scan result as a large symbol popping up over the camera picture: a
// white check mark on a green disc, or a white cross on a red disc. It
// springs up from 30 % once, when shown (a cross also turns upright from
// −20°); with reduced motion it only fades in. Clicks pass through it and
// screen readers skip it: the scan handling says the result in words.
class ScanFeedbackView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal arrival READ arrival WRITE setArrival)
    Q_PROPERTY(qreal fade READ fade WRITE setFade)

public:
    static constexpr int symbolSize = 96;

    ScanFeedbackView(ScanFeedback::Kind kind, MotionPreference &motion, QWidget *parent = nullptr);

    ScanFeedback::Kind kind() const { return m_kind; }
    // Starts the arrival; called once, when the view first shows.
    void appear();
    // Fades out over 0.3 s, then deletes itself.
    void dismiss();

    // How the symbol is drawn now.
    qreal scale() const;
    qreal opacity() const;
    // Degrees, negative counter-clockwise.
    qreal rotation() const;

    qreal arrival() const { return m_arrival; }
    void setArrival(qreal arrival);
    qreal fade() const { return m_fade; }
    void setFade(qreal fade);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool reduced() const;

    ScanFeedback::Kind m_kind;
    MotionPreference &m_motion;
    bool m_reduced = false;
    bool m_appeared = false;
    // 0 before the arrival, 1 when it is done; a spring overshoots past 1.
    qreal m_arrival = 0;
    qreal m_fade = 1;
    QPropertyAnimation m_arrivalAnimation;
    QPropertyAnimation m_fadeAnimation;
};
