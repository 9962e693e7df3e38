#pragma once

#include <QDialog>
#include <QPointer>

class ContactEmail;
class ContactEmailForm;

// The window-modal sheet that asks for the contact e-mail address while no
// valid one is stored. The user cannot dismiss it: Escape, the window
// manager's close button and clicks outside do nothing. It goes away exactly
// when a valid address is stored, and comes back whenever the address stops
// being valid while its window is shown.
class FirstUseSheet : public QDialog
{
    Q_OBJECT

public:
    // Watches the contact for the window (or a widget inside it) and presents
    // the sheet over it whenever the address is needed; the sheet lives as
    // long as window does.
    static FirstUseSheet *attach(QWidget *window, ContactEmail &contact);

    ContactEmailForm *form() const { return m_form; }

    // The sheet holds its window's menu bar out of reach, and with it the
    // window's shortcuts. Items that must stay at hand while it asks for the
    // address (help, the privacy policy, about) are offered on the sheet
    // itself: a row of links under the form, and their keys.
    void offer(const QList<QAction *> &actions);

    // Escape: the sheet stays.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FirstUseSheet(QWidget *window, ContactEmail &contact);
    // Presents or hides the sheet from the address and the window's visibility.
    void follow();

    QPointer<QWidget> m_window;
    ContactEmail &m_contact;
    ContactEmailForm *m_form;
};
