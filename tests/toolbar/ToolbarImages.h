#pragma once

#include "app/frmMDI.h"
#include "platform/widgets/ImageControl.h"

#include <QFrame>

// A picture button or holder of the frame's toolbar strip, by name.
inline ImageControl *image(const QString &name)
{
    return frmMDI::instance()->picToolbar->findChild<ImageControl *>(name);
}
