#pragma once
// Between the window rules' plain types and Qt's.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "platform/Types.h"

namespace zelbo::ui {

// Both exclude the right and bottom edges; Qt keeps a width where Rect keeps an edge.
inline QRect ToQRect(const Rect& r) { return {r.left, r.top, r.Width(), r.Height()}; }
inline Rect FromQRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
inline QPoint ToQPoint(Point p) { return {p.x, p.y}; }
inline Point FromQPoint(QPoint p) { return {p.x(), p.y()}; }
inline QSize ToQSize(Size s) { return {s.width, s.height}; }
inline Size FromQSize(QSize s) { return {s.width(), s.height()}; }
inline QColor ToQColor(Colour c) { return {RedOf(c), GreenOf(c), BlueOf(c)}; }

}  // namespace zelbo::ui
