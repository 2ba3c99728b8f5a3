#pragma once
// Menu items of the device's video streams and of its label display targets,
// which the video panel's menus and the full-screen menu list.

class NLX_Camera;
class QMenu;

// Stream n: its transmit mode 0 item, or a multicast item here and a unicast
// item at NLX_ID_STREAM_UNICAST_FIRST + n for mode 1.
inline constexpr int NLX_ID_STREAM_FIRST = 33382;
inline constexpr int NLX_ID_STREAM_UNICAST_FIRST = 33502;
// The outputs, then each cell of each grid compositor, in the order of the
// overlay display targets.
inline constexpr int NLX_ID_LABEL_TARGET_FIRST = 33584;

// Each encoder stream once, in profile order, from the position on; the
// number of items inserted.
int NLX_BuildStreamMenuItems(QMenu& menu, int position, NLX_Camera* device);
// Replaces the placeholder item NLX_ID_LABEL_TARGET_FIRST by the targets;
// the number of items inserted.
int NLX_BuildLabelTargetMenuItems(QMenu& menu, int position, NLX_Camera* device);
