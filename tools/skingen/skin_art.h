#pragma once
// Draws the pictures of the default skin with QPainter.

#include <QImage>
#include <QRegion>

#include "tools/skingen/skin_layout.h"

namespace vocilex::skingen {

enum class State { Up, Down, Over, Disabled, On, OnDown, OnOver, OnDisabled };

QImage RenderBackground(const Texts& texts);
// The button's picture for one state, drawn over the background beneath it (so that rounded
// corners blend into the window).
QImage RenderButton(const ButtonSpec& button, State state, const QImage& background, const Texts& texts);
// Drawn over the colour it slides on, so its rounded corners blend in.
QImage RenderThumb(bool vertical, const QColor& under);
QRegion RoundedRegion(const QRect& rect, int radius);

}  // namespace vocilex::skingen
