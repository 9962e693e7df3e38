#include "SmileDetector.h"

#include <QFileInfo>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

namespace {

const char *const faceCascade = "haarcascade_frontalface_default.xml";
const char *const smileCascade = "haarcascade_smile.xml";
// Faces are looked for in a copy this wide at most: fast enough for a
// pleasantry, and the cascades need no more for a face in front of the camera.
constexpr int lookWidth = 480;
constexpr int faceSize = 120;
// The smile cascade fires on many closed mouths too; a smile is a place where
// this many of its detections agree (measured on smiling and neutral faces).
constexpr int smileNeighbours = 40;

} // namespace

struct CascadeSmileFinder::Cascades
{
    cv::CascadeClassifier face;
    cv::CascadeClassifier smile;
};

CascadeSmileFinder::CascadeSmileFinder(std::unique_ptr<Cascades> cascades)
    : m_cascades(std::move(cascades))
{ }

CascadeSmileFinder::~CascadeSmileFinder() = default;

QString CascadeSmileFinder::installedFolder()
{
    for (const char *folder : {"/usr/share/opencv4/haarcascades", "/usr/share/opencv/haarcascades",
                               "/usr/local/share/opencv4/haarcascades"}) {
        const QString path = QString::fromLatin1(folder);
        if (QFileInfo::exists(path + u'/' + QLatin1String(faceCascade))
            && QFileInfo::exists(path + u'/' + QLatin1String(smileCascade)))
            return path;
    }
    return {};
}

std::unique_ptr<CascadeSmileFinder> CascadeSmileFinder::load(const QString &folder)
{
    auto cascades = std::make_unique<Cascades>();
    try {
        const QString face = folder + u'/' + QLatin1String(faceCascade);
        const QString smile = folder + u'/' + QLatin1String(smileCascade);
        if (!QFileInfo(face).isFile() || !QFileInfo(smile).isFile()
            || !cascades->face.load(face.toStdString())
            || !cascades->smile.load(smile.toStdString()))
            return nullptr;
    } catch (const cv::Exception &) {
        return nullptr;
    }
    // Detecting with an empty cascade throws; never hand one out.
    if (cascades->face.empty() || cascades->smile.empty())
        return nullptr;
    // One look must not take every core from the barcode reader.
    cv::setNumThreads(1);
    return std::unique_ptr<CascadeSmileFinder>(new CascadeSmileFinder(std::move(cascades)));
}

bool CascadeSmileFinder::findSmile(const LumaView &luma)
{
    if (!luma.data || luma.width <= 0 || luma.height <= 0)
        return false;
    try {
        QByteArray packed;
        cv::Mat grey;
        if (luma.pixelStride == 1) {
            grey = cv::Mat(luma.height, luma.width, CV_8UC1, const_cast<uchar *>(luma.data),
                           size_t(luma.rowStride));
        } else {
            packed = luma.packed();
            grey = cv::Mat(luma.height, luma.width, CV_8UC1, packed.data());
        }
        cv::Mat small;
        const double scale = std::min(1.0, double(lookWidth) / luma.width);
        cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
        cv::equalizeHist(small, small);
        std::vector<cv::Rect> faces;
        m_cascades->face.detectMultiScale(small, faces, 1.1, 5, 0, cv::Size(48, 48));
        for (const cv::Rect &face : faces) {
            // Every face is brought to one size so that the smile test means
            // the same near and far; the mouth is in the lower half.
            cv::Mat normal;
            cv::resize(small(face), normal, cv::Size(faceSize, faceSize), 0, 0, cv::INTER_AREA);
            std::vector<cv::Rect> smiles;
            m_cascades->smile.detectMultiScale(
                normal(cv::Rect(0, faceSize / 2, faceSize, faceSize / 2)), smiles, 1.1,
                smileNeighbours, 0, cv::Size(faceSize / 4, faceSize / 8));
            if (!smiles.empty())
                return true;
        }
    } catch (const cv::Exception &) { }
    return false;
}

SmileDetector::SmileDetector(std::unique_ptr<SmileFinder> finder)
    : m_finder(std::move(finder))
{
    m_thread.setMaxThreadCount(1);
    m_thread.setThreadPriority(QThread::LowPriority);
}

SmileDetector::~SmileDetector()
{
    finishLooks();
}

void SmileDetector::finishLooks()
{
    m_thread.waitForDone();
}

void SmileDetector::look(const QVideoFrame &frame, std::chrono::nanoseconds now,
                         Completion completion)
{
    {
        const std::lock_guard lock(m_lock);
        if (m_looking || (m_lastLook && now - *m_lastLook < interval))
            return;
        m_looking = true;
        m_lastLook = now;
    }
    if (!frame.isValid()) {
        const std::lock_guard lock(m_lock);
        m_looking = false;
        return;
    }
    m_thread.start(
        [this, frame, completion = std::move(completion)] { detectSmile(frame, completion); });
}

void SmileDetector::detectSmile(const QVideoFrame &frame, const Completion &completion)
{
    bool smiling = false;
    if (m_finder) {
        const FrameLuma luma(frame);
        smiling = luma.view() && m_finder->findSmile(*luma.view());
    }
    {
        const std::lock_guard lock(m_lock);
        m_looking = false;
    }
    completion(smiling);
}
