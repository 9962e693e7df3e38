// Renders the application's windows offscreen in their states, one PNG file
// per state, for reviewing the look: varnelo_screenshots <folder> [name...].

#include "Screenshots.h"
#include "model/StringTable.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

#include <iterator>

namespace {

// Every state, by file name. Add a line per new state.
const ScreenshotState states[] = {
    {"main-first-use", mainFirstUse},
    {"main-camera-stopped", mainCameraStopped},
    {"main-camera-starting", mainCameraStarting},
    {"main-camera-denied", mainCameraDenied},
    {"main-no-camera", mainNoCamera},
    {"main-camera-running", mainCameraRunning},
    {"main-camera-menu", mainCameraMenu},
    {"main-list-rows", mainListRows},
    {"main-list-long-texts", mainListLongTexts},
    {"main-list-japanese-rows", mainListJapaneseRows},
    {"main-list-failed-selected", mainListFailedSelected},
    {"main-list-retry-focused", mainListRetryFocused},
    {"main-list-focused-current", mainListFocusedCurrent},
    {"main-list-focused-current-dark", mainListFocusedCurrentDark},
    {"main-feedback-recognized", mainFeedbackRecognized},
    {"main-feedback-rejected", mainFeedbackRejected},
    {"main-duplicate", mainDuplicate},
    {"main-row-menu", mainRowMenu},
    {"main-edit-failed-book", mainEditFailedBook},
    {"review-mixed-rows", reviewMixedRows},
    {"review-selection", reviewSelection},
    {"review-long-texts", reviewLongTexts},
    {"review-japanese-rows", reviewJapaneseRows},
    {"review-after-export", reviewAfterExport},
    {"review-remove-exported", reviewRemoveExported},
    {"edit-failed-book", editFailedBook},
    {"edit-found-book", editFoundBook},
    {"review-selected-value", reviewSelectedValue},
    {"review-row-menu", reviewRowMenu},
    {"edit-author-shapes", editAuthorShapes},
    {"main-achievement", mainAchievement},
    {"main-achievement-reduced-motion", mainAchievementReducedMotion},
    {"main-achievement-reviewing", mainAchievementReviewing},
};

} // namespace

int main(int argc, char *argv[])
{
    // Set before QApplication exists, so the offscreen platform is chosen and no display is
    // needed; it overrides any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Varnelo"));
    QApplication::setApplicationName(QStringLiteral("Varnelo"));
    installStringTable();
    QTextStream err(stderr);
    // mid(1) drops the program name. What is left is the output folder, followed by optional state
    // names.
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        err << "usage: varnelo_screenshots <output folder> [state...]\nstates:";
        for (const ScreenshotState &state : states)
            err << ' ' << state.name;
        err << '\n';
        // Exit code 2 for a usage error, kept apart from 1, which means a state failed or the
        // folder is missing.
        return 2;
    }
    const QDir folder(arguments.first());
    // mkpath(".") creates the folder and its parents, and also succeeds when the folder already
    // exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        err << "cannot create " << folder.path() << '\n';
        return 1;
    }
    const QStringList wanted = arguments.mid(1);
    int failures = 0;
    // States run in table order, not in argument order. An argument matching no state is skipped
    // without a message, so "main-list-rows foo" writes one file and exits 0.
    for (const ScreenshotState &state : states) {
        const QString name = QString::fromLatin1(state.name);
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        // A fresh Shot per state, destroyed at the end of the loop body, so no world or window
        // carries over into the next state.
        Shot shot;
        state.build(shot);
        const QString file = folder.filePath(name + QStringLiteral(".png"));
        // Counts as a failure when no subject is left or the PNG cannot be written; the loop then
        // goes on with the next state.
        if (!shot.subject || !Shot::render(shot.subject).save(file)) {
            err << "failed: " << name << '\n';
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
