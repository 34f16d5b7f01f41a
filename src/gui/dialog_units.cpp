#include "gui/dialog_units.h"

#include <QFontMetrics>

namespace quillary {

namespace {

// x * numerator / denominator, rounded to the nearest whole number.
int Scale(int x, int numerator, int denominator) {
    return (x * numerator + denominator / 2) / denominator;
}

} // namespace

// The average width is that of the 52 letters, rounded; the height is the
// font's line height.
DialogUnits::DialogUnits(const QFont& font) {
    QFontMetrics metrics(font);
    int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    baseWidth_ = (letters / 26 + 1) / 2;
    baseHeight_ = metrics.height();
    if (baseWidth_ < 1) baseWidth_ = 1;
    if (baseHeight_ < 1) baseHeight_ = 1;
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return QRect(Scale(x, baseWidth_, 4), Scale(y, baseHeight_, 8), Scale(width, baseWidth_, 4),
                 Scale(height, baseHeight_, 8));
}

QSize DialogUnits::Size(int width, int height) const {
    return QSize(Scale(width, baseWidth_, 4), Scale(height, baseHeight_, 8));
}

} // namespace quillary
