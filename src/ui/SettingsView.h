#pragma once

#include <QUrl>
#include <QWidget>

class ContactEmail;
class ContactEmailForm;
class PayPalTipSection;

// The settings window's content: the contact e-mail form, a divider and the
// tip section.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    // The tip's recipient address and payment site are build settings.
    struct Tip
    {
        QString recipient;
        QUrl paymentSite;
    };

    SettingsView(ContactEmail &contact, const Tip &tip, QWidget *parent = nullptr);

    ContactEmailForm *form() const { return m_form; }
    PayPalTipSection *tipSection() const { return m_tip; }

private:
    ContactEmailForm *m_form;
    PayPalTipSection *m_tip;
};
