/*
 * Builds the email form top to bottom in one vertical layout: the welcome block on first use, the
 * explanation texts, the field with its Submit button, the error line, and a Cancel row when
 * editing. Each helper appends to the layout made in the constructor, so they have to run in that
 * order. Submit follows the address's validity on every keystroke, while the error line appears
 * only after a submit has been tried; an explicit show clears that flag and reloads the saved
 * address.
 */
#include "ContactEmailForm.h"

#include "AppIcon.h"
#include "ClearableTextField.h"
#include "Decoration.h"
#include "Style.h"
#include "Symbols.h"
#include "TextLabel.h"
#include "lookup/ContactEmail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int iconSide = 96;

} // namespace

ContactEmailForm::ContactEmailForm(ContactEmail &contact, Mode mode, std::function<void()> onDone,
                                   QWidget *parent)
    : QWidget(parent)
    , m_contact(contact)
    , m_mode(mode)
    , m_onDone(std::move(onDone))
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(24, 24, 24, 24);
    setMaximumWidth(460);
    if (mode == Mode::firstUse)
        addWelcome();
    layout->addWidget(TextLabel::wrapped(mode == Mode::firstUse ? tr("Before you start")
                                                                : tr("Your email address"),
                                         Style::title2(), this));
    layout->addWidget(TextLabel::wrapped(
        tr("Varnelo looks up books on Open Library, a free service run by the Internet Archive. "
           "Open Library asks every app to include an email address, so that it can tell who "
           "is using its service and reach them if something goes wrong."),
        Style::body(), this));
    auto *privacy =
        TextLabel::wrapped(tr("Your address is sent to Open Library with each book lookup. "
                              "It is stored only on this device and is not sent anywhere "
                              "else."),
                           Style::body(), this);
    TextLabel::setSecondary(privacy);
    layout->addWidget(privacy);
    addAddressRow();
    addErrorLine();
    if (mode == Mode::edit)
        addCancelRow();
    loadAddress();
}

void ContactEmailForm::addWelcome()
{
    // The constructor has already given the form a QVBoxLayout, which is what makes this cast
    // hold.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcon::pixmap(iconSide, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    // A picture only: a screen reader passes over it.
    Decoration::mark(icon);
    layout->addWidget(icon);
    layout->addSpacing(4);
    layout->addWidget(TextLabel::wrapped(tr("Welcome to Varnelo"), Style::largeTitle(), this));
    layout->addWidget(
        TextLabel::wrapped(tr("Varnelo lets you quickly add books to Zotero and other "
                              "reference management software by scanning bar codes."),
                           Style::body(), this));
}

void ContactEmailForm::addAddressRow()
{
    auto *row = new QHBoxLayout;
    m_field = new ClearableTextField(tr("Email address"), this);
    // Nothing may alter what the user types.
    m_field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase
                                 | Qt::ImhNoPredictiveText);
    m_submit = new QPushButton(tr("Submit"), this);
    // Default, so Return in a dialog holding the form presses Submit; Return inside the field goes
    // through submitted() instead.
    m_submit->setDefault(true);
    row->addWidget(m_field, 1);
    row->addWidget(m_submit);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    connect(m_field, &ClearableTextField::submitted, this, &ContactEmailForm::submit);
    connect(m_submit, &QPushButton::clicked, this, &ContactEmailForm::submit);
    // Every edit re-checks validity, enabling Submit and hiding a shown error as soon as the
    // address is valid.
    connect(m_field, &QLineEdit::textChanged, this, &ContactEmailForm::refresh);
}

void ContactEmailForm::addErrorLine()
{
    m_errorLine = new QWidget(this);
    auto *row = new QHBoxLayout(m_errorLine);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QFont font = Style::callout();
    // The symbol is as tall as one line of the callout text, so it matches the first line it sits
    // beside.
    const int side = QFontMetrics(font).height();
    auto *symbol = new QLabel(m_errorLine);
    symbol->setPixmap(Symbols::icon(Symbols::Symbol::exclamationmarkCircleFill, Style::red())
                          .pixmap(QSize(side, side), devicePixelRatioF()));
    // The text says it all; a screen reader passes over the symbol.
    Decoration::mark(symbol);
    auto *text =
        TextLabel::wrapped(tr("Enter an email address like name@example.com."), font, m_errorLine);
    TextLabel::setColor(text, Style::red());
    row->addWidget(symbol, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    static_cast<QVBoxLayout *>(layout())->addWidget(m_errorLine);
}

void ContactEmailForm::addCancelRow()
{
    auto *row = new QHBoxLayout;
    m_cancel = new QPushButton(tr("Cancel"), this);
    // Not auto-default, so Submit stays the default button even while Cancel has focus.
    m_cancel->setAutoDefault(false);
    row->addWidget(m_cancel);
    row->addStretch(1);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, &ContactEmailForm::cancel);
}

bool ContactEmailForm::isValid() const
{
    // Checked on the trimmed text, so spaces around the address do not disable Submit.
    return ContactEmail::isValidAddress(m_field->text().trimmed());
}

bool ContactEmailForm::errorShown() const
{
    return m_showError && !isValid();
}

void ContactEmailForm::submit()
{
    // From now on the error line shows whenever the address is invalid, until the form is shown
    // again.
    m_showError = true;
    refresh();
    // The form is done only when the save succeeds; a failed save leaves it up with its error
    // state refreshed.
    if (m_contact.save(m_field->text()) && m_onDone)
        m_onDone();
}

void ContactEmailForm::cancel()
{
    // The field goes back to the saved address, discarding the edit.
    m_field->setText(m_contact.address());
    if (m_onDone)
        m_onDone();
}

void ContactEmailForm::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, as when a window is restored; only an
    // explicit show resets the error and reloads the address, so an edit survives a restore.
    if (!event->spontaneous()) {
        m_showError = false;
        loadAddress();
    }
    QWidget::showEvent(event);
}

void ContactEmailForm::loadAddress()
{
    m_field->setText(m_contact.address());
    refresh();
}

void ContactEmailForm::refresh()
{
    m_submit->setEnabled(isValid());
    m_errorLine->setVisible(errorShown());
}
