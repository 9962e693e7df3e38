#include "AboutView.h"

#include "AppIcon.h"
#include "Decoration.h"
#include "Style.h"
#include "TextLabel.h"
#include "TopLevelAccessible.h"
#include "model/ScanSession.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *centredText(const QString &text, const QFont &font, QWidget *parent)
{
    QLabel *label = TextLabel::wrapped(text, font, parent);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

AboutView::AboutView(ScanSession &session, Bundle bundle, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    TopLevelAccessible::install(staticMetaObject);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(32, 32, 32, 32);

    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcon::pixmap(128, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignHCenter);
    // The name follows in text: a screen reader passes over the picture.
    Decoration::mark(icon);
    layout->addWidget(icon);
    // spaceAbove adds that many pixels of spacing before the label, here 4 below the icon.
    addLabel(tr("Varnelo"), Style::largeTitle(), 4);
    addLabel(versionText(bundle), Style::subheadline(), 0, true);
    if (bundle.copyright && !bundle.copyright->isEmpty())
        addLabel(*bundle.copyright, Style::caption(), 0, true);
    addLabel(tr("Varnelo lets you quickly add books to Zotero and other reference management "
                "software by scanning bar codes."),
             Style::body(), 16);

    // Title and message sit in one widget so hiding it removes both; they start empty and showRank
    // fills them.
    m_rank = new QWidget(this);
    auto *rankLayout = new QVBoxLayout(m_rank);
    rankLayout->setContentsMargins(0, 12, 0, 0);
    rankLayout->setSpacing(2);
    m_rankTitle = centredText(QString(), Style::headline(), m_rank);
    m_rankMessage = centredText(QString(), Style::body(), m_rank);
    rankLayout->addWidget(m_rankTitle);
    rankLayout->addWidget(m_rankMessage);
    layout->addWidget(m_rank);

    addLabel(tr("Made by the Varnelo developers.\nThanks to everyone who reports an issue or "
                "suggests an improvement."),
             Style::body(), 16);
    addLabel(tr("Book data from:\nOpen Library (Internet Archive): worldwide\nNational Diet "
                "Library (NDL Search): Japan\nDeutsche Nationalbibliothek: Germany\n"
                "Bibliothèque nationale de France (Licence Ouverte): France\nBiblioteca "
                "Nacional de España: Spain"),
             Style::body(), 8);
    addLabel(tr("Varnelo is free software under the GNU General Public License, version 3 or "
                "later."),
             Style::body(), 8);

    setFixedWidth(fixedWidth);
    // Without a tracker nothing is connected, and the showRank call below hides the section for
    // good.
    if (AchievementTracker *tracker = session.achievements())
        connect(tracker, &AchievementTracker::countChanged, this, &AboutView::showRank);
    showRank();
}

void AboutView::addLabel(const QString &text, const QFont &font, int spaceAbove, bool secondary)
{
    // The cast holds because the constructor installs a QVBoxLayout on this widget before its
    // first addLabel call.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    if (spaceAbove > 0)
        layout->addSpacing(spaceAbove);
    QLabel *label = centredText(text, font, this);
    if (secondary)
        TextLabel::setSecondary(label);
    layout->addWidget(label);
}

QString AboutView::versionText(const Bundle &bundle)
{
    // A missing version or build shows as "?": shortVersion "2.1" with no build gives "Version 2.1
    // (?)".
    const QString unknown = QStringLiteral("?");
    return tr("Version %1 (%2)")
        .arg(bundle.shortVersion.value_or(unknown), bundle.build.value_or(unknown));
}

std::optional<Rank> AboutView::currentRank(const AchievementTracker *tracker)
{
    if (!tracker)
        return std::nullopt;
    const QList<Rank> &ranks = tracker->ranks();
    // Walks the ranks from the last one back and takes the first whose threshold the count has
    // reached: thresholds 10, 50, 100 and a count of 60 give the 50 rank.
    for (auto rank = ranks.crbegin(); rank != ranks.crend(); ++rank)
        if (rank->books <= tracker->count())
            return *rank;
    // No rank when the count is below every threshold or the list is empty.
    return std::nullopt;
}

QString AboutView::rankTitleText() const
{
    // A hidden section keeps its last title text, so the title is reported only while the section
    // is shown.
    return m_rank->isHidden() ? QString() : m_rankTitle->text();
}

void AboutView::showRank()
{
    const std::optional<Rank> rank = currentRank(m_session.achievements());
    m_rank->setHidden(!rank);
    if (rank) {
        m_rankTitle->setText(tr("Rank: %1").arg(rank->title));
        m_rankMessage->setText(rank->message);
    }
    // The height follows the content; the width stays.
    setFixedHeight(heightForWidth(fixedWidth));
}
