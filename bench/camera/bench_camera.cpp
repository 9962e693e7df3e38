#include "FrameFixtures.h"
#include "camera/FrameReader.h"
#include "camera/SmileDetector.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace {

// Frames per second of the reader on NV12 frames, empty or with a book code.
void readFrame(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const bool withCode = state.range(2) != 0;
    QList<QImage> pictures;
    if (withCode)
        pictures.append(FrameFixtures::ean13("9780306406157", size.width() / 3, size.height() / 4));
    const QVideoFrame frame = FrameFixtures::videoFrame(FrameFixtures::letterboxed(pictures, size),
                                                        QVideoFrameFormat::Format_NV12);
    FrameReader reader;
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.read(frame));
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(readFrame)
    ->ArgNames({"width", "height", "code"})
    ->ArgsProduct({{640}, {480}, {0, 1}})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond);

// The share of book photos whose ISBN is read, each photo letterboxed in a
// mid-grey 1280x720 frame and shown for two frames; wrong ISBNs are counted.
void readRealPhotos(benchmark::State &state)
{
    QList<QVideoFrame> frames;
    QStringList expected;
    for (const auto &photo : FrameFixtures::barcodePhotos()) {
        const QImage picture(FrameFixtures::barcodesFolder() + "/" + photo.file);
        if (!photo.isISBN || picture.isNull())
            continue;
        frames.append(FrameFixtures::videoFrame(
            FrameFixtures::letterboxed({picture}, QSize(1280, 720)), QVideoFrameFormat::Format_Y8));
        expected.append(photo.expected);
    }
    if (frames.isEmpty()) {
        state.SkipWithError("the barcode photos are missing from the fixtures folder");
        return;
    }
    int read = 0;
    int wrong = 0;
    for (auto _ : state) {
        FrameReader reader;
        read = wrong = 0;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            QStringList found = reader.read(frames[i]).isbns + reader.read(frames[i]).isbns;
            found.removeDuplicates();
            read += found.contains(expected[i]) ? 1 : 0;
            wrong += int(found.size()) - (found.contains(expected[i]) ? 1 : 0);
        }
    }
    state.counters["photos"] = double(frames.size());
    state.counters["readRate"] = double(read) / double(frames.size());
    state.counters["wrongISBNs"] = wrong;
}
BENCHMARK(readRealPhotos)->Unit(benchmark::kMillisecond)->Iterations(1);

// Milliseconds per smile look on a 1280x720 frame showing a face.
void smileLook(benchmark::State &state)
{
    const auto finder = CascadeSmileFinder::load(CascadeSmileFinder::installedFolder());
    const QImage face(QStringLiteral(VARNELO_FIXTURES_DIR "/faces/debian/astronaut.png"));
    if (!finder || face.isNull()) {
        state.SkipWithError("the OpenCV cascades or the face photos are missing");
        return;
    }
    const QImage frame = FrameFixtures::letterboxed({face}, QSize(1280, 720));
    const LumaView luma = lumaOf(frame);
    for (auto _ : state)
        benchmark::DoNotOptimize(finder->findSmile(luma));
}
BENCHMARK(smileLook)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
