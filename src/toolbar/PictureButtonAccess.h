#pragma once

#include <QString>

class ImageControl;

// What a picture button tells a person who cannot see its picture: a tooltip when the pointer
// rests on it, and to a screen reader a button of that name which can be pressed.
namespace PictureButtonAccess {

void describe(ImageControl *button, const QString &says);

} // namespace PictureButtonAccess
