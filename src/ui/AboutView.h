#pragma once

#include "model/AchievementTracker.h"

#include <QWidget>

#include <optional>

class QLabel;
class ScanSession;

// The about window's content: icon, name, version, copyright, description,
// the user's current rank (following the count of distinct books while
// shown), credits, the catalogues the data comes from and the licence.
// Always 560 pixels wide; its height follows the content.
class AboutView : public QWidget
{
    Q_OBJECT

public:
    // What the build says about itself; absent parts are unknown.
    struct Bundle
    {
        std::optional<QString> shortVersion;
        std::optional<QString> build;
        std::optional<QString> copyright;
    };

    static constexpr int fixedWidth = 560;

    AboutView(ScanSession &session, Bundle bundle, QWidget *parent = nullptr);

    // "Version 1.0 (7)", with "?" for an unknown part.
    static QString versionText(const Bundle &bundle);
    // The highest rank whose threshold the count has reached, scanning the
    // table from its end; absent below the first (or without a tracker).
    static std::optional<Rank> currentRank(const AchievementTracker *tracker);

    // The rank line shown, empty when none.
    QString rankTitleText() const;

private:
    void addLabel(const QString &text, const QFont &font, int spaceAbove = 0,
                  bool secondary = false);
    void showRank();

    ScanSession &m_session;
    QWidget *m_rank = nullptr;
    QLabel *m_rankTitle = nullptr;
    QLabel *m_rankMessage = nullptr;
};
