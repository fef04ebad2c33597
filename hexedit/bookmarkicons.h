// The bookmark icon strip: the built-in picture and its cutting into icons.
#pragma once

#include <QImage>
#include <vector>

// The built-in 200 x 10 strip of twenty 10 x 10 bookmark icons: icons 0 to 9
// for bookmarks set in the hexadecimal field, 10 to 19 for the character
// field. Its corner pixels are pure red, the colour meant to be transparent.
QImage DefaultBookmarkBitmap();

// Cuts a strip into twenty 10 x 10 icons (ARGB), every pixel that has the
// colour of the strip's pixel (0, 0) made fully transparent. Parts of an icon
// that lie outside a smaller strip are transparent too.
std::vector<QImage> SplitIcons(const QImage &strip);
