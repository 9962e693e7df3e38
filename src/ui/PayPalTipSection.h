#pragma once

#include <QUrl>
#include <QWidget>

class QPushButton;

// The settings window's invitation to a voluntary tip: the recipient's
// address to copy, and a button that copies it and opens the payment site
// in the browser, where the user pastes it as the recipient.
class PayPalTipSection : public QWidget
{
    Q_OBJECT

public:
    PayPalTipSection(QString recipient, QUrl paymentSite, QWidget *parent = nullptr);

    // Puts the address on the clipboard, replacing whatever it held.
    void copyAddress();
    // Copies the address, then asks the browser to open the payment site;
    // nothing is reported when it cannot.
    void openPayPal();

    bool copied() const { return m_copied; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *openButton() const { return m_open; }

private:
    QWidget *addressRow();

    QString m_recipient;
    QUrl m_paymentSite;
    bool m_copied = false;
    QPushButton *m_copy = nullptr;
    QPushButton *m_open = nullptr;
};
