#pragma once

#include <QObject>

// Whether the user asked the desktop for reduced motion. Views read it when
// they animate and follow its changes; tests set it directly.
class MotionPreference : public QObject
{
    Q_OBJECT

public:
    explicit MotionPreference(bool reduceMotion = false, QObject *parent = nullptr);

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);

signals:
    void reduceMotionChanged(bool reduceMotion);

private:
    bool m_reduceMotion;
};
