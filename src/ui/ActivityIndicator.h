#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class QPainter;

// The small spinner of work in progress: twelve spokes, the brightest one
// going round. Runs only while visible.
class ActivityIndicator : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spokes = 12;
    static constexpr int stepMilliseconds = 80;

    explicit ActivityIndicator(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QSize sizeHint() const override { return {20, 20}; }

    // Paints the spinner in the square at a step of its turn; the list's
    // rows share it.
    static void paint(QPainter &painter, const QRectF &square, int step, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    int m_step = 0;
    QTimer m_timer;
};
