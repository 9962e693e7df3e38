#include "Screenshots.h"

#include "ui/ContentView.h"

namespace {

// The tracker awards the second rank of the table while the window is up,
// and the shot is taken as the confetti flies.
void award(Shot &shot)
{
    shot.showsAwards = true;
    AchievementTracker &tracker = shot.world().tracker;
    const Rank rank = tracker.ranks().value(1, Rank {10, QStringLiteral("Bookworm"), {}});
    tracker.setPending(Award {rank, rank.books});
    Shot::settle(700);
}

} // namespace

void mainAchievement(Shot &shot)
{
    shot.mainWindow();
    award(shot);
}

void mainAchievementReducedMotion(Shot &shot)
{
    shot.world().motion.setReduceMotion(true);
    shot.mainWindow();
    award(shot);
}

void mainAchievementReviewing(Shot &shot)
{
    shot.mainWindow()->setReviewing(true);
    Shot::settle(ContentView::switchMilliseconds + 100);
    award(shot);
}
