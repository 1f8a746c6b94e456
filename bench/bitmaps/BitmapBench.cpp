// The bitmap benchmark (bench/run-bitmaps.sh), two targets:
// - on a 4096 x 4096 image, a list of eight table effects (brightness and contrast) costs
//   at most 1.2 times a list of one: consecutive table effects run as one pass;
// - drawing a picture bitmap through the effect cache a second time, identically, is at
//   least 10 times faster than the first drawing, which rasters the picture.
#include "BenchOptions.h"
#include "Gui/Drawing/BitmapEffectCache.h"
#include "Gui/Drawing/BitmapEffectChain.h"
#include "Gui/Drawing/BitmapEffectList.h"
#include "Gui/Drawing/BitmapEffects.h"
#include "Gui/Drawing/BitmapPainting.h"
#include "Gui/Drawing/GuiBitmap.h"
#include "Gui/Drawing/GuiBitmapImp.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const int kEffectImageSize = 4096;
const int kEffectRounds = 9;
const int kManyEffects = 8;
const double kEffectTargetRatio = 1.2;
// Larger than the few 4096 x 4096 images alive at once.
const int kMallocKeptBytes = 1 << 30;

// A drawing with the detail of a page of notation: staff lines, note heads and beams.
const int kPictureSize = 1200;
const int kDestinationSize = 1000;
const int kStaves = 24;
const int kNotesPerStaff = 60;
const int kPictureRounds = 15;
const double kCacheTargetSpeedUp = 10.0;

double Seconds(const std::function<void()>& work)
{
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class Owner : public IBitmapEffectCacheOwner
{
public:
    Kel::String GetCacheOwnerId() const override { return L"bench"; }
    int GetCacheLimit() const override { return 4; }
};

QPicture* NotationPicture()
{
    QPicture* picture = new QPicture();
    picture->setBoundingRect(QRect(0, 0, kPictureSize, kPictureSize));
    QPainter painter(picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const double staffGap = kPictureSize / double(kStaves);
    for (int staff = 0; staff < kStaves; ++staff)
    {
        const double top = staff * staffGap + 10;
        painter.setPen(QPen(Qt::black, 1.2));
        for (int line = 0; line < 5; ++line)
            painter.drawLine(QPointF(10, top + line * 6), QPointF(kPictureSize - 10, top + line * 6));
        for (int note = 0; note < kNotesPerStaff; ++note)
        {
            const double x = 30 + note * (kPictureSize - 60.0) / kNotesPerStaff;
            const double y = top + (note * 7 % 9) * 3;
            QPainterPath head;
            head.moveTo(x, y);
            head.cubicTo(x + 3, y - 4, x + 9, y - 3, x + 8, y + 1);
            head.cubicTo(x + 6, y + 5, x - 1, y + 4, x, y);
            painter.fillPath(head, Qt::black);
            painter.drawLine(QPointF(x + 8, y), QPointF(x + 8, y - 20));
        }
    }
    painter.end();
    return picture;
}

bool EffectsTarget()
{
    QImage image(kEffectImageSize, kEffectImageSize, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
    {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF, 0xFF);
    }
    const GuiBitmap source(new GuiBitmapImp(new QImage(image)));
    const GuiRect whole(0, 0, kEffectImageSize, kEffectImageSize);
    BitmapEffectListRef one(new BitmapEffectList());
    one->AddEffect(new BrightnessAndContrastEffect(0.1, 0.2));
    BitmapEffectListRef many(new BitmapEffectList());
    for (int i = 0; i < kManyEffects; ++i)
        many->AddEffect(new BrightnessAndContrastEffect(0.01 * i, 0.02 * i));
    const auto run = [&](const BitmapEffectList& list) {
        return Seconds([&] {
            GuiRect sourceRect = whole;
            std::unique_ptr<GuiBitmap> result(ApplyBitmapEffects(list, source, sourceRect, whole, 0));
        });
    };
    // Rounds alternate, so both lists see the same machine load.
    std::vector<double> oneTimes;
    std::vector<double> manyTimes;
    for (int round = 0; round < kEffectRounds; ++round)
    {
        oneTimes.push_back(run(*one.Get()));
        manyTimes.push_back(run(*many.Get()));
    }
    const double oneTime = Median(oneTimes);
    const double manyTime = Median(manyTimes);
    const double ratio = manyTime / oneTime;
    std::printf("%d x %d image through table effects (median of %d rounds)\n", kEffectImageSize, kEffectImageSize,
                kEffectRounds);
    std::printf("  one effect:    %7.1f ms\n", oneTime * 1000);
    std::printf("  eight effects: %7.1f ms (%.2f times one, target at most %.1f)\n", manyTime * 1000, ratio,
                kEffectTargetRatio);
    return ratio <= kEffectTargetRatio;
}

bool CacheTarget()
{
    const GuiBitmap picture(new GuiBitmapImp(NotationPicture()));
    QImage target(kDestinationSize + 20, kDestinationSize + 20, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    Owner owner;
    const auto draw = [&](const GuiBitmap& bitmap) {
        return Seconds([&] {
            DrawBitmapOnPainter(&painter, bitmap, 10, 10, 10 + kDestinationSize, 10 + kDestinationSize, 0, 0, 0,
                                kPictureSize, kPictureSize, nullptr, 255, &owner);
        });
    };
    std::vector<double> firstTimes;
    std::vector<double> secondTimes;
    for (int round = 0; round < kPictureRounds; ++round)
    {
        // A copy starts without a cache: its first drawing rasters the picture.
        const GuiBitmap fresh(picture);
        firstTimes.push_back(draw(fresh));
        secondTimes.push_back(draw(fresh));
    }
    const double first = Median(firstTimes);
    const double second = Median(secondTimes);
    const double speedUp = first / second;
    std::printf("%d x %d picture bitmap drawn at %d x %d through the cache (median of %d rounds)\n", kPictureSize,
                kPictureSize, kDestinationSize, kDestinationSize, kPictureRounds);
    std::printf("  first drawing:  %7.2f ms\n", first * 1000);
    std::printf("  second drawing: %7.2f ms (%.1f times faster, target at least %.0f)\n", second * 1000, speedUp,
                kCacheTargetSpeedUp);
    return speedUp >= kCacheTargetSpeedUp;
}

} // namespace

int main(int argc, char** argv)
{
    // Working copies come from memory the process keeps: mapped afresh for every copy,
    // the page faults of a 64 MB image would outweigh the pass being measured.
    ::mallopt(M_MMAP_THRESHOLD, kMallocKeptBytes);
    ::mallopt(M_TRIM_THRESHOLD, kMallocKeptBytes);
    // No options: anything given is refused before Qt reads it.
    Bench::ReadCommandLine("bitmap_bench", argc, argv, {});
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const bool effects = EffectsTarget();
    const bool cache = CacheTarget();
    const bool met = effects && cache;
    std::printf("%s\n", met ? "targets met" : "TARGET MISSED");
    return met ? 0 : 1;
}
