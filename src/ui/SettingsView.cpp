#include "SettingsView.h"

#include "ContactEmailForm.h"
#include "PayPalTipSection.h"
#include "TopLevelAccessible.h"

#include <QFrame>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

SettingsView::SettingsView(ContactEmail &contact, const Tip &tip, QWidget *parent)
    : QWidget(parent)
    , m_form(new ContactEmailForm(contact, ContactEmailForm::Mode::edit, {}, this))
    , m_tip(new PayPalTipSection(tip.recipient, tip.paymentSite, this))
{
    TopLevelAccessible::install(staticMetaObject);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_form);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    auto *dividerRow = new QVBoxLayout;
    dividerRow->setContentsMargins(24, 0, 24, 0);
    dividerRow->addWidget(divider);
    layout->addLayout(dividerRow);

    auto *tipBox = new QVBoxLayout;
    tipBox->setContentsMargins(24, 24, 24, 24);
    tipBox->addWidget(m_tip);
    layout->addLayout(tipBox);
    layout->addStretch(1);
    setFixedWidth(460);
    makeSubmitTheDefault();
}

// Submit is the window's default action, as in the first-use sheet: Return
// anywhere presses it while it is enabled. The address field claims Return
// before shortcuts see it (it submits even an invalid address, to show the
// error), so Return there submits once, never twice.
void SettingsView::makeSubmitTheDefault()
{
    QPushButton *submit = m_form->submitButton();
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this, nullptr, nullptr,
                                       Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, submit, [submit] {
            if (submit->isEnabled())
                submit->click();
        });
    }
}
