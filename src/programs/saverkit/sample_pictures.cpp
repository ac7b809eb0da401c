/*
 * Computes two opaque test pictures from nothing but the requested size, plus a font engine for
 * the grid's labels. GridPicture fills whole cells, labels them and rules lines over the result,
 * while ScenePicture works out each pixel from its position. Both get their gradients from Mix,
 * one colour channel at a time. No state is kept between calls and nothing is random, so the same
 * size gives the same scene again.
 */
#include "programs/saverkit/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/font.h"

namespace saver {
namespace {

// Goes from a at t = 0 to b at t = 1. Adding 0.5 before the cut to int rounds: Mix(40, 255, 0.45)
// is 136.75 + 0.5, stored as 137. The clamp keeps a t outside 0 to 1 from wrapping around in the
// byte.
uint8_t Mix(int a, int b, double t) { return uint8_t(std::clamp(int(a + (b - a) * t + 0.5), 0, 255)); }

}  // namespace

TBitmap32 GridPicture(int32_t width, int32_t height, TFontEngine* fonts) {
  TBitmap32 picture(width, height);
  const int32_t columns = 8;
  // At least 1, since the row count divides by it and the line loops step by it: a width of 5
  // would give 0 and loops without end.
  const int32_t cell = std::max(1, width / columns);
  // Rounded up, so a remainder gets a row of its own: height 450 with cells of 100 gives 5 rows,
  // the last one cut to 50.
  const int32_t rows = std::max(1, (height + cell - 1) / cell);
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t column = 0; column < columns; ++column) {
      const bool dark = (row + column) % 2 == 0;
      // Hue along the columns, brightness along the rows: every cell can be told apart.
      const double t = double(column) / (columns - 1), s = double(row) / std::max(1, rows - 1);
      const TColor32 colour = Color32(Mix(40, 230, t), Mix(90, 200, s), Mix(220, 50, t), 255);
      // The lighter cells of the chequerboard are the same colour moved 45% towards white.
      const TColor32 shade = dark ? colour : Color32(Mix((colour >> 16) & 0xFF, 255, 0.45),
                                                     Mix((colour >> 8) & 0xFF, 255, 0.45), Mix(colour & 0xFF, 255, 0.45), 255);
      const TRect r{column * cell, row * cell, std::min(width, (column + 1) * cell), std::min(height, (row + 1) * cell)};
      picture.FillRect(r, shade);
      if (!fonts || cell < 12) continue;
      const std::string label = std::string(1, char('A' + column)) + std::to_string(row + 1);
      // A third of the cell, turned from pixels into points at 96 dpi: a cell of 100 gives 25, and
      // a cell of 12 gives 3, which is raised to 6.
      const TFontSpec font{"DejaVu Sans", std::max(6, cell * 72 / 96 / 3), 0x02};
      const TTextExtent extent = fonts->TextExtent(font, label);
      fonts->RenderText(picture, r.Left + (r.Width() - extent.Width) / 2, r.Top + (r.Height() - extent.Height) / 2,
                        label, font, Color32(20, 20, 20, 255), true);
    }
  // Lines between the cells.
  for (int32_t x = 0; x < width; x += cell) picture.FillRect(TRect{x, 0, x + 1, height}, Color32(0, 0, 0, 255));
  for (int32_t y = 0; y < height; y += cell) picture.FillRect(TRect{0, y, width, y + 1}, Color32(0, 0, 0, 255));
  return picture;
}

// The first band whose lower edge lies below y wins, which works because the edges never cross. At
// height 600 the horizon is 360, the far hills start between 252 and 324, the near ones between
// 342 and 402, and the lake at 420.
TBitmap32 ScenePicture(int32_t width, int32_t height) {
  TBitmap32 picture(width, height);
  const double sunX = width * 0.72, sunY = height * 0.28, sunR = std::max(2.0, height * 0.09);
  const int32_t horizon = height * 6 / 10;
  for (int32_t y = 0; y < height; ++y) {
    TColor32* line = picture.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      const double u = double(x) / std::max(1, width - 1);
      // Two hills whose tops wander along the width.
      const double far = horizon - height * (0.12 + 0.06 * std::sin(u * 7.0 + 1.0));
      const double near = horizon + height * (0.02 + 0.05 * std::sin(u * 4.0 + 2.5));
      TColor32 c;
      if (y < far) {
        const double t = double(y) / std::max(1.0, far);
        c = Color32(Mix(60, 250, t), Mix(110, 200, t), Mix(200, 170, t), 255);
        const double d = std::hypot(x - sunX, y - sunY);
        // Inside sunR lies the plain disc; from there to 1.6 sunR a glow fades into the sky colour
        // already in c, its share running from 0 to 1.
        if (d < sunR) c = Color32(255, 236, 150, 255);
        else if (d < sunR * 1.6) c = Color32(Mix(255, (c >> 16) & 0xFF, (d - sunR) / (sunR * 0.6)),
                                              Mix(220, (c >> 8) & 0xFF, (d - sunR) / (sunR * 0.6)),
                                              Mix(150, c & 0xFF, (d - sunR) / (sunR * 0.6)), 255);
      } else if (y < near) {
        const double t = (y - far) / std::max(1.0, near - far);
        c = Color32(Mix(70, 40, t), Mix(110, 80, t), Mix(90, 50, t), 255);
      } else if (y < horizon + height * 0.1) {
        const double t = (y - near) / std::max(1.0, horizon + height * 0.1 - near);
        c = Color32(Mix(60, 30, t), Mix(140, 100, t), Mix(50, 30, t), 255);
      } else {
        // The lake, with a ripple every few rows.
        const double t = double(y - horizon) / std::max(1, height - horizon);
        // The integer divisions make patches 3 rows high and 17 pixels wide, of which one in five
        // is lit. The brightest blue is 170 + 25 = 195, so the sum still fits a byte.
        const int ripple = (y / 3 + x / 17) % 5 == 0 ? 25 : 0;
        c = Color32(Mix(40, 20, t) + ripple / 2, Mix(100, 60, t) + ripple / 2, Mix(170, 120, t) + ripple, 255);
      }
      line[x] = c;
    }
  }
  return picture;
}

}  // namespace saver
