/*
 * Turns Qt's slider and tab signals into notifications to the owner window, sent through Control.
 * Slider codes go out through Send, which attaches the position. In both classes m_setting is
 * raised while the program itself makes a change, and the handlers that test it then send nothing.
 */
#include "platform/ui/Bars.h"

#include <QKeyEvent>

#include "platform/ui/QtString.h"

namespace ui {
namespace {

int SliderCode(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            return code::kSliderLineDown;
        case QAbstractSlider::SliderSingleStepSub:
            return code::kSliderLineUp;
        case QAbstractSlider::SliderPageStepAdd:
            return code::kSliderPageDown;
        case QAbstractSlider::SliderPageStepSub:
            return code::kSliderPageUp;
        case QAbstractSlider::SliderToMinimum:
            return code::kSliderTop;
        case QAbstractSlider::SliderToMaximum:
            return code::kSliderBottom;
        default:
            return code::kSliderThumbTrack;
    }
}

}  // namespace

Slider::Slider(Window* owner, int id, bool vertical, QWidget* parent)
    : QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent), Control(owner, id, this) {
    // The notification reads the position the action leads to.
    QObject::connect(this, &QAbstractSlider::actionTriggered, [this](int action) {
        if (action == QAbstractSlider::SliderNoAction || m_setting)
            return;
        if (action == QAbstractSlider::SliderMove)
            return;  // the value arrives with sliderMoved
        // Qt emits actionTriggered when the slider position has moved but the value has not, so
        // the value is brought level first and GetPos already gives the new one to the owner's
        // handler.
        setValue(sliderPosition());
        Send(SliderCode(action));
    });
    QObject::connect(this, &QAbstractSlider::sliderMoved,
                     [this] { Send(code::kSliderThumbTrack); });
    QObject::connect(this, &QAbstractSlider::sliderReleased, [this] {
        Send(code::kSliderThumbPosition);
        Send(code::kSliderEndTrack);
    });
}

void Slider::SetPos(int position) {
    m_setting = true;
    setValue(position);
    m_setting = false;
}

void Slider::keyReleaseEvent(QKeyEvent* event) {
    QSlider::keyReleaseEvent(event);
    // Releases made by auto-repeat are skipped, so a key held down ends its run of steps once.
    if (!event->isAutoRepeat())
        Send(code::kSliderEndTrack);
}

void Slider::Send(int code) {
    SliderNotify record;
    record.position = sliderPosition();
    SendNotify(code, record);
}

TabBar::TabBar(Window* owner, int id, QWidget* parent) : QTabBar(parent), Control(owner, id, this) {
    QObject::connect(this, &QTabBar::currentChanged, [this] {
        if (!m_setting)
            SendNotify(code::kTabSelChange);
    });
}

int TabBar::InsertItem(int index, std::wstring_view text) {
    m_setting = true;
    // The first tab put into an empty bar becomes current and emits currentChanged, which must not
    // pass for a pick by the user. An index out of range appends, so the result can differ from
    // the index asked for.
    int at = insertTab(index, ToQString(text));
    m_setting = false;
    return at;
}

void TabBar::SetCurSel(int index) {
    m_setting = true;
    setCurrentIndex(index);
    m_setting = false;
}

}  // namespace ui
