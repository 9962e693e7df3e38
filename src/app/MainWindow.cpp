#include "MainWindow.h"

#include "ui/ContentView.h"
#include "ui/FirstUseSheet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>

namespace {

QAction *addItem(QMenu *menu, const QString &text, const QList<QKeySequence> &keys,
                 const std::function<void()> &run)
{
    QAction *action = menu->addAction(text);
    // Set explicitly: some platform themes leave the standard keys empty.
    action->setShortcuts(keys);
    QObject::connect(action, &QAction::triggered, menu, [run] { run(); });
    return action;
}

} // namespace

MainWindow::MainWindow(const WindowContext &context, Commands commands, QWidget *parent)
    : QMainWindow(parent)
    , m_session(context.session)
    , m_commands(std::move(commands))
{
    setWindowTitle(tr("Varnelo"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(new ContentView(context));
    addFileMenu();
    addEditMenu();
    addHelpMenu();
}

void MainWindow::addFileMenu()
{
    QMenu *menu = menuBar()->addMenu(tr("&File"));
    addItem(menu, tr("&New Window"), {QKeySequence(Qt::CTRL | Qt::Key_N)}, m_commands.newWindow);
    menu->addSeparator();
    addItem(menu, tr("&Settings…"), {QKeySequence(Qt::CTRL | Qt::Key_Comma)}, m_commands.settings);
    menu->addSeparator();
    addItem(menu, tr("&Close Window"), {QKeySequence(Qt::CTRL | Qt::Key_W)}, [this] { close(); });
    addItem(menu, tr("&Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)}, m_commands.quit);
}

void MainWindow::addEditMenu()
{
    QMenu *menu = menuBar()->addMenu(tr("&Edit"));
    // Delete itself reaches the focused list as a key press; the item only
    // shows the key and offers the command to the mouse. A text field keeps
    // its own Delete.
    QAction *remove = addItem(menu, tr("&Delete"), {}, &MainWindow::deleteInFocusedWidget);
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    remove->setShortcutContext(Qt::WidgetShortcut);
}

void MainWindow::addHelpMenu()
{
    QMenu *menu = menuBar()->addMenu(tr("&Help"));
    QAction *help = addItem(menu, tr("Varnelo &Help"),
                            {QKeySequence(Qt::Key_F1), QKeySequence(Qt::CTRL | Qt::Key_Question)},
                            m_commands.help);
    menu->addSeparator();
    QAction *privacy = addItem(menu, tr("&Privacy Policy"), {}, m_commands.privacyPolicy);
    QAction *report = addItem(menu, tr("&Report an Issue…"), {}, m_commands.reportIssue);
    menu->addSeparator();
    QAction *about = addItem(menu, tr("&About Varnelo"), {}, m_commands.about);
    // A user asked for an address can read the policy and the help first,
    // though the first-use sheet blocks this menu bar.
    if (auto *sheet = centralWidget()->findChild<FirstUseSheet *>())
        sheet->offer({help, privacy, report, about});
}

void MainWindow::deleteInFocusedWidget()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(focused, &press);
    QApplication::sendEvent(focused, &release);
}
