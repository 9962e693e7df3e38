/*
 * Builds the scanning screen as two columns parted by a line: the camera with a hint and a
 * typed-ISBN entry, and the book list with a count and Next. Typed text goes to the ScanHandler
 * through addManualISBN. Next and a row's edit request are passed on as this screen's own signals.
 * The footer is recomputed from the list model whenever its rows change.
 */
#include "ScanningScreen.h"

#include "BookListModel.h"
#include "BookListView.h"
#include "CameraArea.h"
#include "ClearableTextField.h"
#include "Decoration.h"
#include "ReturnKey.h"
#include "ScanHandler.h"
#include "Style.h"
#include "Symbols.h"
#include "WindowContext.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A plain line in the palette's Mid colour, either upright between the columns or flat above the
// footer, as the shape asks.
QFrame *divider(QFrame::Shape shape, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    // A line only parts the columns; a screen reader passes over it.
    Decoration::mark(line);
    return line;
}

} // namespace

ScanningScreen::ScanningScreen(const WindowContext &context, BarcodeCamera &camera,
                               ScanHandler &handler, QWidget *parent)
    : QWidget(parent)
    , m_handler(handler)
{
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget *cameraColumn = makeCameraColumn(context, camera);
    cameraColumn->setMinimumWidth(320);
    cameraColumn->setMaximumWidth(480);
    // Stretch 400 to 600 shares spare width between the columns, and the camera column is capped
    // at 480 px, so any further width goes to the list.
    layout->addWidget(cameraColumn, 400);
    layout->addWidget(divider(QFrame::VLine, this));
    QWidget *listColumn = makeListColumn(context);
    listColumn->setMinimumWidth(360);
    layout->addWidget(listColumn, 600);

    // The default action: Return that the entry field or a focused button
    // does not take means "Next".
    ReturnKey::install(this, m_next);
    // Tab goes from the field to Add, the list and Next, and focusing the screen focuses the
    // field.
    setTabOrder(m_field, m_add);
    setFocusProxy(m_field);
    setTabOrder(m_add, m_list);
    setTabOrder(m_list, m_next);
    // Sets the count and Next's state for whatever the session already holds.
    updateFooter();
}

QWidget *ScanningScreen::makeCameraColumn(const WindowContext &context, BarcodeCamera &camera)
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(8);
    m_cameraArea = new CameraArea(camera, m_handler, context.motion, column);
    m_cameraArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_cameraArea, 1);

    auto *hint = new QLabel(tr("Hold a book's back-cover barcode up to the camera."), column);
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setFont(Style::callout());
    QPalette palette = hint->palette();
    palette.setColor(QPalette::WindowText, Style::secondary(palette));
    hint->setPalette(palette);
    layout->addWidget(hint);

    auto *entry = new QHBoxLayout;
    m_field = new ClearableTextField(tr("Or type an ISBN"), column);
    m_add = new QPushButton(tr("Add"), column);
    // Disabled until the text cleans to an ISBN; each edit then re-checks it through canAdd.
    m_add->setEnabled(false);
    entry->addWidget(m_field, 1);
    entry->addWidget(m_add);
    layout->addLayout(entry);
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_add->setEnabled(ScanHandler::canAdd(text)); });
    // Return in the field and a click on Add both end in addManualISBN.
    connect(m_field, &ClearableTextField::submitted, this, &ScanningScreen::addManualISBN);
    connect(m_add, &QPushButton::clicked, this, &ScanningScreen::addManualISBN);
    return column;
}

QWidget *ScanningScreen::makeListColumn(const WindowContext &context)
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_list = new BookListView(context.session, context.announcer, context.motion, column);
    layout->addWidget(m_list, 1);
    layout->addWidget(divider(QFrame::HLine, column));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(10, 10, 10, 10);
    m_count = new QLabel(column);
    m_count->setTextFormat(Qt::PlainText);
    QFont countFont = Style::callout();
    countFont.setWeight(QFont::Medium);
    m_count->setFont(countFont);
    m_next = new QPushButton(tr("Next"), column);
    m_next->setIcon(
        Symbols::icon(Symbols::Symbol::chevronRight, palette().color(QPalette::ButtonText)));
    m_next->setLayoutDirection(Qt::RightToLeft); // the chevron after the title
    m_next->setDefault(true);
    footer->addWidget(m_count);
    footer->addStretch();
    footer->addWidget(m_next);
    layout->addLayout(footer);

    BookListModel *model = m_list->bookModel();
    // Insertions, removals and resets can each change the count, so all three refresh the footer.
    connect(model, &QAbstractItemModel::rowsInserted, this, &ScanningScreen::updateFooter);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ScanningScreen::updateFooter);
    connect(model, &QAbstractItemModel::modelReset, this, &ScanningScreen::updateFooter);
    connect(m_next, &QPushButton::clicked, this, &ScanningScreen::nextRequested);
    connect(m_list, &BookListView::editRequested, this, &ScanningScreen::editRequested);
    return column;
}

// Whatever was typed is handed over and the field emptied; a typed ISBN
// never shows the flash. The field is emptied first: a book that crosses a
// rank shows the new-rank card, which takes the focus and must keep it.
void ScanningScreen::addManualISBN()
{
    // The text is read before the clear empties it.
    const QString typed = m_field->text();
    m_field->clearAndKeepFocus();
    m_handler.addManualISBN(typed);
}

void ScanningScreen::updateFooter()
{
    const int count = m_list->bookModel()->rowCount();
    // tr's %n takes count as the number and lets a translation choose the plural form.
    m_count->setText(tr("%n scanned", nullptr, count));
    // Next stays disabled while there are no books to go on with.
    m_next->setEnabled(count > 0);
}
