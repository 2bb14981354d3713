#include "platform/qt/dialog_units.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>

namespace quillo::platform {

namespace {

// value * numerator / denominator, rounded to the nearest integer.
int Scale(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    static const QString kAlphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average width over both alphabets, as the classic dialog manager measures it.
    base_x_ = std::max(1, (metrics.horizontalAdvance(kAlphabet) + 26) / 52);
    base_y_ = std::max(1, metrics.height());
}

int DialogUnits::X(int units) const { return Scale(units, base_x_, 4); }

int DialogUnits::Y(int units) const { return Scale(units, base_y_, 8); }

QRect DialogUnits::ToPixels(const lang::DialogRect& rect) const {
    return QRect(X(rect.x), Y(rect.y), X(rect.width), Y(rect.height));
}

}  // namespace quillo::platform
