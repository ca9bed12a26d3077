/*
 * Switches an image control between a pressed and a released picture as its mouse signals arrive,
 * and runs the command it was given on each click.
 */
#include "toolbar/ToolbarButton.h"

#include "platform/widgets/ImageControl.h"

namespace {

constexpr int LeftButtonAlone = 1;

} // namespace

ToolbarButton::ToolbarButton(ImageControl *button, const ImageControl *up, const ImageControl *dn,
    std::function<void()> command)
    : QObject(button)
    , m_button(button)
    , m_up(up)
    , m_dn(dn)
    , m_command(std::move(command))
{
    connect(button, &ImageControl::MouseDown, this, &ToolbarButton::MouseDown);
    connect(button, &ImageControl::MouseMove, this, &ToolbarButton::MouseMove);
    connect(button, &ImageControl::MouseUp, this, &ToolbarButton::MouseUp);
    connect(button, &ImageControl::Click, this, &ToolbarButton::Click);
}

void ToolbarButton::MouseDown(int, qreal, qreal)
{
    m_button->setPicture(m_dn->Picture());
}

void ToolbarButton::MouseMove(int button, qreal x, qreal y)
{
    // Compared whole, not as a bit, so a move with a further button held leaves the picture as it
    // is.
    if (button != LeftButtonAlone)
        return;
    // The left edge counts as outside, the top edge as inside.
    const bool outside = x <= 0 || x > m_button->Width() || y < 0 || y > m_button->Height();
    // With a width of 24, x = 24 is still inside and x = 25 is outside.
    m_button->setPicture(outside ? m_up->Picture() : m_dn->Picture());
}

void ToolbarButton::MouseUp(int, qreal, qreal)
{
    m_button->setPicture(m_up->Picture());
}

void ToolbarButton::Click()
{
    // Comes first because the command runs synchronously and may hold up painting.
    m_button->Refresh();
    m_command();
}
