#pragma once

#include <QObject>

#include <functional>

class ImageControl;

// One picture button of the toolbar. The visible image shows the pressed picture of its Dn
// holder while the left button holds it down with the pointer over it, the released picture of
// its Up holder otherwise, and runs its command when clicked.
class ToolbarButton : public QObject
{
    Q_OBJECT

public:
    ToolbarButton(ImageControl *button, const ImageControl *up, const ImageControl *dn,
        std::function<void()> command);

private:
    void MouseDown(int button, qreal x, qreal y);
    void MouseMove(int button, qreal x, qreal y);
    void MouseUp(int button, qreal x, qreal y);
    void Click();

    ImageControl *m_button;
    const ImageControl *m_up;
    const ImageControl *m_dn;
    std::function<void()> m_command;
};
