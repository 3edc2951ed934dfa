#pragma once

#include <cstdint>

// How a character stands in a vertical line. Japanese vertical text keeps
// ideographs, kana and full-width forms upright; Latin letters, digits and
// the marks that run along the line (brackets, dashes, the long vowel
// mark, ellipses) turn a quarter turn clockwise with the line; the small
// comma and full stop move to the top-right corner of their cell, where
// vertical text puts them.
enum class VerticalForm { UPRIGHT, ROTATED, CORNER };

VerticalForm verticalForm(uint16_t code);
