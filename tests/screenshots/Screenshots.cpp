#include "Screenshots.h"

#include "ui/ContentView.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QTest>

WindowWorld &Shot::world(bool withAddress)
{
    if (!m_world) {
        m_world = std::make_unique<WindowWorld>(withAddress);
        // The books a state adds cross the first ranks; only the popup's own
        // states show the card, the others show what lies under it.
        AchievementTracker &tracker = m_world->tracker;
        QObject::connect(&tracker, &AchievementTracker::pendingChanged, &tracker, [this] {
            if (!showsAwards && m_world->tracker.pending())
                m_world->tracker.setPending(std::nullopt);
        });
    }
    return *m_world;
}

ContentView *Shot::mainWindow()
{
    m_window = std::make_unique<QMainWindow>();
    m_window->setWindowTitle(QStringLiteral("Varnelo"));
    auto *content = new ContentView(world().context());
    m_window->setCentralWidget(content);
    m_window->resize(900, 640);
    m_window->show();
    subject = m_window.get();
    settle();
    return content;
}

void Shot::settle(int milliseconds)
{
    QTest::qWait(milliseconds);
    QApplication::processEvents();
}

QImage Shot::render(QWidget *window)
{
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    const QPoint origin = window->geometry().topLeft();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible())
            continue;
        if (top->parentWidget() && top->parentWidget()->window() != window)
            continue;
        painter.drawPixmap(top->geometry().topLeft() - origin, top->grab());
    }
    return image;
}
