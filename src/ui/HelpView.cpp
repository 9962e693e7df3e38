/*
 * Builds the help window's content. A page widget centres m_column between two stretches, and the
 * column's vertical layout stacks a large title, the sections that addSection appends, and a
 * trailing stretch. addSection writes into the column's layout, so that layout must exist before
 * the first call.
 */
#include "HelpView.h"

#include "Style.h"
#include "TextLabel.h"
#include "TopLevelAccessible.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

HelpView::HelpView(QWidget *parent)
    : QScrollArea(parent)
    , m_column(new QWidget)
{
    TopLevelAccessible::install(staticMetaObject);
    setMinimumSize(420, 360);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Keeping the vertical bar shown at all times keeps the viewport's width, and so the text
    // wrapping, the same whether or not the text overflows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *page = new QWidget;
    auto *centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    // The column takes the width up to its maximum; the rest goes to the sides.
    centring->addStretch(1);
    // With 800 pixels available, the column stops at its 560 maximum and each side stretch takes
    // 120.
    centring->addWidget(m_column, 1000, Qt::AlignTop);
    centring->addStretch(1);
    m_column->setMaximumWidth(columnWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *layout = new QVBoxLayout(m_column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(TextLabel::wrapped(tr("Varnelo Help"), Style::largeTitle(), m_column));
    addSection(tr("Scan books"),
               tr("Hold the barcode on a book's back cover up to the camera. Varnelo reads the "
                  "ISBN, looks the book up and adds it to the list. You can also type or paste "
                  "an ISBN under the camera and click Add."));
    addSection(tr("Check the list"),
               tr("Click Next to review the books. If a book wasn't found, or a detail is "
                  "missing, double-click it to enter the details by hand. A book that wasn't "
                  "found isn't exported until you do."));
    addSection(tr("Export"),
               tr("Choose Export, then a format such as RIS or BibTeX; More… has the rest. "
                  "Import the file into Zotero or another reference manager. Exported books "
                  "can be scanned again later."));
    addSection(tr("Your email address"),
               tr("Varnelo asks for your email address once, because Open Library asks every "
                  "app to send one. Change it in Settings (Ctrl+,)."));
    addSection(tr("Books it can't find"),
               tr("Varnelo looks books up at Open Library and the national libraries of Japan, "
                  "Germany, France and Spain, which cover English, Japanese, German, French and "
                  "Spanish books best. For other languages, enter the details by hand."));
    // When the window is taller than the sections, this stretch keeps them at the top of the
    // column.
    layout->addStretch(1);
    // Set last, once the page is built. Because the widget is resizable, the page follows the
    // viewport's width and the labels rewrap to it.
    setWidget(page);
}

void HelpView::addSection(const QString &title, const QString &body)
{
    auto *section = new QWidget(m_column);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(TextLabel::wrapped(title, Style::headline(), section));
    layout->addWidget(TextLabel::wrapped(body, Style::body(), section));
    // The cast relies on the constructor having given m_column a QVBoxLayout before any section is
    // added.
    static_cast<QVBoxLayout *>(m_column->layout())->addWidget(section);
}
