/*
 * Builds the settings window's content as one column: the contact e-mail form in edit mode on top,
 * a sunken horizontal divider, then the tip section. It registers the class so that, shown as a
 * window, it reads as a frame to assistive tools, and it makes the form's submit button answer
 * Return.
 */
#include "SettingsView.h"

#include "ContactEmailForm.h"
#include "PayPalTipSection.h"
#include "ReturnKey.h"
#include "TopLevelAccessible.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

SettingsView::SettingsView(ContactEmail &contact, const Tip &tip, QWidget *parent)
    : QWidget(parent)
    , m_form(new ContactEmailForm(contact, ContactEmailForm::Mode::edit, {}, this))
    , m_tip(new PayPalTipSection(tip.recipient, tip.paymentSite, this))
{
    // Registers this class, so the view reads to a screen reader as a window whenever it is shown
    // as one.
    TopLevelAccessible::install(staticMetaObject);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_form);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    auto *dividerRow = new QVBoxLayout;
    // The 24-pixel side margins match the tip box below, so the divider runs exactly as wide as
    // the tip section.
    dividerRow->setContentsMargins(24, 0, 24, 0);
    dividerRow->addWidget(divider);
    layout->addLayout(dividerRow);

    auto *tipBox = new QVBoxLayout;
    tipBox->setContentsMargins(24, 24, 24, 24);
    tipBox->addWidget(m_tip);
    layout->addLayout(tipBox);
    // The stretch takes any extra height, keeping the form and tip at the top rather than
    // spreading them apart.
    layout->addStretch(1);
    setFixedWidth(460);
    // Submit is the window's default button, as in the first-use sheet; a
    // focused button (Cancel, the tip's) keeps Return for itself.
    ReturnKey::install(this, m_form->submitButton());
}
