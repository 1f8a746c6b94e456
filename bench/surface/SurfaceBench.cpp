// The drawing-surface benchmark (bench/run-surface.sh): one item of a table view's
// painting, a 200 x 20 pixmap memory surface made, filled through GuiSurface, drawn with
// DrawMemorySurface and freed, against the same steps in plain Qt in the same run.
// Target: the framework's steps run at least half as often per second as plain Qt's.
#include "BenchOptions.h"
#include "Gui/Drawing/GuiSurface.h"
#include "Gui/Drawing/MemorySurface.h"
#include "Gui/Drawing/PixmapDrawing.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

const int kWidth = 200;
const int kHeight = 20;
const int kRounds = 7;
const auto kRoundTime = std::chrono::milliseconds(700);
// The clock is read once per this many steps, so reading it costs next to nothing.
const int kStepsPerClockRead = 64;
const double kTargetRatio = 0.5;
const GuiColor kFill(0xFF3366CCu);

using Clock = std::chrono::steady_clock;

// Steps per second over one round.
double Rate(const std::function<void()>& step)
{
    const Clock::time_point start = Clock::now();
    long steps = 0;
    Clock::time_point now = start;
    while (now - start < kRoundTime)
    {
        for (int i = 0; i < kStepsPerClockRead; ++i)
            step();
        steps += kStepsPerClockRead;
        now = Clock::now();
    }
    return steps / std::chrono::duration<double>(now - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // No options: anything given is refused before Qt reads it.
    Bench::ReadCommandLine("surface_bench", argc, argv, {});
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QImage target(2 * kWidth, 5 * kHeight, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    const QRect whole(0, 0, kWidth, kHeight);

    const auto plainQt = [&] {
        QPixmap pixmap(kWidth, kHeight);
        {
            QPainter itemPainter(&pixmap);
            itemPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            itemPainter.fillRect(whole, QColor::fromRgba(ToQRgb(kFill)));
        }
        painter.drawPixmap(QRectF(whole), pixmap, QRectF(pixmap.rect()));
    };
    const auto framework = [&] {
        std::unique_ptr<MemorySurface> surface(MemorySurface::CreatePixmapSurface(kWidth, kHeight));
        surface->GetSurface()->FillRect(GuiRect(0, 0, kWidth, kHeight), kFill, false);
        DrawMemorySurface(&painter, surface.get(), whole, nullptr);
    };

    // Rounds alternate, so both sides see the same machine load.
    std::vector<double> plainRates;
    std::vector<double> frameworkRates;
    for (int round = 0; round < kRounds; ++round)
    {
        plainRates.push_back(Rate(plainQt));
        frameworkRates.push_back(Rate(framework));
    }
    const double plain = Median(plainRates);
    const double ours = Median(frameworkRates);
    const double ratio = ours / plain;
    std::printf("200 x 20 pixmap item: made, filled, drawn, freed (median of %d rounds)\n", kRounds);
    std::printf("  plain Qt:      %8.0f per second\n", plain);
    std::printf("  memory surface:%8.0f per second (%.0f %% of plain Qt, target at least %.0f %%)\n", ours, 100 * ratio,
                100 * kTargetRatio);
    const bool met = ratio >= kTargetRatio;
    std::printf("%s\n", met ? "target met" : "TARGET MISSED");
    return met ? 0 : 1;
}
