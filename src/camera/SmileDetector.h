#pragma once

#include "camera/FrameLuma.h"

#include <QString>
#include <QThreadPool>
#include <QVideoFrame>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Tells whether a greyscale image shows at least one smiling face.
class SmileFinder
{
public:
    virtual ~SmileFinder() = default;
    virtual bool findSmile(const LumaView &luma) = 0;
};

// Finds smiles with OpenCV's Haar cascades: faces first, then a smile in the
// lower half of each face, on a reduced copy of the image (low accuracy).
class CascadeSmileFinder final : public SmileFinder
{
public:
    ~CascadeSmileFinder() override;

    // The first folder holding both cascades among the places opencv-data
    // installs them; empty when there is none.
    static QString installedFolder();
    // Nothing when either cascade is missing or does not load.
    static std::unique_ptr<CascadeSmileFinder> load(const QString &folder);

    bool findSmile(const LumaView &luma) override;

private:
    struct Cascades;
    explicit CascadeSmileFinder(std::unique_ptr<Cascades> cascades);
    std::unique_ptr<Cascades> m_cascades;
};

// Looks for a smile in camera frames, at most one look at a time and at most
// one start every 0.35 s, on a low-priority thread of its own. Frames offered
// meanwhile are skipped, never queued.
class SmileDetector
{
public:
    using Completion = std::function<void(bool smiling)>;
    static constexpr std::chrono::milliseconds interval {350};

    // Without a finder every look finds nothing.
    explicit SmileDetector(std::unique_ptr<SmileFinder> finder);
    // Waits for a look still running; its completion still runs.
    ~SmileDetector();
    SmileDetector(const SmileDetector &) = delete;
    SmileDetector &operator=(const SmileDetector &) = delete;

    // Returns at once. now is monotonic time; the completion runs later on the
    // detector's thread, and not at all when the frame is skipped.
    void look(const QVideoFrame &frame, std::chrono::nanoseconds now, Completion completion);
    // Waits until no look is scheduled or running; their completions have run.
    void finishLooks();

private:
    void detectSmile(const QVideoFrame &frame, const Completion &completion);

    std::unique_ptr<SmileFinder> m_finder;
    std::mutex m_lock;
    std::optional<std::chrono::nanoseconds> m_lastLook;
    bool m_looking = false;
    QThreadPool m_thread;
};
