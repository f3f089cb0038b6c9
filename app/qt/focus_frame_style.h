// The run button's look: the desktop's own style, with a dotted focus frame
// inside the button while it has the focus.
//
// The default button of a dialog is already drawn highlighted in many
// styles (Fusion among them), and those styles show the focus with the same
// highlight, so after Tab the button looked exactly as before. The frame
// shows where Enter and Space will go.
#pragma once

#include <QProxyStyle>

namespace kelvane {

class FocusFrameStyle : public QProxyStyle {
 public:
  // Stands on the application's style, whatever it is.
  FocusFrameStyle();

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
};

}  // namespace kelvane
