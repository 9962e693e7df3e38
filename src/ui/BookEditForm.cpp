/*
 * Builds a dialog of labelled one-line fields for one book, filled from a BookEditFields copy made
 * when it opens. Every edit reruns update(), which rereads all fields into a fresh BookEditFields
 * to show or hide the missing markers and enable Save. Save, from its button or Return in a field,
 * turns the current fields into a record with the book's ISBN and hands it to the save action;
 * Cancel rejects without calling it.
 */
#include "BookEditForm.h"

#include "ClearableTextField.h"
#include "Decoration.h"
#include "ReturnKey.h"
#include "Style.h"
#include "Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <limits>

namespace {

// Side of the marker icon in device-independent pixels; the pixmap is drawn at the parent's device
// pixel ratio so it stays sharp on scaled screens.
constexpr int markerSize = 16;

QLabel *missingMarker(const QString &rowTitle, QWidget *parent)
{
    auto *marker = new QLabel(parent);
    const QIcon icon = Symbols::icon(Symbols::Symbol::exclamationmarkCircleFill, Style::orange());
    marker->setPixmap(icon.pixmap(QSize(markerSize, markerSize), parent->devicePixelRatioF()));
    marker->setToolTip(BookEditForm::tr("Missing: you may want to enter it"));
    // The tooltip is the same for every row, so the accessible name carries the row title, e.g.
    // "Year is missing".
    marker->setAccessibleName(BookEditForm::tr("%1 is missing").arg(rowTitle));
    // The row keeps its width whether the marker shows or not.
    QSizePolicy policy = marker->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    marker->setSizePolicy(policy);
    return marker;
}

QFrame *section(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(frame);
    layout->setSpacing(6);
    return frame;
}

QString authorTitle(qsizetype position)
{
    // Positions count from 1; labelWidth measures position 99 as the widest author title it allows
    // for.
    return BookEditForm::tr("Author %1 (Family, Given)").arg(position);
}

} // namespace

BookEditForm::BookEditForm(const ScannedBook &book, SaveAction onSave, QWidget *parent)
    : QDialog(parent)
    , m_id(book.id)
    , m_isbn(book.isbn)
    , m_onSave(std::move(onSave))
    , m_initial(BookEditFields::of(book))
{
    setWindowTitle(tr("Edit Book"));
    setMinimumSize(480, 460);
    resize(600, 540);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeSections(), 1);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    Decoration::mark(divider);
    layout->addWidget(divider);
    layout->addWidget(makeButtons());
    // Return on a focused Cancel or "Add Author" presses that button; a
    // dialog alone would press Save.
    ReturnKey::install(this, m_save);
    // Runs once after all rows exist, so the markers and Save's enabled state match the opening
    // text before any edit.
    update();
    m_title.field->setFocus();
}

QWidget *BookEditForm::makeSections()
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The fields are the stops; the area scrolls to whichever has the focus,
    // and a stop of its own would be an unnamed one for a screen reader.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);

    QFrame *first = section(content);
    auto *firstRows = static_cast<QVBoxLayout *>(first->layout());
    m_title = addRow(firstRows, tr("Title"), m_initial.title);
    m_subtitle = addRow(firstRows, tr("Subtitle"), m_initial.subtitle);
    // A nested layout lets addAuthor append rows after the last author and above the Add Author
    // button, rather than at the end of the section.
    m_authorRows = new QVBoxLayout;
    m_authorRows->setSpacing(6);
    firstRows->addLayout(m_authorRows);
    // of() never returns an empty author list, so at least one author row exists; update() and
    // missingRows() use m_authors.first() on that basis.
    for (const QString &author : m_initial.authors)
        addAuthorRow(author);
    m_addAuthor =
        new QPushButton(Symbols::icon(Symbols::Symbol::plusCircle, palette().color(QPalette::Link)),
                        tr("Add Author"), first);
    m_addAuthor->setFlat(true);
    m_addAuthor->setAutoDefault(false);
    connect(m_addAuthor, &QPushButton::clicked, this, &BookEditForm::addAuthor);
    auto *buttonRow = new QHBoxLayout;
    // Indents the button by the label column so it lines up with the fields above.
    buttonRow->addSpacing(labelWidth());
    buttonRow->addWidget(m_addAuthor, 0, Qt::AlignLeading);
    buttonRow->addStretch();
    firstRows->addLayout(buttonRow);
    auto *isbnRow = new QHBoxLayout;
    QLabel *isbnLabel = rowLabel(tr("ISBN"), first);
    // The ISBN is shown as selectable text, not a field: it cannot be edited, and save() passes
    // the stored m_isbn.
    auto *isbnValue = new QLabel(m_isbn, first);
    isbnValue->setTextFormat(Qt::PlainText);
    isbnValue->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    isbnRow->addWidget(isbnLabel);
    isbnRow->addWidget(isbnValue, 1);
    firstRows->addLayout(isbnRow);
    layout->addWidget(first);

    QFrame *second = section(content);
    auto *secondRows = static_cast<QVBoxLayout *>(second->layout());
    m_publisher = addRow(secondRows, tr("Publisher"), m_initial.publisher);
    m_place = addRow(secondRows, tr("Place of Publication"), m_initial.place);
    m_year = addRow(secondRows, tr("Year"), m_initial.year);
    m_pages = addRow(secondRows, tr("Pages"), m_initial.pages);
    m_url = addRow(secondRows, tr("URL"), m_initial.url);
    m_tags = addRow(secondRows, tr("Tags (comma separated)"), m_initial.tags);
    m_note = addRow(secondRows, tr("Note"), m_initial.note);
    layout->addWidget(second);
    layout->addStretch();

    scroll->setWidget(content);
    return scroll;
}

QWidget *BookEditForm::makeButtons()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->addStretch();
    m_cancel = new QPushButton(tr("Cancel"), bar);
    m_cancel->setAutoDefault(false);
    m_save = new QPushButton(tr("Save"), bar);
    m_save->setDefault(true);
    layout->addWidget(m_cancel);
    layout->addWidget(m_save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &BookEditForm::save);
    return bar;
}

// Wide enough for every row title, author rows up to 99 included, so the
// fields line up.
int BookEditForm::labelWidth() const
{
    const QFontMetrics metrics(font());
    // Measured in the dialog's font with the translated titles, starting from "Author 99 (Family,
    // Given)" and keeping the widest.
    int width = metrics.horizontalAdvance(authorTitle(99));
    for (const QString &title : {tr("Tags (comma separated)"), tr("Place of Publication")})
        width = std::max(width, metrics.horizontalAdvance(title));
    return width + 4;
}

QLabel *BookEditForm::rowLabel(const QString &title, QWidget *owner) const
{
    auto *label = new QLabel(title, owner);
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(labelWidth());
    label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

BookEditForm::Row BookEditForm::addRow(QVBoxLayout *section, const QString &title,
                                       const QString &text)
{
    auto *row = new QHBoxLayout;
    auto *owner = section->parentWidget();
    // field() and missingRows() find and name rows by the field's placeholder text, which they
    // expect to be this title.
    Row made {new ClearableTextField(title, owner), missingMarker(title, owner)};
    // A one-line field cuts a longer paste at 32,767 characters: the form
    // keeps whatever the user puts in.
    made.field->setMaxLength(std::numeric_limits<int>::max());
    // The title stays in sight once the field holds text.
    QLabel *label = rowLabel(title, owner);
    label->setBuddy(made.field);
    row->addWidget(label);
    // setText leaves the cursor at the end; putting it back at 0 shows the start of a text longer
    // than the field.
    made.field->setText(text);
    made.field->setCursorPosition(0);
    // Hidden until update() decides from the current text.
    made.marker->hide();
    row->addWidget(made.field, 1, Qt::AlignVCenter);
    row->addWidget(made.marker, 0, Qt::AlignVCenter);
    section->addLayout(row);
    // Every keystroke in any field reruns update(), which rereads all fields.
    connect(made.field, &QLineEdit::textChanged, this, &BookEditForm::update);
    // Return in a field is the form's default action.
    connect(made.field, &ClearableTextField::submitted, this, [this] {
        // Return with a blank title does nothing, matching the disabled Save button.
        if (m_save->isEnabled())
            save();
    });
    return made;
}

// Titles number from 1, so the third row added is "Author 3 (Family, Given)".
void BookEditForm::addAuthorRow(const QString &text)
{
    // Every row has a marker, so all fields line up; only the first author
    // row's is ever shown.
    m_authors.append(addRow(m_authorRows, authorTitle(m_authors.size() + 1), text));
}

void BookEditForm::addAuthor()
{
    addAuthorRow(QString());
    // A new widget joins the end of the focus chain, after Note and the buttons; these calls put
    // it right after the previous author row and before Add Author. At least one row existed
    // before, so size() - 2 is a valid position.
    setTabOrder(m_authors[m_authors.size() - 2].field, m_authors.last().field);
    setTabOrder(m_authors.last().field, m_addAuthor);
    m_authors.last().field->setFocus();
}

BookEditFields BookEditForm::fields() const
{
    // Starting from the opening copy carries recordAuthors and recordRows over, so savedAuthors()
    // can tell which rows are still as shown.
    BookEditFields fields = m_initial;
    fields.title = m_title.field->text();
    fields.subtitle = m_subtitle.field->text();
    fields.authors.clear();
    for (const Row &author : m_authors)
        fields.authors.append(author.field->text());
    fields.publisher = m_publisher.field->text();
    fields.place = m_place.field->text();
    fields.year = m_year.field->text();
    fields.pages = m_pages.field->text();
    fields.url = m_url.field->text();
    fields.tags = m_tags.field->text();
    fields.note = m_note.field->text();
    return fields;
}

void BookEditForm::update()
{
    const BookEditFields now = fields();
    m_title.marker->setVisible(now.titleMissing());
    // Only the first author row shows a marker, and only when every author row is blank.
    m_authors.first().marker->setVisible(now.authorsMissing());
    m_publisher.marker->setVisible(now.publisherMissing());
    m_place.marker->setVisible(now.placeMissing());
    m_year.marker->setVisible(now.yearMissing());
    m_save->setEnabled(now.canSave());
}

ClearableTextField *BookEditForm::field(const QString &title) const
{
    for (auto *field : findChildren<ClearableTextField *>()) {
        if (field->placeholderText() == title)
            return field;
    }
    return nullptr;
}

QStringList BookEditForm::missingRows() const
{
    QStringList titles;
    // The five rows whose markers update() can show; isHidden() reflects update()'s choice even
    // while the dialog is not on screen, unlike isVisible().
    const QList<Row> rows {m_title, m_authors.first(), m_publisher, m_place, m_year};
    for (const Row &row : rows) {
        if (!row.marker->isHidden())
            titles.append(row.field->placeholderText());
    }
    return titles;
}

void BookEditForm::keyPressEvent(QKeyEvent *event)
{
    // Escape does not throw the typed details away: only Cancel does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BookEditForm::save()
{
    // save() is also a public slot, so it checks the button itself rather than rely on its caller.
    if (!m_save->isEnabled())
        return;
    m_onSave(fields().metadata(m_isbn));
    accept();
}
