/*
 * Measures the camera path's speed and accuracy with Google Benchmark: frame reads per second on
 * generated NV12 frames, the read rate and per-frame latency of three decoders over the shared
 * barcode photos under several degradations, and the cost of one smile look. Frames come from
 * FrameFixtures, letterboxed into fixed sizes. degraded() applies an OpenCV transform to the
 * grayscale frame, and samples() pairs each frame with the ISBN it should yield. readRate passes
 * each frame through a Decoding, which dispatches to the reader, bare ZXing or bare ZBar, and
 * tallies hits, wrong ISBNs and timings. main tunes the allocator unless told not to, forces the
 * offscreen Qt platform, runs the benchmarks, then prints memory use.
 */
#include "FrameFixtures.h"
#include "camera/AllocatorTuning.h"
#include "camera/BarcodeReader.h"
#include "camera/FrameReader.h"
#include "camera/SmileDetector.h"
#include "camera/ZBarScanner.h"

#include <ZXing/ReadBarcode.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Frames per second of the reader on NV12 frames, empty or with a book code.
void readFrame(benchmark::State &state)
{
    // Arguments 0 and 1 are the frame's width and height; a nonzero argument 2 adds one EAN-13
    // picture, a third of the width by a quarter of the height.
    const QSize size(int(state.range(0)), int(state.range(1)));
    const bool withCode = state.range(2) != 0;
    QList<QImage> pictures;
    if (withCode)
        pictures.append(FrameFixtures::ean13("9780306406157", size.width() / 3, size.height() / 4));
    // The frame is built once, before the loop, so only reader.read is timed.
    const QVideoFrame frame = FrameFixtures::videoFrame(FrameFixtures::letterboxed(pictures, size),
                                                        QVideoFrameFormat::Format_NV12);
    FrameReader reader;
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.read(frame));
    // kIsRate divides the iteration count by the elapsed seconds, so the counter reads as frames
    // per second.
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// The product gives 640x480 without and with a code, and the four Args add 1280x720 and 1920x1080
// the same way: six runs in all.
BENCHMARK(readFrame)
    ->ArgNames({"width", "height", "code"})
    ->ArgsProduct({{640}, {480}, {0, 1}})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond);

// The shared photos letterboxed in mid-grey frames, as a camera would show
// them, plain or degraded.
enum class FrameSet { VGA, HD, Turned10, Turned20, Blurred, Noisy, Dark, NoCode };

QImage degraded(const QImage &frame, FrameSet set)
{
    // Wraps the frame's bytes without copying as one 8-bit channel, so the frame must hold one
    // byte per pixel; passing bytesPerLine as the step keeps any row padding out of the pixels.
    // The const_cast only satisfies cv::Mat's constructor: in is only read below.
    cv::Mat in(frame.height(), frame.width(), CV_8UC1, const_cast<uchar *>(frame.constBits()),
               size_t(frame.bytesPerLine()));
    cv::Mat out;
    switch (set) {
    case FrameSet::Turned10:
    case FrameSet::Turned20: {
        const double degrees = set == FrameSet::Turned10 ? 10 : 20;
        // A positive angle turns the image counterclockwise about its centre, and the corners it
        // uncovers are filled with 128, the mid-grey of the letterbox.
        const cv::Mat turn =
            cv::getRotationMatrix2D(cv::Point2f(in.cols / 2.0f, in.rows / 2.0f), degrees, 1.0);
        cv::warpAffine(in, out, turn, in.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar(128));
        break;
    }
    case FrameSet::Blurred:
        // An empty size lets OpenCV derive the kernel size from the sigma of 1.5.
        cv::GaussianBlur(in, out, cv::Size(), 1.5);
        break;
    case FrameSet::Noisy: {
        // Noise and pixels are summed in signed 16 bits so negative values survive; converting
        // back to 8 bits saturates, e.g. 250 + 12 = 262 becomes 255 and 3 - 9 = -6 becomes 0.
        cv::Mat noise(in.size(), CV_16SC1);
        // A fixed generator state draws the same noise on every run, so read rates stay comparable
        // across runs and decoders.
        cv::theRNG().state = 8;
        cv::randn(noise, 0, 8);
        in.convertTo(out, CV_16SC1);
        out += noise;
        out.convertTo(out, CV_8UC1);
        break;
    }
    case FrameSet::Dark:
        // Scales every pixel by 0.4 with rounding: 200 becomes 80, and the mid-grey 128 becomes
        // 51.
        in.convertTo(out, CV_8UC1, 0.4);
        break;
    // VGA, HD and NoCode return the frame unchanged, with no copy.
    default:
        return frame;
    }
    // Copied line by line because QImage lines may be padded while out's rows are packed; the copy
    // also outlives out, which is freed on return.
    QImage copy(out.cols, out.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < out.rows; ++y)
        memcpy(copy.scanLine(y), out.ptr(y), size_t(out.cols));
    return copy;
}

struct Sample
{
    QImage frame;
    QString isbn;
};

QList<Sample> samples(FrameSet set)
{
    QList<Sample> list;
    // VGA frames are 640x480; every other set uses 1280x720.
    const QSize size = set == FrameSet::VGA ? QSize(640, 480) : QSize(1280, 720);
    for (const auto &photo : FrameFixtures::barcodePhotos()) {
        // NoCode keeps only photos of kind "none"; every other set keeps only photos that carry an
        // ISBN. Photos that fail to load are skipped, so the list can be empty, which readRate
        // reports as an error.
        const bool wanted = set == FrameSet::NoCode ? photo.kind == u"none" : !photo.isbn.isEmpty();
        const QImage picture(FrameFixtures::barcodesFolder() + "/" + photo.file);
        if (!wanted || picture.isNull())
            continue;
        list.append({degraded(FrameFixtures::letterboxed({picture}, size), set), photo.isbn});
    }
    return list;
}

// The decoders compared: the frame reader (each photo shown for two frames,
// as a camera held still would), and bare ZXing and bare ZBar for EAN-13 on
// the whole frame, as the reader first had them.
enum class Decoder { Reader, BareZXing, BareZBar };

// Its reader and scanner live as long as the Decoding, so whatever the reader keeps between reads
// spans every frame of one pass.
class Decoding
{
public:
    explicit Decoding(Decoder decoder)
        : m_decoder(decoder)
    { }

    QStringList isbns(const LumaView &luma)
    {
        switch (m_decoder) {
        case Decoder::Reader:
            return m_reader.read(luma).isbns;
        case Decoder::BareZXing:
            return bareZXing(luma);
        case Decoder::BareZBar:
            // BareZBar leaves the switch for the code below, which keeps only the best book symbol
            // of the scan, so it yields at most one ISBN.
            break;
        }
        QStringList found;
        if (const auto best = ZBarScanner::bestBook(m_zbar.scan(luma)))
            found.append(best->text);
        return found;
    }

    // readRate passes each photo this many times and merges what the passes found.
    int framesPerPhoto() const { return m_decoder == Decoder::Reader ? 2 : 1; }

private:
    static QStringList bareZXing(const LumaView &luma)
    {
        // Limited to EAN-13 and a single symbol; the view points at the luma bytes with their row
        // stride and a pixel stride of 1.
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::EAN13).setMaxNumberOfSymbols(1);
        QStringList found;
        const ZXing::ImageView image(luma.data, luma.width, luma.height, ZXing::ImageFormat::Lum,
                                     luma.rowStride, 1);
        for (const auto &result : ZXing::ReadBarcodes(image, hints)) {
            // Texts that BarcodeReader::isbn does not turn into an ISBN are dropped.
            if (const auto isbn = BarcodeReader::isbn(QString::fromStdString(result.text())))
                found.append(*isbn);
        }
        return found;
    }

    Decoder m_decoder;
    FrameReader m_reader;
    ZBarScanner m_zbar {1, 1};
};

// Takes the values by copy, so sorting leaves the caller's vector alone. The index is share times
// size, truncated and clamped to the last element: with 10 values, 0.5 picks index 5 (the upper
// median), 0.9 picks index 9, and 1.0 would give 10, clamped to 9. Empty input gives 0.
double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// Read rate, wrong ISBNs and milliseconds per frame (median and 90th
// percentile, one thread) of one decoder on one set of frames.
void readRate(benchmark::State &state)
{
    // Argument 0 is a FrameSet and argument 1 a Decoder, both cast back from the ints registered
    // below.
    const auto set = FrameSet(state.range(0));
    const QList<Sample> frames = samples(set);
    if (frames.isEmpty()) {
        state.SkipWithError("the barcode photos are missing from the fixtures folder");
        return;
    }
    int read = 0;
    int wrong = 0;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        // A fresh Decoding per iteration; with Iterations(1) there is exactly one pass over the
        // frames.
        Decoding decoding {Decoder(state.range(1))};
        for (const Sample &sample : frames) {
            QStringList found;
            for (int shown = 0; shown < decoding.framesPerPhoto(); ++shown) {
                // The clock also covers lumaOf, so each time includes turning the frame into a
                // luma view.
                const auto start = std::chrono::steady_clock::now();
                found += decoding.isbns(lumaOf(sample.frame));
                milliseconds.push_back(std::chrono::duration<double, std::milli>(
                                           std::chrono::steady_clock::now() - start)
                                           .count());
            }
            // An ISBN read on both frames counts once. wrong is every distinct ISBN besides the
            // expected one: found {A, B} with A expected adds 1 to read and 1 to wrong.
            found.removeDuplicates();
            read += found.contains(sample.isbn) ? 1 : 0;
            wrong += int(found.size()) - (found.contains(sample.isbn) ? 1 : 0);
        }
    }
    // The frames counter is the number of photos, each counted once however many times it was
    // passed; readPercent is taken over the same count.
    state.counters["frames"] = double(frames.size());
    state.counters["readPercent"] = 100.0 * read / double(frames.size());
    state.counters["read"] = read;
    state.counters["wrongISBNs"] = wrong;
    state.counters["medianMs"] = percentile(milliseconds, 0.5);
    state.counters["p90Ms"] = percentile(milliseconds, 0.9);
}
// Eight sets times three decoders give 24 runs of one iteration each.
BENCHMARK(readRate)
    ->ArgNames({"set", "decoder"})
    ->ArgsProduct({{int(FrameSet::VGA), int(FrameSet::HD), int(FrameSet::Turned10),
                    int(FrameSet::Turned20), int(FrameSet::Blurred), int(FrameSet::Noisy),
                    int(FrameSet::Dark), int(FrameSet::NoCode)},
                   {int(Decoder::Reader), int(Decoder::BareZXing), int(Decoder::BareZBar)}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Milliseconds per smile look on a 1280x720 frame showing a face.
void smileLook(benchmark::State &state)
{
    const auto finder = CascadeSmileFinder::load(CascadeSmileFinder::installedFolder());
    const QImage face(QStringLiteral(VARNELO_FIXTURES_DIR "/faces/debian/astronaut.png"));
    // An empty finder means the cascades did not load; either failure skips the run instead of
    // timing nothing.
    if (!finder || face.isNull()) {
        state.SkipWithError("the OpenCV cascades or the face photos are missing");
        return;
    }
    const QImage frame = FrameFixtures::letterboxed({face}, QSize(1280, 720));
    // The luma view is made once, so only findSmile is timed.
    const LumaView luma = lumaOf(frame);
    for (auto _ : state)
        benchmark::DoNotOptimize(finder->findSmile(luma));
}
BENCHMARK(smileLook)->Unit(benchmark::kMillisecond);

} // namespace

// The resident memory now and at its peak, and the page faults so far.
void printMemory()
{
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    long residentKiB = 0;
    // The current resident size is read from the VmRSS line; it stays 0 if the file cannot be
    // opened or has no such line.
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            // sscanf must match the literal prefix, so every other line returns 0 and the scan
            // goes on.
            if (std::sscanf(line, "VmRSS: %ld kB", &residentKiB) == 1)
                break;
        }
        std::fclose(status);
    }
    std::printf("resident memory %ld MiB, peak %ld MiB, minor page faults %ld\n",
                residentKiB / 1024, long(usage.ru_maxrss) / 1024, long(usage.ru_minflt));
}

int main(int argc, char **argv)
{
    // VARNELO_DEFAULT_MALLOC=1 measures the allocator as glibc sets it.
    if (qEnvironmentVariableIntValue("VARNELO_DEFAULT_MALLOC") == 0)
        tuneAllocatorForFrameReading();
    // Application attributes take effect only when set before the QGuiApplication is constructed.
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    // Set before the application starts, so it runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // QGuiApplication removes the arguments it recognises from argc and argv, so the benchmark
    // library sees only what remains.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Printed after every benchmark, so the peak and fault counts cover the whole run.
    printMemory();
    return 0;
}
