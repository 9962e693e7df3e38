#include "FirstUseSheet.h"

#include "ContactEmailForm.h"
#include "ReturnKey.h"
#include "lookup/ContactEmail.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

FirstUseSheet *FirstUseSheet::attach(QWidget *window, ContactEmail &contact)
{
    auto *sheet = new FirstUseSheet(window, contact);
    sheet->follow();
    return sheet;
}

FirstUseSheet::FirstUseSheet(QWidget *window, ContactEmail &contact)
    : QDialog(window)
    , m_window(window)
    , m_contact(contact)
    , m_form(new ContactEmailForm(contact, ContactEmailForm::Mode::firstUse, {}, this))
{
    setWindowTitle(tr("Welcome to Varnelo"));
    setWindowModality(Qt::WindowModal);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_form->setFixedWidth(460);
    // Submit answers Return in the field and on the texts; a focused link
    // opens on Return, as it does on Space, and saves nothing.
    ReturnKey::install(this, m_form->submitButton());

    // The sheet blocks the window's menus; quitting stays at hand.
    auto *quit = new QAction(tr("Quit"), this);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    addAction(quit);

    window->installEventFilter(this);
    connect(&contact, &ContactEmail::addressChanged, this, &FirstUseSheet::follow);
}

void FirstUseSheet::offer(const QList<QAction *> &actions)
{
    auto *links = new QHBoxLayout;
    links->setContentsMargins(24, 0, 24, 16);
    links->addStretch();
    for (QAction *action : actions) {
        auto *link = new QToolButton(this);
        link->setDefaultAction(action);
        link->setAutoRaise(true);
        QPalette linkColours = link->palette();
        linkColours.setColor(QPalette::ButtonText, palette().color(QPalette::Link));
        link->setPalette(linkColours);
        links->addWidget(link);
        addAction(action);
    }
    links->addStretch();
    static_cast<QVBoxLayout *>(layout())->addLayout(links);
}

void FirstUseSheet::reject() { }

void FirstUseSheet::closeEvent(QCloseEvent *event)
{
    // The window manager's close button; closes from the application itself
    // (quitting, closing every window) go through.
    // QDialog would reject(), which does nothing here, and so refuse.
    event->setAccepted(!event->spontaneous());
}

bool FirstUseSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && !event->spontaneous()) {
        // Presented once the window itself is on screen, so it sits over it.
        if (event->type() == QEvent::Show)
            QTimer::singleShot(0, this, &FirstUseSheet::follow);
        else if (event->type() == QEvent::Hide)
            follow();
    }
    return QDialog::eventFilter(watched, event);
}

void FirstUseSheet::follow()
{
    const bool wanted = m_contact.needsAddress() && m_window && m_window->isVisible();
    if (wanted && !isVisible())
        open();
    else if (!wanted && isVisible())
        hide();
}
