/*
 * Keeps each state's fake world and its window, and turns the window into an image. world()
 * creates the WindowWorld on first use. mainWindow and applicationWindow replace any earlier
 * window and point subject at the new one. settle lets timers and queued work run. render grabs
 * the window and then paints the visible top-level popups and sheets that belong to it on top.
 */
#include "Screenshots.h"

#include "app/MainWindow.h"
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
        // Checked each time the tracker's pending award changes, so award() must set showsAwards
        // before it calls setPending. If clearing emits the signal again, pending() is empty by
        // then, so the handler stops.
        QObject::connect(&tracker, &AchievementTracker::pendingChanged, &tracker, [this] {
            if (!showsAwards && m_world->tracker.pending())
                m_world->tracker.setPending(std::nullopt);
        });
    }
    return *m_world;
}

ContentView *Shot::mainWindow()
{
    // Resetting the pointer deletes any earlier window before the new one is built.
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

ContentView *Shot::applicationWindow()
{
    const auto nothing = [] {};
    auto *window = new MainWindow(world().context(),
                                  {nothing, nothing, nothing, nothing, nothing, nothing, nothing});
    // Owned here, not closed by the shot.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window.reset(window);
    m_window->resize(900, 640);
    m_window->show();
    subject = m_window.get();
    settle();
    // Relies on MainWindow's central widget being a ContentView.
    return static_cast<ContentView *>(m_window->centralWidget());
}

void Shot::settle(int milliseconds)
{
    // qWait already processes events while it waits; the extra call runs work that was posted near
    // its end.
    QTest::qWait(milliseconds);
    QApplication::processEvents();
}

QImage Shot::render(QWidget *window)
{
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    // Children are drawn at their screen position minus the window's own, so they line up with the
    // grab.
    const QPoint origin = window->geometry().topLeft();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible())
            continue;
        // Skips top-level widgets whose parent lies in another window; those with no parent are
        // still drawn. Later entries paint over earlier ones.
        if (top->parentWidget() && top->parentWidget()->window() != window)
            continue;
        painter.drawPixmap(top->geometry().topLeft() - origin, top->grab());
    }
    return image;
}
