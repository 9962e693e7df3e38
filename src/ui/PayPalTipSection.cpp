/*
 * Builds the tip section as a vertical stack: a heading, an explanation, the address row and a
 * footnote. The row's two buttons lead to copyAddress and openPayPal. openPayPal copies first, so
 * either button sets m_copied and relabels the copy button. addressRow creates m_copy during
 * construction, before any click can reach copyAddress.
 */
#include "PayPalTipSection.h"

#include "Style.h"
#include "TextLabel.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A wrapped label marked as secondary, used for the explanation and the footnote.
QLabel *secondaryText(const QString &text, const QFont &font, QWidget *parent)
{
    QLabel *label = TextLabel::wrapped(text, font, parent);
    TextLabel::setSecondary(label);
    return label;
}

} // namespace

PayPalTipSection::PayPalTipSection(QString recipient, QUrl paymentSite, QWidget *parent)
    : QWidget(parent)
    , m_recipient(std::move(recipient))
    , m_paymentSite(std::move(paymentSite))
{
    setAccessibleName(tr("Support Varnelo"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *heading = new QLabel(tr("Support Varnelo"), this);
    heading->setFont(Style::headline());
    layout->addWidget(heading);
    layout->addWidget(secondaryText(
        tr("Varnelo is free and open source, and every feature works without a tip. If you find "
           "it useful, you can send a tip of about %1 (one coffee!) with PayPal to support its "
           "development.")
            .arg(QStringLiteral("$3.99")),
        Style::callout(), this));
    layout->addWidget(addressRow());
    layout->addWidget(secondaryText(tr("Open PayPal copies the address first: sign in, choose "
                                       "Send, and paste it as the recipient."),
                                    Style::footnote(), this));
}

QWidget *PayPalTipSection::addressRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *address = new QLabel(m_recipient, row);
    // Plain text, so the address is shown verbatim and never read as markup.
    address->setTextFormat(Qt::PlainText);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed-width font, sized to match the body text's pixel size.
    mono.setPixelSize(Style::body().pixelSize());
    address->setFont(mono);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_copy = new QPushButton(tr("Copy address"), row);
    m_open = new QPushButton(tr("Open PayPal"), row);
    layout->addWidget(address);
    layout->addWidget(m_copy);
    layout->addWidget(m_open);
    layout->addStretch(1);
    connect(m_copy, &QPushButton::clicked, this, &PayPalTipSection::copyAddress);
    connect(m_open, &QPushButton::clicked, this, &PayPalTipSection::openPayPal);
    return row;
}

void PayPalTipSection::copyAddress()
{
    // Fresh data: every type the clipboard held before goes.
    auto *data = new QMimeData;
    data->setText(m_recipient);
    QGuiApplication::clipboard()->setMimeData(data);
    m_copied = true;
    m_copy->setText(tr("Copied"));
}

void PayPalTipSection::openPayPal()
{
    copyAddress();
    // An invalid or relative URL ends here without a message, but the address has already been
    // copied.
    if (!m_paymentSite.isValid() || m_paymentSite.isRelative())
        return;
    QDesktopServices::openUrl(m_paymentSite);
}
