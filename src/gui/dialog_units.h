// Dialog units: positions of the dialog's controls are given in units of the
// font (a quarter of the average character width across, an eighth of the
// character height down), so the layout grows with the font.
#pragma once

#include <QFont>
#include <QRect>

namespace quillary {

class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);
    // A rectangle x, y, width, height in dialog units, in pixels.
    QRect Rect(int x, int y, int width, int height) const;
    QSize Size(int width, int height) const;

    int BaseWidth() const { return baseWidth_; }
    int BaseHeight() const { return baseHeight_; }

  private:
    int baseWidth_;
    int baseHeight_;
};

} // namespace quillary
