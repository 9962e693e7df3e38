/*
 * Holds the reduced-motion flag, and emits reduceMotionChanged only when setReduceMotion changes
 * its value.
 */
#include "MotionPreference.h"

MotionPreference::MotionPreference(bool reduceMotion, QObject *parent)
    : QObject(parent)
    , m_reduceMotion(reduceMotion)
{ }

void MotionPreference::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion == m_reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    emit reduceMotionChanged(reduceMotion);
}
